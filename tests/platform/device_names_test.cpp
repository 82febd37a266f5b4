/*
 * Tests how a port ordinal becomes a device path. Ordinals 0 to 15 map to /dev/ttyS<n> and others
 * to an empty path. USB resolves to the last matching ttyACM device in numeric order. An entry in
 * a settings store overrides the built-in path, and a KELT_DEVICE_* environment variable overrides
 * both. Without a store, the user's settings file under XDG_CONFIG_HOME is read. The fixture
 * points that variable at a scratch folder and unsets every device variable first, so the machine
 * running the tests cannot change the results.
 */
#include "platform/device_names.h"
#include "platform/user_store.h"

#include "scratch_environment.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <fstream>
#include <string>

namespace kelt {
namespace {

// No variables from the machine running the tests, and a settings folder of our own.
class DeviceNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(config.Path().empty());
        env.Set("XDG_CONFIG_HOME", config.Path().string());
        // The variables are numbered from 1, one above the ordinal, so COM1 to COM16 cover
        // ordinals 0 to 15.
        for (int n = 1; n <= 16; ++n)
            env.Unset("KELT_DEVICE_COM" + std::to_string(n));
        env.Unset("KELT_DEVICE_USB");
    }

    test::TempFolder config;
    test::EnvironmentGuard env;
};

struct MappingCase {
    int ordinal;
    const char* path;
};

class BuiltInMapping : public DeviceNames, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(BuiltInMapping, NamesTheSerialDevice)
{
    EXPECT_EQ(DevicePathForPort(GetParam().ordinal), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Ports, BuiltInMapping, ::testing::Values(
    MappingCase{0, "/dev/ttyS0"},
    MappingCase{1, "/dev/ttyS1"},
    MappingCase{9, "/dev/ttyS9"},
    MappingCase{15, "/dev/ttyS15"},
    MappingCase{-1, ""},
    MappingCase{17, ""},
    MappingCase{1000, ""}),
    kelt::testing::NamedBy([](const MappingCase& c) { return c.path; }));

TEST_F(DeviceNames, UsbIsTheLastInterfaceInNumericOrder)
{
    test::TempFolder dev;
    for (const char* name : {"ttyACM1", "ttyACM10", "ttyACM9", "ttyUSB0"})
        std::ofstream(dev / name) << "";
    // The order is numeric, so ttyACM10 comes after ttyACM9 rather than before it. ttyUSB0 does
    // not match the pattern.
    EXPECT_EQ(LastDeviceMatching(dev / "ttyACM*"), dev / "ttyACM10");
    // When no device matches, the result is an empty path.
    EXPECT_EQ(LastDeviceMatching(dev / "ttyXYZ*"), "");
}

TEST_F(DeviceNames, UsbWithoutOverrideIsTheLastAttachedInterface)
{
    EXPECT_EQ(DevicePathForPort(kUsbPortOrdinal), LastDeviceMatching("/dev/ttyACM*"));
}

TEST_F(DeviceNames, StoreOverridesAndEnvironmentWins)
{
    TUserStore store(config / "mine.ini");
    ASSERT_TRUE(store.WriteString("Devices", "Com3", "/dev/ttyUSB0"));
    // The section and key are written in lower case on purpose; the lookups below still find them.
    ASSERT_TRUE(store.WriteString("devices", "usb", "/tmp/printer-pty"));

    // Ordinal 2 reads the Com3 entry, one above the ordinal. Ordinal 3 has no entry, so it falls
    // back to the built-in path.
    EXPECT_EQ(DevicePathForPort(2, &store), "/dev/ttyUSB0");
    EXPECT_EQ(DevicePathForPort(kUsbPortOrdinal, &store), "/tmp/printer-pty");
    EXPECT_EQ(DevicePathForPort(3, &store), "/dev/ttyS3");

    env.Set("KELT_DEVICE_COM3", "/tmp/sim-link");
    env.Set("KELT_DEVICE_USB", "/tmp/sim-usb");
    env.Set("KELT_DEVICE_COM16", "/tmp/sim-16");
    EXPECT_EQ(DevicePathForPort(2, &store), "/tmp/sim-link");
    EXPECT_EQ(DevicePathForPort(kUsbPortOrdinal, &store), "/tmp/sim-usb");
    // KELT_DEVICE_COM16 names ordinal 15, the last one with a built-in mapping.
    EXPECT_EQ(DevicePathForPort(15, &store), "/tmp/sim-16");
    // The environment only overrides the ports it names; ordinal 0 keeps its built-in path.
    EXPECT_EQ(DevicePathForPort(0, &store), "/dev/ttyS0");
}

TEST_F(DeviceNames, WithoutAStoreTheUsersSettingsFileIsRead)
{
    EXPECT_EQ(DevicePathForPort(4), "/dev/ttyS4");

    TUserStore store;
    // A default-built store lives at kelt/registry.ini under XDG_CONFIG_HOME. Saving it is what
    // makes the entry visible to DevicePathForPort without a store.
    ASSERT_EQ(store.Path(), config / "kelt/registry.ini");
    ASSERT_TRUE(store.WriteString("Devices", "Com5", "/dev/ttyUSB3"));
    ASSERT_TRUE(store.Save());

    EXPECT_EQ(DevicePathForPort(4), "/dev/ttyUSB3");
    EXPECT_EQ(DevicePathForPort(5), "/dev/ttyS5");
}

} // namespace
} // namespace kelt
