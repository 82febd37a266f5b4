// Ports, speeds and protocols as a technician types them.

#include <gtest/gtest.h>

#include "case_name.h"

#include "cli/link_settings.h"

namespace kelt::testing {
namespace {

// One spelling of a port and what it must parse to; port and path are checked only when valid is
// true.
struct PortCase {
    const char* text;
    bool valid;
    TCommPort port;
    // Empty when the name maps onto a numbered port; otherwise the device path, with the port left
    // as Com1.
    const char* path;
};

// Quoted so a failing empty-string case still shows up legibly.
void PrintTo(const PortCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParsePortCases : public ::testing::TestWithParam<PortCase> {};

TEST_P(ParsePortCases, ReadsWhatATechnicianTypes)
{
    const auto choice = ParsePort(GetParam().text);
    ASSERT_EQ(choice.has_value(), GetParam().valid);
    if (choice) {
        EXPECT_EQ(choice->port, GetParam().port);
        EXPECT_EQ(choice->devicePath, GetParam().path);
    }
}

#ifdef _WIN32
// On Windows COM1 to COM16 map to the enum; higher numbers up to 256 become an uppercase \\.\COMn
// path; 0, 257 and a leading zero are rejected.
INSTANTIATE_TEST_SUITE_P(Ports, ParsePortCases, ::testing::Values(
    PortCase{"COM1", true, Com1, ""}, PortCase{"com16", true, Com16, ""}, PortCase{"\\\\.\\COM7", true, Com7, ""},
    PortCase{"COM23", true, Com1, "\\\\.\\COM23"}, PortCase{"\\\\.\\com256", true, Com1, "\\\\.\\COM256"},
    PortCase{"usb", true, USB, ""}, PortCase{"COM0", false, Com1, ""}, PortCase{"COM257", false, Com1, ""},
    PortCase{"COM07", false, Com1, ""}, PortCase{"/dev/ttyUSB0", false, Com1, ""},
    PortCase{"rfc2217://host:2001", false, Com1, ""}, PortCase{"", false, Com1, ""}),
    kelt::testing::NamedBy([](const PortCase& c) { return c.text; }));
#else
// Elsewhere Com1 to Com16 match in any case and a /dev path passes through unchanged; a bare
// device name such as ttyS0 is rejected.
INSTANTIATE_TEST_SUITE_P(Ports, ParsePortCases, ::testing::Values(
    PortCase{"Com1", true, Com1, ""}, PortCase{"com16", true, Com16, ""}, PortCase{"COM3", true, Com3, ""},
    PortCase{"usb", true, USB, ""}, PortCase{"/dev/ttyUSB0", true, Com1, "/dev/ttyUSB0"},
    PortCase{"Com0", false, Com1, ""}, PortCase{"Com17", false, Com1, ""}, PortCase{"Com", false, Com1, ""},
    PortCase{"Com1x", false, Com1, ""}, PortCase{"ttyS0", false, Com1, ""}, PortCase{"", false, Com1, ""}),
    kelt::testing::NamedBy([](const PortCase& c) { return c.text; }));
#endif

TEST(LinkSettings, SpeedsAndProtocols)
{
    EXPECT_EQ(ParseBaudRate("115200"), br115200);
    EXPECT_EQ(ParseBaudRate("1200"), br1200);
    // Only exact spellings parse: an unlisted rate and a trailing space are both refused, and so
    // is an abbreviated protocol name.
    EXPECT_FALSE(ParseBaudRate("14400"));
    EXPECT_FALSE(ParseBaudRate("9600 "));
    EXPECT_EQ(ParseProtocol("Extended"), protocol_Extended);
    EXPECT_EQ(ParseProtocol("compatible"), protocol_Compatible);
    EXPECT_FALSE(ParseProtocol("ext"));
    // Visits every integer from br1200 to br115200, so each one must be a rate that survives the
    // round trip through its numeric value.
    for (int rate = br1200; rate <= br115200; ++rate)
        EXPECT_EQ(ParseBaudRate(std::to_string(BaudRateValue(static_cast<TBaudRate>(rate)))), rate);
}

} // namespace
} // namespace kelt::testing
