// The link settings in the per-user store that stands in for the registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "file_text.h"
#include "host_control_fixture.h"
#include "platform/user_store.h"

namespace kelt::testing {
namespace {

// The tests compare RegistryKey() with this exact string; the control keeps its link settings
// under this key.
constexpr const char* kKey = "\\SOFTWARE\\ORVEXFP";

// Stored and Store each open a new TUserStore on the file, so they see only what the control has
// saved to disk.
class Registry : public ::testing::Test {
protected:
    TTempDir dir;
    std::string path = dir.File("registry.ini");

    // Returns nullopt when the file fails to load or the value is not read back as an integer, so
    // an absent value differs from a stored 0.
    std::optional<int> Stored(const char* name, const std::string& key = kKey) const
    {
        TUserStore store(path);
        int value = 0;
        if (!store.Load() || store.ReadInteger(key, name, value) != TStoreRead::Ok)
            return std::nullopt;
        return value;
    }
    // Its ASSERTs end only this helper on failure, because it returns void; the calling test keeps
    // running.
    void Store(const std::string& key, const char* name, const std::string& value)
    {
        TUserStore store(path);
        ASSERT_TRUE(store.Load());
        ASSERT_TRUE(store.CreateKey(key));
        ASSERT_TRUE(store.WriteString(key, name, value));
        ASSERT_TRUE(store.Save());
    }
};

// On a store without the key, the control writes Com, BaudRate and Protocol as 0. Index 0 reads as
// Com1, br1200 and protocol_Compatible.
TEST_F(Registry, FreshStoreGetsTheKeyWithZeros)
{
    TTestHostControl control(path);
    EXPECT_EQ(Stored("Com"), 0);
    EXPECT_EQ(Stored("BaudRate"), 0);
    EXPECT_EQ(Stored("Protocol"), 0);
    EXPECT_EQ(control.RegistryKey(), kKey);
    EXPECT_EQ(control.CommPort(), Com1);
    EXPECT_EQ(control.BaudRate(), br1200);
    EXPECT_EQ(control.ProtocolType(), protocol_Compatible);
}

TEST_F(Registry, DefaultStoreFollowsTheConfigFolder)
{
    // XDG_CONFIG_HOME is process-wide, so it is saved here and restored below.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    {
        TTestHostControl control(TUserStore::DefaultPath());
        control.SetBaudRate(br19200);
    }
    if (saved)
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // DefaultPath resolved to kelt/registry.ini under the temporary folder.
    path = dir.File("kelt/registry.ini");
    EXPECT_EQ(Stored("BaudRate"), br19200);
}

struct StoredCase {
    const char* name;
    // nullopt leaves the value out of the key altogether, unlike an empty string, which is
    // written.
    std::optional<std::string> com, baud, protocol;
    TCommPort port;
    TBaudRate rate;
    TProtocolType type;
};

class StoredSettings : public Registry, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettings, ReadThroughTheMappings)
{
    const StoredCase& c = GetParam();
    {
        // The key is created first, so in the Missing row the key exists but holds no values.
        TUserStore store(path);
        ASSERT_TRUE(store.CreateKey(kKey));
        ASSERT_TRUE(store.Save());
    }
    if (c.com) Store(kKey, "Com", *c.com);
    if (c.baud) Store(kKey, "BaudRate", *c.baud);
    if (c.protocol) Store(kKey, "Protocol", *c.protocol);

    TTestHostControl control(path);
    EXPECT_EQ(control.CommPort(), c.port);
    EXPECT_EQ(control.BaudRate(), c.rate);
    EXPECT_EQ(control.ProtocolType(), c.type);
}

