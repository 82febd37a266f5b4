// The printer search over what is present: ports whose device is missing are
// left out, devices no port reaches are tried on the first free port, and a
// device tried that way reaches only that one open.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_device_tree.h"
#include "procedures/autodetect_devices.h"
#include "procedures/autodetect_search.h"
#include "procedures_fixture.h"

namespace kelt {
namespace {

using testing::FakeDeviceTree;
using testing::ProceduresTest;
using testing::TEnvScope;
using testing::TTimeoutScope;

constexpr const char* kAdapterLink = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// "COM 2 9600 bps ttyS0": the port, the speed and the device tried, if any.
std::vector<std::string> Described(const std::vector<TPortSpeed>& pairs)
{
    std::vector<std::string> lines;
    for (const TPortSpeed& pair : pairs) {
        std::string line = PortLabel(pair.port) + ' ' + BaudLabel(pair.baud);
        if (!pair.device.empty())
            line += ' ' + std::filesystem::path(pair.device).filename().string();
        lines.push_back(line);
    }
    return lines;
}

// The five speeds of a port, with the device tried on it.
std::vector<std::string> FiveSpeeds(const std::string& port, const std::string& device = {})
{
    std::vector<std::string> lines;
    for (const char* baud : {"9600 bps", "115200 bps", "57600 bps", "38400 bps", "19200 bps"})
        lines.push_back(port + ' ' + baud + (device.empty() ? "" : ' ' + device));
    return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct TOverCase {
    const char* name;
    // Port ordinal -> device in the store; "adapter" stands for the adapter's by-id name.
    std::vector<std::pair<int, std::string>> stored;
    bool everyPortSetByEnvironment;
    std::vector<std::string> expected;
    TBaudRate current = br9600;  // the component's speed
};

std::ostream& operator<<(std::ostream& os, const TOverCase& c)
{
    return os << c.name;
}

class CandidatesOver : public ::testing::TestWithParam<TOverCase> {
protected:
    void SetUp() override
    {
        tree.AddUart("ttyS0", 4);
        tree.AddUsb("ttyUSB0", {"0403", "6001", "FTDI", "FT232R USB UART", "A50285BI"}, kAdapterLink, 2);
        for (int port = 0; port < kPortCount; ++port)
            env.push_back(std::make_unique<TEnvScope>(PortEnvironmentName(port).c_str(),
                                                      GetParam().everyPortSetByEnvironment ? tree.Node("gone") : ""));
    }

    FakeDeviceTree tree;
    std::vector<std::unique_ptr<TEnvScope>> env;
};

TEST_P(CandidatesOver, PresentPortsThenUnreachedDevicesOnTheFirstFreePort)
{
    TDeviceMap stored;
    for (const auto& [port, device] : GetParam().stored)
        stored[port] = device == "adapter" ? tree.ById(kAdapterLink) : device;
    const auto present = ListSerialDevices({tree.Dev(), tree.Sys()});
    EXPECT_EQ(Described(AutodetectCandidatesOver(present, stored, GetParam().current)), GetParam().expected);
}

// The machine's own /dev/ttyS* are not in this tree: every built-in device is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CandidatesOver,
    ::testing::Values(
        TOverCase{"NothingMapped", {}, false,
                  Joined({FiveSpeeds("COM 1", "ttyS0"), FiveSpeeds("COM 1", kAdapterLink)})},
        TOverCase{"AMappedDeviceOnItsOwnPort", {{Com1, "adapter"}}, false,
                  Joined({FiveSpeeds("COM 1"), FiveSpeeds("COM 2", "ttyS0")})},
        TOverCase{"AMissingDeviceIsSkippedAndItsPortIsNotFree", {{Com1, "/nonexistent/ttyUSB9"}}, false,
                  Joined({FiveSpeeds("COM 2", "ttyS0"), FiveSpeeds("COM 2", kAdapterLink)})},
        TOverCase{"NoFreePortNoDeviceTried", {}, true, {}},
        // A network server is no device in the folders: its port is tried as
        // it is, at every speed when RFC 2217 sets the far line's speed...
        TOverCase{"Rfc2217PortAtEverySpeed", {{Com3, "rfc2217://127.0.0.1:2001"}}, false,
                  Joined({FiveSpeeds("COM 3"), FiveSpeeds("COM 1", "ttyS0"), FiveSpeeds("COM 1", kAdapterLink)})},
        // ...and at the current speed only when the server keeps its own.
        TOverCase{"RawTcpPortAtTheCurrentSpeedOnly", {{Com3, "tcp://127.0.0.1:2001"}}, false,
                  Joined({{"COM 3 2400 bps"}, FiveSpeeds("COM 1", "ttyS0"), FiveSpeeds("COM 1", kAdapterLink)}),
                  br2400}),
    [](const auto& info) { return std::string(info.param.name); });

class AutodetectOnADevice : public ProceduresTest {
protected:
    int SimBaud() const override { return 9600; }
    TTimeoutScope shortSilence_{300};
};

TEST_F(AutodetectOnADevice, FindsThePrinterThereAndTheTrialEndsWithTheOpen)
{
    // Every port names a missing device; the emulator is reached only as a device tried on COM2.
    FP().SetCommPort(Com1);
    FP().SetBaudRate(br1200);
    const std::vector<TPortSpeed> candidates = {{Com2, br19200, SimPath()}, {Com2, br9600, SimPath()}};
    const TAutodetectResult result = RunAutodetect(Steps(), candidates);

    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.pair, (TPortSpeed{Com2, br9600, SimPath()}));
    EXPECT_EQ(result.attempts, 3);
    EXPECT_EQ(Sim().Record().CommandsHandled(), 1u);
    EXPECT_EQ(FP().State(), EFP_S_Close);

    // COM2 itself still names its own (missing) device.
    FP().SetCommPort(Com2);
    FP().SetBaudRate(br9600);
    EXPECT_FALSE(FP().OpenPort());
    EXPECT_EQ(FP().LastError(), EFP_E_InvalidCom);
}

} // namespace
} // namespace kelt
