// The addresses a port may name on a network serial server, as typed.

#include "platform/network_address.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace kelt {
namespace {

// A typed address and what parsing must give. Invalid rows leave the defaults, which are never
// compared.
struct AddressCase {
    const char* text;
    bool valid;
    bool telnet = false;
    bool tls = false;
    const char* host = "";
    const char* port = "";
};

class NetworkAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NetworkAddressTable, Parses)
{
    const AddressCase& c = GetParam();
    // Every valid address must also be recognised as a network name; an invalid one may or may not
    // be.
    EXPECT_TRUE(IsNetworkName(c.text) || !c.valid);
    const auto address = ParseNetworkAddress(c.text);
    // The parse must succeed exactly for the rows marked valid; the fields are checked only then.
    ASSERT_EQ(address.has_value(), c.valid);
    if (!address)
        return;
    EXPECT_EQ(address->telnet, c.telnet);
    EXPECT_EQ(address->tls, c.tls);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
}

// Valid forms: rfc2217 sets telnet and is matched without regard to case, and tcp does not set it.
// A tls or +tls scheme sets tls, and a bracketed IPv6 host is stored without its brackets. Invalid
// forms are rejected: a port that is missing, 0, above 65535 or not all digits; an empty host;
// user info; a path; a space or leading hyphen in the host; brackets around a non-IPv6 text; and
// no colon after the closing bracket.
INSTANTIATE_TEST_SUITE_P(
    Typed, NetworkAddressTable,
    ::testing::Values(
        AddressCase{"rfc2217://caja1.local:2001", true, true, false, "caja1.local", "2001"},
        AddressCase{"RFC2217://10.0.0.5:7000", true, true, false, "10.0.0.5", "7000"},
        AddressCase{"tcp://127.0.0.1:4001", true, false, false, "127.0.0.1", "4001"},
        AddressCase{"rfc2217+tls://pos-3.example.com:3001", true, true, true, "pos-3.example.com", "3001"},
        AddressCase{"tls://[fe80::1]:3002", true, false, true, "fe80::1", "3002"},
        AddressCase{"rfc2217://host", false},
        AddressCase{"rfc2217://host:0", false},
        AddressCase{"rfc2217://host:65536", false},
        AddressCase{"rfc2217://host:20x1", false},
        AddressCase{"rfc2217://:2001", false},
        AddressCase{"tcp://user@host:2001", false},
        AddressCase{"tcp://host:2001/path", false},
        AddressCase{"tcp://ho st:2001", false},
        AddressCase{"tcp://-host:2001", false},
        AddressCase{"tls://[not-v6]:2001", false},
        AddressCase{"tls://[::1]2001", false}),
    kelt::testing::NamedBy([](const AddressCase& c) { return std::string(c.text); }));

// Device paths, empty text and a scheme outside the known ones are not network names.
TEST(NetworkAddress, DevicePathsAreNoNetworkNames)
{
    EXPECT_FALSE(IsNetworkName("/dev/ttyUSB0"));
    EXPECT_FALSE(IsNetworkName("/dev/serial/by-id/usb-Mirra-if00"));
    EXPECT_FALSE(IsNetworkName(""));
    EXPECT_FALSE(IsNetworkName("http://host:80"));
}

struct LocalCase {
    const char* host;
    bool local;
};

class LocalNetworkTable : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalNetworkTable, Classifies)
{
    // Only the host is classified here; no port or scheme is involved.
    EXPECT_EQ(IsLocalNetworkHost(GetParam().host), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LocalNetworkTable,
    ::testing::Values(LocalCase{"127.0.0.1", true}, LocalCase{"10.1.2.3", true},
                      LocalCase{"172.16.0.1", true}, LocalCase{"172.32.0.1", false},
                      LocalCase{"192.168.1.20", true}, LocalCase{"169.254.3.4", true},
                      LocalCase{"203.0.113.7", false}, LocalCase{"::1", true},
                      LocalCase{"fd12::5", true}, LocalCase{"2001:db8::1", false},
                      LocalCase{"caja1", true}, LocalCase{"caja1.local", true},
                      LocalCase{"pos.example.com", false}),
    kelt::testing::NamedBy([](const LocalCase& c) { return std::string(c.host); }));

} // namespace
} // namespace kelt
