/*
 * Tests the serial-device listing over a FakeDeviceTree, with its own dev and sys roots. It covers
 * the by-id stable names that follow an adapter across replugging, and TDeviceWatcher reporting
 * nodes and links as they come and go. It also covers how a port number picks its device path:
 * first the environment variable, then the user store, then a built-in ttyS node. PortDevices
 * points XDG_CONFIG_HOME at a temp folder and unsets the port variables, so the machine's own
 * settings cannot leak in. The EnvironmentGuard restores those variables after each test.
 */
#include "platform/device_names.h"
#include "platform/device_watcher.h"
#include "platform/serial_devices.h"
#include "platform/user_store.h"

#include "fake_device_tree.h"
#include "scratch_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kelt {
namespace {

using testing::FakeDeviceTree;

// The fields are vendor id, product id, manufacturer, product and serial number, in the order the
// listing expectations print them.
const FakeDeviceTree::Usb kFtdi{"0403", "6001", "FTDI", "FT232R USB UART", "A50285BI"};
const FakeDeviceTree::Usb kPrinterAcm{"1d6b", "0104", "Mirra", "Impresora fiscal", ""};
const char* const kFtdiLink = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

TDeviceRoots RootsOf(const FakeDeviceTree& tree)
{
    return {tree.Dev(), tree.Sys()};
}

// What the listing shows of one device, in one line a failure can print.
std::string Summary(const TSerialDeviceInfo& d, const FakeDeviceTree& tree)
{
    const std::string byId = d.byId.empty() ? "-" : std::filesystem::path(d.byId).filename().string();
    // The path is shown only when it differs from the tree's node for the name, and a missing
    // by-id link shows as "-".
    return d.name + (d.path == tree.Node(d.name) ? "" : " (path " + d.path + ")") + " kind " +
           std::to_string(static_cast<int>(d.kind)) + " by-id " + byId + " usb " + d.vendorId + ":" +
           d.productId + " '" + d.manufacturer + "' '" + d.product + "' '" + d.serialNumber + "' uart " +
           std::to_string(d.uartType);
}

std::vector<std::string> Listing(const FakeDeviceTree& tree)
{
    std::vector<std::string> lines;
    for (const TSerialDeviceInfo& d : ListSerialDevices(RootsOf(tree)))
        lines.push_back(Summary(d, tree));
    return lines;
}

class SerialDeviceListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.AddUart("ttyS0", 4);
        // The second argument is the UART type; the listing shows ttyS0's 4 and leaves out ttyS1,
        // whose 0 means no UART.
        tree.AddUart("ttyS1", 0);   // a node without a UART behind it
        tree.MakeNode("ttyS2");     // nor any class entry
        tree.AddUsb("ttyUSB0", kFtdi, kFtdiLink, 2);
        tree.AddUsb("ttyACM0", kPrinterAcm, "", 3);
        tree.AddUsb("ttyUSB10", {"067b", "2303", "", "", ""}, "", 4);
        // A node that leads nowhere (an emulator's pty that has gone).
        tree.AddUsb("ttyUSB3", kFtdi, "", 5, "/nonexistent/pts/99");
        // Each of these names is a node that the expected listing of four devices leaves out.
        for (const char* name : {"tty0", "ttyS", "ttyS1a", "ttyUSB", "console", "ttyprintk"})
            tree.MakeNode(name);
    }

    FakeDeviceTree tree;
};

TEST_F(SerialDeviceListing, ShowsTheDevicesWithTheirNamesAndDescriptors)
{
    // The expected lines are in name order: ACM is kind 2, the ttyS UART is kind 0, and the ttyUSB
    // adapters are kind 1. ttyS1, ttyS2 and ttyUSB3 are absent.
    const std::vector<std::string> expected = {
        "ttyACM0 kind 2 by-id - usb 1d6b:0104 'Mirra' 'Impresora fiscal' '' uart 0",
        "ttyS0 kind 0 by-id - usb : '' '' '' uart 4",
        "ttyUSB0 kind 1 by-id " + std::string(kFtdiLink) + " usb 0403:6001 'FTDI' 'FT232R USB UART' 'A50285BI' uart 0",
        "ttyUSB10 kind 1 by-id - usb 067b:2303 '' '' '' uart 0",
    };
    EXPECT_EQ(Listing(tree), expected);
}

// udev may give one adapter several by-id names (one per interface, an old
// and a new rule). The listing keeps the first in name order, whatever order
// the links were made in, so a mapping saved today names it tomorrow; and
// each name still finds the adapter.
TEST_F(SerialDeviceListing, AnAdapterWithSeveralByIdNamesKeepsTheFirstInNameOrder)
{
    const std::string before = "usb-0403_6001-if00-port0";
    const std::string after = "usb-Zeta_Serial-if00-port0";
    // The links are made in the opposite of name order, so a listing that kept the first one
    // created would pick `after`.
    tree.LinkById(after, "../../ttyUSB0");
    tree.LinkById(before, "../../ttyUSB0");
    const auto devices = ListSerialDevices(RootsOf(tree));
    const TSerialDeviceInfo* adapter = FindSerialDevice(devices, tree.Node("ttyUSB0"));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->byId, tree.ById(before));
    for (const std::string& link : {before, std::string(kFtdiLink), after}) {
        const TSerialDeviceInfo* found = FindSerialDevice(devices, tree.ById(link));
        ASSERT_NE(found, nullptr) << link;
        EXPECT_EQ(found->name, "ttyUSB0") << link;
    }
    // The extra links add no entries; there are still the four devices.
    EXPECT_EQ(Listing(tree).size(), 4u);
}

