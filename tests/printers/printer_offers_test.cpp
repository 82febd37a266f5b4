// What the bench offers for adding: a ser2net port announced on the network
// becomes the address KELT opens it by, and offers never clash with the list.

#include <gtest/gtest.h>

#include "case_name.h"
#include "printers/printer_offers.h"

namespace kelt {
namespace {

struct StackCase {
    const char* stack;
    const char* address;  // empty: not one KELT speaks
    const char* why;
};

class Ser2netStack : public ::testing::TestWithParam<StackCase> {};

// The address comes back empty for a stack KELT does not speak, and why then holds the reason.
TEST_P(Ser2netStack, GivesTheAddressOrWhyNot)
{
    std::string why;
    EXPECT_EQ(Ser2netPortAddress(GetParam().stack, "10.0.0.5", 3001, why), GetParam().address);
    // For a supported stack the expected reason is "", and find("") returns 0, so only the refused
    // stacks really test the text of why.
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Stacks, Ser2netStack, ::testing::Values(
    StackCase{"telnet(rfc2217),tcp", "rfc2217://10.0.0.5:3001", ""},
    StackCase{"tcp", "tcp://10.0.0.5:3001", ""},
    StackCase{"telnet(rfc2217),ssl(CA=/etc/ser2net/ca.pem,clientauth),tcp", "rfc2217+tls://10.0.0.5:3001", ""},
    StackCase{"ssl,tcp", "tls://10.0.0.5:3001", ""},
    StackCase{"telnet,tcp", "", "sin RFC 2217"},
    StackCase{"telnet(rfc2217),mux,tcp", "", "capas que KELT no habla"},
    StackCase{"udp", "", "capas que KELT no habla"},
    StackCase{"", "", "capas que KELT no habla"}),
    testing::NamedBy([](const StackCase& c) { return *c.stack ? c.stack : "empty"; }));

// Builds a service with provider=ser2net as the first TXT pair and the stack as the second; any
// extra pairs go after them.
TAnnouncedService Announced(const std::string& name, const std::string& stack,
                            std::vector<std::pair<std::string, std::string>> more = {})
{
    TAnnouncedService service;
    service.name = name;
    service.host = "caja.local";
    service.address = "192.168.1.20";
    service.port = 2001;
    service.txt = {{"provider", "ser2net"}, {"gensiostack", stack}};
    service.txt.insert(service.txt.end(), more.begin(), more.end());
    return service;
}

TEST(AnnouncedOffers, OnlySer2netPortsWithTheirAdapterDescribed)
{
    TAnnouncedService other = Announced("Otra cosa", "tcp");
    // Replacing the provider makes this a service that is not ser2net, so it gets no offer: three
    // services give two offers.
    other.txt[0].second = "otro";
    const std::vector<TAnnouncedService> services = {
        Announced("Caja 1", "telnet(rfc2217),tcp",
                  {{"devicetype", "serialusb"}, {"manufacturer", "FTDI"}, {"product", "FT232R USB UART"},
                   {"serial", "A10K1234"}}),
        other,
        Announced("Caja 2", "telnet,tcp"),
    };
    // The speed and protocol passed here reach every offer's entry unchanged.
    const std::vector<TPrinterOffer> offers = AnnouncedServerOffers(services, br19200, protocol_Compatible);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].printer.name, "Caja 1");
    EXPECT_EQ(offers[0].printer.port, "rfc2217://192.168.1.20:2001");
    EXPECT_EQ(offers[0].printer.baud, br19200);
    EXPECT_EQ(offers[0].printer.protocol, protocol_Compatible);
    EXPECT_TRUE(offers[0].network);
    EXPECT_EQ(offers[0].problem, "");
    // The description joins manufacturer and product, and also carries the adapter's serial number
    // and the server's host name.
    EXPECT_NE(offers[0].description.find("FTDI FT232R USB UART"), std::string::npos) << offers[0].description;
    EXPECT_NE(offers[0].description.find("A10K1234"), std::string::npos) << offers[0].description;
    EXPECT_NE(offers[0].description.find("caja.local"), std::string::npos) << offers[0].description;
    // Caja 2 is still offered, but with the reason that keeps it from being added.
    EXPECT_NE(offers[1].problem.find("sin RFC 2217"), std::string::npos) << offers[1].problem;
}

TEST(AnnouncedOffers, ALinkLocalIpv6ServerIsNamedByItsHost)
{
    TAnnouncedService service = Announced("Caja 3", "tcp");
    // A link-local fe80:: address is replaced by the host name, while a unique local fd00::
    // address is kept in brackets.
    service.address = "fe80::1";
    EXPECT_EQ(AnnouncedServerOffers({service}, br9600, protocol_Extended)[0].printer.port, "tcp://caja.local:2001");
    service.address = "fd00::7";
    EXPECT_EQ(AnnouncedServerOffers({service}, br9600, protocol_Extended)[0].printer.port, "tcp://[fd00::7]:2001");
}

TPrinterEntry Printer(const std::string& name, const std::string& port)
{
    TPrinterEntry printer;
    printer.name = name;
    printer.port = port;
    return printer;
}

TEST(SettleOffers, NamesStayApartAndPortsInTheListAreMarked)
{
    // The list already holds Caja 1 at the same address and a printer named ttyUSB0.
    std::vector<TPrinterEntry> list = {Printer("Caja 1", "rfc2217://192.168.1.20:2001"), Printer("ttyUSB0", "/dev/ttyUSB9")};
    std::vector<TPrinterOffer> offers(3);
    offers[0].printer = Printer("Caja 1", "rfc2217://192.168.1.20:2001");
    offers[1].printer = Printer("ttyUSB0", "/dev/serial/by-id/usb-X");
    offers[2].printer = Printer("ttyusb0", "/dev/serial/by-id/usb-Y");
    // Offer 0 shares its port with a list entry and is only marked. Offers 1 and 2 clash by name,
    // even across case, and get " (2)" and " (3)", which also keeps them apart from each other.
    SettleOffers(offers, list);
    EXPECT_NE(offers[0].problem.find("ya está en la lista como «Caja 1»"), std::string::npos);
    EXPECT_EQ(offers[1].printer.name, "ttyUSB0 (2)");
    EXPECT_EQ(offers[2].printer.name, "ttyusb0 (3)");
    EXPECT_EQ(offers[1].problem, "");
}

TEST(SerialOffers, AnAdapterIsKeptByItsStableName)
{
    TSerialDeviceInfo adapter;
    adapter.path = "/dev/ttyUSB0";
    adapter.name = "ttyUSB0";
    adapter.kind = TSerialDeviceKind::UsbSerial;
    adapter.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    adapter.manufacturer = "FTDI";
    adapter.product = "FT232R USB UART";
    adapter.serialNumber = "A10K1234";
    TSerialDeviceInfo uart;
    uart.path = "/dev/ttyS0";
    uart.name = "ttyS0";
    // The USB adapter is offered by its by-id path and named by its device name plus serial
    // number; the UART has no by-id path and keeps /dev/ttyS0.
    const std::vector<TPrinterOffer> offers = SerialDeviceOffers({adapter, uart}, br9600, protocol_Extended);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].printer.port, adapter.byId);
    EXPECT_EQ(offers[0].printer.name, "ttyUSB0 A10K1234");
    EXPECT_EQ(offers[1].printer.port, "/dev/ttyS0");
    EXPECT_FALSE(offers[0].network);
}

} // namespace
} // namespace kelt