// Stored indexes map directly: Com 4→Com5, 15→Com16, 16→USB; BaudRate 0→br1200, 3→br9600,
// 5→br38400, 7→br115200; Protocol 0→Compatible, 1→Extended. Out-of-range, negative, missing,
// non-integer or empty values give Com1, br9600 and protocol_Extended. A fresh key's zeros give
// br1200 and Compatible instead.
INSTANTIATE_TEST_SUITE_P(Values, StoredSettings, ::testing::Values(
    StoredCase{"InRange", "4", "5", "0", Com5, br38400, protocol_Compatible},
    StoredCase{"Edges", "15", "7", "1", Com16, br115200, protocol_Extended},
    StoredCase{"Usb", "16", "0", "1", USB, br1200, protocol_Extended},
    StoredCase{"BaudThree", "0", "3", "0", Com1, br9600, protocol_Compatible},
    StoredCase{"OutOfRange", "17", "99", "5", Com1, br9600, protocol_Extended},
    StoredCase{"Negative", "-1", "-1", "-1", Com1, br9600, protocol_Extended},
    StoredCase{"Missing", std::nullopt, std::nullopt, std::nullopt, Com1, br9600, protocol_Extended},
    StoredCase{"NotIntegers", "COM2", "9600", "ext", Com1, br9600, protocol_Extended},
    StoredCase{"Empty", "", "", "", Com1, br9600, protocol_Extended}),
    [](const auto& info) { return info.param.name; });

TEST_F(Registry, KeyPathIgnoresCaseAndLeadingBackslash)
{
    // The key is written in lowercase and without the leading backslash, yet it is still found.
    Store("software\\orvexfp", "Com", "4");
    TTestHostControl control(path);
    EXPECT_EQ(control.CommPort(), Com5);
    EXPECT_EQ(Stored("Com", "SOFTWARE\\ORVEXFP"), 4);
}

// Each setter saves at once: USB as 16, br57600 as 6, Extended as 1. The protocol also reaches the
// port object.
TEST_F(Registry, PropertyWritesAreSaved)
{
    TTestHostControl control(path);
    control.SetCommPort(USB);
    control.SetBaudRate(br57600);
    control.SetProtocolType(protocol_Extended);
    EXPECT_EQ(Stored("Com"), 16);
    EXPECT_EQ(Stored("BaudRate"), 6);
    EXPECT_EQ(Stored("Protocol"), 1);
    EXPECT_EQ(control.Port().Protocol(), protocol_Extended);
}

// Switching keys re-reads every value from the new key. The br19200 set before is lost because the
// new key lacks BaudRate.
TEST_F(Registry, NewKeyIsReadAtOnce)
{
    Store("\\SOFTWARE\\OTHER", "Com", "2");
    TTestHostControl control(path);
    control.SetBaudRate(br19200);
    control.SetRegistryKey("\\SOFTWARE\\OTHER");
    EXPECT_EQ(control.CommPort(), Com3);
    EXPECT_EQ(control.BaudRate(), br9600);  // the key lacks it

    // A key that does not exist yet is made from the current settings.
    control.SetRegistryKey("\\SOFTWARE\\THIRD");
    // These comparisons rely on the enum values equalling the stored integers, as Com "2" reading
    // as Com3 shows.
    EXPECT_EQ(Stored("Com", "\\SOFTWARE\\THIRD"), Com3);
    EXPECT_EQ(Stored("BaudRate", "\\SOFTWARE\\THIRD"), br9600);
    EXPECT_EQ(control.BaudRate(), br9600);
}

// Other sections of the store, such as device overrides, survive the writes.
TEST_F(Registry, OtherSectionsAreKept)
{
    // The Devices section is written before the control loads, and it must still read the same
    // after the control saves.
    Store("Devices", "Com1", "/dev/ttyUSB0");
    TTestHostControl control(path);
    control.SetBaudRate(br19200);
    TUserStore store(path);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.ReadString("Devices", "Com1"), "/dev/ttyUSB0");
}

class RegistryWhileOpen : public TLinkedControlTest {};

// While the port is open, both setters leave the values and the file unchanged byte for byte, and
// the link still answers.
TEST_F(RegistryWhileOpen, PortAndSpeedAreNotWrittenWhileOpen)
{
    const std::string path = Dir().File("registry.ini");
    ASSERT_TRUE(Control().OpenPort());
    const std::string before = ReadFileText(path);
    Control().SetCommPort(Com7);
    Control().SetBaudRate(br1200);
    EXPECT_EQ(Control().CommPort(), Com1);
    EXPECT_EQ(Control().BaudRate(), br9600);
    EXPECT_EQ(ReadFileText(path), before);
    EXPECT_TRUE(Control().CmdGetStatus());
}

} // namespace
} // namespace kelt::testing