TEST_F(SerialDeviceListing, ADevicePulledOutLeavesTheListAndItsStableName)
{
    const auto before = ListSerialDevices(RootsOf(tree));
    const TSerialDeviceInfo* adapter = FindSerialDevice(before, tree.ById(kFtdiLink));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->name, "ttyUSB0");
    EXPECT_EQ(adapter->StableName(), tree.ById(kFtdiLink));
    EXPECT_EQ(ResolveDevicePath(tree.ById(kFtdiLink)), std::filesystem::canonical(tree.Node("ttyUSB0")).string());

    // Pulled out while udev has not yet removed its link: the link names nothing.
    tree.Remove("ttyUSB0", kFtdiLink, /*keepLink=*/true);
    const auto after = ListSerialDevices(RootsOf(tree));
    EXPECT_EQ(FindSerialDevice(after, tree.ById(kFtdiLink)), nullptr);
    EXPECT_EQ(FindSerialDevice(after, tree.Node("ttyUSB0")), nullptr);
    EXPECT_EQ(ResolveDevicePath(tree.ById(kFtdiLink)), "");
    // One of the four devices is gone, leaving three.
    EXPECT_EQ(Listing(tree).size(), 3u);

    // Plugged in again after another adapter took ttyUSB0: the stable name follows it.
    tree.AddUsb("ttyUSB0", {"10c4", "ea60", "Silicon Labs", "CP2102", "0001"}, "", 5);
    tree.AddUsb("ttyUSB1", kFtdi, "", 2);
    tree.LinkById(kFtdiLink, "../../ttyUSB1");
    const auto replugged = ListSerialDevices(RootsOf(tree));
    adapter = FindSerialDevice(replugged, tree.ById(kFtdiLink));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->name, "ttyUSB1");
    EXPECT_EQ(adapter->serialNumber, "A50285BI");
}

TEST(SerialDeviceListingRoots, MissingRootsListNothing)
{
    // Roots that do not exist give an empty list, and an empty or missing path resolves to "".
    EXPECT_TRUE(ListSerialDevices({"/nonexistent/dev", "/nonexistent/sys"}).empty());
    EXPECT_EQ(ResolveDevicePath(""), "");
    EXPECT_EQ(ResolveDevicePath("/nonexistent/ttyUSB0"), "");
}

// Events from the watcher until one matches, or a generous bound passes.
std::vector<TDeviceEvent> EventsUntil(TDeviceWatcher& watcher, const TDeviceEvent& wanted)
{
    std::vector<TDeviceEvent> seen;
    // The 10 s bound makes a missing event fail the test rather than hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::find(seen.begin(), seen.end(), wanted) == seen.end() &&
           std::chrono::steady_clock::now() < deadline) {
        watcher.Wait(100);
        for (TDeviceEvent& event : watcher.TakeEvents())
            seen.push_back(std::move(event));
    }
    return seen;
}

bool Has(const std::vector<TDeviceEvent>& events, const TDeviceEvent& wanted)
{
    return std::find(events.begin(), events.end(), wanted) != events.end();
}

TEST(DeviceWatcher, ReportsAdaptersAndTheirStableNamesComingAndGoing)
{
    FakeDeviceTree tree;
    TDeviceWatcher watcher(RootsOf(tree));
    ASSERT_TRUE(watcher.Active());
    EXPECT_TRUE(watcher.TakeEvents().empty());

    // The first adapter ever: dev/serial/by-id does not exist yet.
    tree.AddUsb("ttyUSB0", kFtdi, kFtdiLink, 2);
    const TDeviceEvent nodeAdded{TDeviceChange::Added, tree.Node("ttyUSB0")};
    const TDeviceEvent linkAdded{TDeviceChange::Added, tree.ById(kFtdiLink)};
    // The wait is for the link, which may come after the node, and by then both should have been
    // seen.
    auto events = EventsUntil(watcher, linkAdded);
    EXPECT_TRUE(Has(events, nodeAdded));
    EXPECT_TRUE(Has(events, linkAdded));

    // Nodes that are no serial device are nobody's business.
    tree.MakeNode("tty5");
    tree.Remove("ttyUSB0", kFtdiLink);
    const TDeviceEvent nodeRemoved{TDeviceChange::Removed, tree.Node("ttyUSB0")};
    const TDeviceEvent linkRemoved{TDeviceChange::Removed, tree.ById(kFtdiLink)};
    events = EventsUntil(watcher, linkRemoved);
    EXPECT_TRUE(Has(events, nodeRemoved));
    for (const TDeviceEvent& event : events)
        EXPECT_EQ(event.path.find("tty5"), std::string::npos) << event.path;
}

