// The devices present with the port numbers that reach them, and what changed
// from one listing to the next, on a device tree of our own.

#include <memory>
#include <string>
#include <vector>

#include "fake_device_tree.h"
#include "procedures/serial_device_list.h"
#include "procedures_fixture.h"

namespace kelt {
namespace {

using testing::FakeDeviceTree;
using testing::TEnvScope;

constexpr const char* kAdapterLink = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const FakeDeviceTree::Usb kFtdi{"0403", "6001", "FTDI", "FT232R USB UART", "A50285BI"};
const FakeDeviceTree::Usb kProlific{"067b", "2303", "", "", ""};

// "ttyUSB0 <by-id link or -> Com3,Com7" for each device.
std::vector<std::string> Described(const std::vector<TListedDevice>& devices)
{
    std::vector<std::string> lines;
    for (const TListedDevice& d : devices) {
        std::string line = d.info.name + (d.info.byId.empty() ? " -" : " by-id") + " ports";
        for (int port : d.ports)
            line += " " + std::to_string(port);
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Described(const std::vector<TDeviceListEvent>& events)
{
    std::vector<std::string> lines;
    for (const TDeviceListEvent& e : events) {
        const char* change = e.change == TDeviceListChange::Plugged     ? "plugged"
                             : e.change == TDeviceListChange::Unplugged ? "unplugged"
                                                                        : "changed";
        lines.push_back(std::string(change) + " " + Described({e.device})[0]);
    }
    return lines;
}

class DeviceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.AddUart("ttyS0", 4);
        tree.AddUsb("ttyUSB0", kFtdi, kAdapterLink, 2);
        tree.AddUsb("ttyUSB1", kProlific, "", 3);
        // Whatever this machine's environment maps, only the store speaks here.
        for (int port = 0; port < kPortCount; ++port)
            env.push_back(std::make_unique<TEnvScope>(PortEnvironmentName(port).c_str(), ""));
        // Com3 by the adapter's stable name, Com7 by its node, Com5 the UART.
        stored[2] = tree.ById(kAdapterLink);
        stored[6] = tree.Node("ttyUSB0");
        stored[4] = tree.Node("ttyS0");
    }

    std::vector<TListedDevice> Listed() const
    {
        return ListDevicesWithPorts(ListSerialDevices({tree.Dev(), tree.Sys()}), stored);
    }

    FakeDeviceTree tree;
    std::vector<std::unique_ptr<TEnvScope>> env;
    TDeviceMap stored{};
};

TEST_F(DeviceList, EachDeviceWithThePortsThatReachIt)
{
    EXPECT_EQ(Described(Listed()), (std::vector<std::string>{"ttyS0 - ports 4", "ttyUSB0 by-id ports 2 6",
                                                             "ttyUSB1 - ports"}));
    // The environment wins over the store, as when the port is opened.
    TEnvScope com5(PortEnvironmentName(4).c_str(), tree.Node("ttyUSB1"));
    EXPECT_EQ(Described(Listed()), (std::vector<std::string>{"ttyS0 - ports", "ttyUSB0 by-id ports 2 6",
                                                             "ttyUSB1 - ports 4"}));
}

TEST_F(DeviceList, AnAdapterPulledOutAndPluggedBack)
{
    const std::vector<TListedDevice> before = Listed();
    EXPECT_TRUE(CompareDeviceLists(before, before).empty());

    tree.Remove("ttyUSB0", kAdapterLink);
    const std::vector<TListedDevice> out = Listed();
    // Told as it was: its stable name and ports are what the technician knew it by.
    EXPECT_EQ(Described(CompareDeviceLists(before, out)),
              std::vector<std::string>{"unplugged ttyUSB0 by-id ports 2 6"});

    // Back: its node first, udev's link a moment later.
    tree.AddUsb("ttyUSB0", kFtdi, "", 2);
    const std::vector<TListedDevice> nodeOnly = Listed();
    EXPECT_EQ(Described(CompareDeviceLists(out, nodeOnly)), std::vector<std::string>{"plugged ttyUSB0 - ports 6"});
    tree.LinkById(kAdapterLink, "../../ttyUSB0");
    EXPECT_EQ(Described(CompareDeviceLists(nodeOnly, Listed())),
              std::vector<std::string>{"changed ttyUSB0 by-id ports 2 6"});
}

} // namespace
} // namespace kelt