TEST(DeviceWatcher, FollowsALinkOutsideTheDeviceFolder)
{
    FakeDeviceTree tree;
    test::TempFolder elsewhere;
    const std::string link = elsewhere / "printer";
    TDeviceWatcher watcher(RootsOf(tree));
    // Watching a name whose folder exists succeeds before the name does; a missing folder is
    // refused.
    ASSERT_TRUE(watcher.WatchPath(link));
    EXPECT_FALSE(watcher.WatchPath(elsewhere / "missing-folder/printer"));

    // Made as the emulator makes it: beside the name, then renamed over it.
    std::filesystem::create_symlink("/dev/null", elsewhere / "printer.tmp");
    std::filesystem::rename(elsewhere / "printer.tmp", link);
    auto events = EventsUntil(watcher, {TDeviceChange::Added, link});
    EXPECT_TRUE(Has(events, {TDeviceChange::Added, link}));
    for (const TDeviceEvent& event : events)
        EXPECT_EQ(event.path, link) << "only the watched name is reported";

    std::filesystem::remove(link);
    events = EventsUntil(watcher, {TDeviceChange::Removed, link});
    EXPECT_TRUE(Has(events, {TDeviceChange::Removed, link}));
}

// ---- Port numbers and their devices --------------------------------------------

class PortDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user store then reads and writes inside the temp folder, not the user's
        // configuration.
        env.Set("XDG_CONFIG_HOME", config.Path().string());
        // Every port's variable is cleared through the guard, so a value set on the machine cannot
        // decide a case.
        for (int n = 0; n < kPortCount; ++n)
            env.Unset(PortEnvironmentName(n));
    }

    test::TempFolder config;
    test::EnvironmentGuard env;
};

struct SourceCase {
    const char* name;
    const char* environment;  // nullptr: not set
    const char* stored;       // nullptr: not mapped
    const char* path;
    TDeviceSource source;
};

class PortDeviceSource : public PortDevices, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(PortDeviceSource, EnvironmentThenStoreThenBuiltIn)
{
    const SourceCase& c = GetParam();
    TUserStore store(config / "registry.ini");
    if (c.stored) {
        // Port 2 is COM3: its variable is KELT_DEVICE_COM3 and its built-in device is /dev/ttyS2.
        ASSERT_TRUE(SetStoredDeviceForPort(store, 2, c.stored));
    }
    if (c.environment)
        env.Set("KELT_DEVICE_COM3", c.environment);
    const TPortDevice device = DeviceForPort(2, &store);
    EXPECT_EQ(device.path, c.path);
    EXPECT_EQ(device.source, c.source);
}

// Each case checks one step of the order; an empty variable counts as unset, so the stored mapping
// wins.
INSTANTIATE_TEST_SUITE_P(Com3, PortDeviceSource, ::testing::Values(
    SourceCase{"BuiltIn", nullptr, nullptr, "/dev/ttyS2", TDeviceSource::BuiltIn},
    SourceCase{"StoredByIdName", nullptr, "/dev/serial/by-id/usb-X-if00", "/dev/serial/by-id/usb-X-if00", TDeviceSource::Store},
    SourceCase{"EnvironmentOverStore", "/tmp/sim", "/dev/ttyUSB0", "/tmp/sim", TDeviceSource::Environment},
    SourceCase{"EmptyEnvironmentIgnored", "", "/dev/ttyUSB0", "/dev/ttyUSB0", TDeviceSource::Store}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST_F(PortDevices, AMappingSavedAndRemovedGoesBackToTheBuiltInDevice)
{
    TUserStore store;
    // A default-constructed store is what DevicePathForPort reads once it is saved, so saved
    // mappings show there.
    ASSERT_TRUE(SetStoredDeviceForPort(store, kUsbPortOrdinal, "/dev/serial/by-id/usb-Mirra_IF-if00"));
    ASSERT_TRUE(SetStoredDeviceForPort(store, 0, "/dev/ttyUSB1"));
    // A path with a newline and a port number equal to kPortCount are both refused.
    EXPECT_FALSE(SetStoredDeviceForPort(store, 1, "/dev/ttyUSB\n2"));
    EXPECT_FALSE(SetStoredDeviceForPort(store, kPortCount, "/dev/ttyUSB0"));
    ASSERT_TRUE(store.Save());

    EXPECT_EQ(DevicePathForPort(kUsbPortOrdinal), "/dev/serial/by-id/usb-Mirra_IF-if00");
    EXPECT_EQ(DevicePathForPort(0), "/dev/ttyUSB1");
    EXPECT_EQ(DevicePathForPort(1), "/dev/ttyS1");

    TUserStore again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(StoredDeviceForPort(again, 0), "/dev/ttyUSB1");
    // Storing an empty path removes the mapping, so port 0 falls back to its built-in /dev/ttyS0.
    ASSERT_TRUE(SetStoredDeviceForPort(again, 0, ""));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(DevicePathForPort(0), "/dev/ttyS0");
    EXPECT_EQ(DeviceForPort(0).source, TDeviceSource::BuiltIn);
}

} // namespace
} // namespace kelt
