// The Win32 platform layer: the registry as the user store, files put in
// place in one step, UTF-8 paths, the locale's separators.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/device_names.h"
#include "platform/local_clock.h"
#include "platform/output_file.h"
#include "platform/user_store.h"
#include "platform/utf8_path.h"
#include "platform/whole_file.h"

namespace kelt {
namespace {

namespace fs = std::filesystem;

// Joins two random_device draws as decimal text. Each run then gets its own registry key or file
// name and does not collide with leftovers.
std::string Unique()
{
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// A registry key of its own below HKEY_CURRENT_USER, deleted afterwards.
class RegistryStore : public ::testing::Test {
protected:
    // Removes the whole test subtree. The wide name is built by widening each byte, which works
    // here because sub_ holds ASCII only.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(sub_.begin(), sub_.end()).c_str()); }

    // Asks only for the value's type, passing null data pointers. It returns REG_NONE when the key
    // or value is absent or the call fails in any other way.
    DWORD ValueType(const std::string& key, const std::string& name) const
    {
        const std::string path = sub_ + "\\" + key;
        DWORD type = 0;
        if (::RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name.c_str(), RRF_RT_ANY, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return REG_NONE;
        return type;
    }

    std::string sub_ = "Software\\KELT tests\\" + Unique();
    // The store addresses the registry by kRegistryLocation followed by the test's own subkey.
    std::string location_ = std::string(TUserStore::kRegistryLocation) + "\\" + sub_;
};

TEST_F(RegistryStore, IsTheDefaultLocation)
{
    EXPECT_EQ(TUserStore::DefaultPath(), "HKEY_CURRENT_USER");
}

// The key is written with a leading backslash and read back in other letter cases and without it.
// In the raw registry the key sits as "SOFTWARE\ORVEXFP" under sub_, with no leading separator.
TEST_F(RegistryStore, KeepsIntegersAsDwordsAndTextsAsStrings)
{
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(store.KeyExists("\\SOFTWARE\\ORVEXFP"));
    ASSERT_TRUE(store.WriteInteger("\\SOFTWARE\\ORVEXFP", "BaudRate", 4));
    ASSERT_TRUE(store.WriteString("Devices", "Com3", "\\\\.\\COM7"));
    ASSERT_TRUE(store.Save());

    EXPECT_EQ(ValueType("SOFTWARE\\ORVEXFP", "BaudRate"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(ValueType("Devices", "Com3"), static_cast<DWORD>(REG_SZ));

    TUserStore again(location_);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.KeyExists("software\\orvexfp"));
    int baud = 0;
    EXPECT_EQ(again.ReadInteger("\\software\\ORVEXFP", "baudrate", baud), TStoreRead::Ok);
    EXPECT_EQ(baud, 4);
    EXPECT_EQ(again.ReadString("Devices", "Com3").value_or(""), "\\\\.\\COM7");
    // A string value asked for as an integer gives NotInteger, while a value that does not exist
    // gives Missing.
    EXPECT_EQ(again.ReadInteger("Devices", "Com3", baud), TStoreRead::NotInteger);
    EXPECT_EQ(again.ReadInteger("Devices", "Com4", baud), TStoreRead::Missing);
}

TEST_F(RegistryStore, ValuesSetByHandAreRead)
{
    const std::string key = sub_ + "\\SOFTWARE\\ORVEXFP";
    const DWORD com = 2;
    // Written with the registry API alone, outside TUserStore, as a technician would set it.
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Com", REG_DWORD, &com, sizeof com), ERROR_SUCCESS);
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    int value = 0;
    EXPECT_EQ(store.ReadInteger("\\SOFTWARE\\ORVEXFP", "Com", value), TStoreRead::Ok);
    EXPECT_EQ(value, 2);
}

TEST_F(RegistryStore, RemovedValuesLeaveTheRegistry)
{
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.WriteString("Devices", "USB", "x"));
    ASSERT_TRUE(store.WriteString("Devices", "Com1", "y"));
    ASSERT_TRUE(store.Save());

    TUserStore edit(location_);
    ASSERT_TRUE(edit.Load());
    EXPECT_TRUE(edit.DeleteValue("Devices", "usb"));
    ASSERT_TRUE(edit.Save());

    EXPECT_EQ(ValueType("Devices", "USB"), static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(ValueType("Devices", "Com1"), static_cast<DWORD>(REG_SZ));
}

// The value is a REG_EXPAND_SZ, and its size includes the terminating null. Port index 2 reads the
// value "Com3", whose %KELT_TEST_FOLDER% expands from this process's environment.
TEST_F(RegistryStore, AnExpandableValueReadsAsWhatItNames)
{
    const std::string key = sub_ + "\\" + kDevicesStoreKey;
    const wchar_t value[] = L"%KELT_TEST_FOLDER%\\impresora";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"KELT_TEST_FOLDER", L"C:\\Caja 1"));
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, std::wstring(key.begin(), key.end()).c_str(), L"Com3", REG_EXPAND_SZ,
                                value, sizeof value),
              ERROR_SUCCESS);
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(StoredDeviceForPort(store, 2), "C:\\Caja 1\\impresora");
}

TEST_F(RegistryStore, PortsDevicesLieUnderSoftwareAndTheOldRootKeyIsStillRead)
{
    // rfind with start position 0 returning 0 is a prefix test.
    EXPECT_EQ(std::string(kDevicesStoreKey).rfind("Software\\", 0), 0u);
    {
        TUserStore store(location_);
        ASSERT_TRUE(store.Load());
        // Writes to the legacy key. The device for port 3 (the value "Com4") is then read from
        // there, and setting it writes under kDevicesStoreKey.
        ASSERT_TRUE(store.WriteString(kLegacyDevicesStoreKey, "Com4", "\\\\.\\COM9"));
        ASSERT_TRUE(store.Save());
    }
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(StoredDeviceForPort(store, 3), "\\\\.\\COM9");
    ASSERT_TRUE(SetStoredDeviceForPort(store, 3, "\\\\.\\COM12"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ValueType(kDevicesStoreKey, "Com4"), static_cast<DWORD>(REG_SZ));
    TUserStore again(location_);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(StoredDeviceForPort(again, 3), "\\\\.\\COM12");
}

TEST_F(RegistryStore, ACopyInAFileHoldsTheKeysAsked)
{
    TUserStore store(location_);
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.WriteInteger("\\SOFTWARE\\ORVEXFP", "Com", 5));
    ASSERT_TRUE(store.WriteInteger("Other", "Value", 1));
    ASSERT_TRUE(store.Save());

    const fs::path file = fs::temp_directory_path() / ("kelt-store-" + Unique() + ".ini");
    TUserStore reread(location_);
    ASSERT_TRUE(reread.Load());
    TUserStore copy(PathUtf8(file));
    // Only the listed keys are copied, so "Other" stays out of the file.
    copy.CopyKeys(reread, {"\\SOFTWARE\\ORVEXFP", "Devices"});
    ASSERT_TRUE(copy.Save());

    TUserStore fromFile(PathUtf8(file));
    ASSERT_TRUE(fromFile.Load());
    int com = 0;
    // Read back from the file without the leading backslash, so both spellings name the same key.
    EXPECT_EQ(fromFile.ReadInteger("SOFTWARE\\ORVEXFP", "Com", com), TStoreRead::Ok);
    EXPECT_EQ(com, 5);
    EXPECT_FALSE(fromFile.KeyExists("Other"));
    fs::remove(file);
}

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("kelt-files-" + Unique());
        ASSERT_TRUE(fs::create_directory(dir_));
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    // Turns a UTF-8 name into a path below the test folder and back into UTF-8 text.
    std::string File(const std::string& utf8Name) const { return PathUtf8(dir_ / Utf8Path(utf8Name)); }

    fs::path dir_;
};

TEST_F(Files, AnAtomicWriteReplacesTheFileByteForByteAndLeavesNothingBehind)
{
    const std::string path = File("registry.ini");
    ASSERT_TRUE(WriteFileAtomically(path, "old\n", 0600));
    ASSERT_TRUE(WriteFileAtomically(path, "[A]\nx=1\n", 0600));
    std::string text;
    ASSERT_EQ(ReadWholeFile(path, text), TFileReadResult::Ok);
    EXPECT_EQ(text, "[A]\nx=1\n");  // no CR added: the files are bytes
    // A single entry in the folder shows no temporary file was left beside the result.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Files, AnAtomicWriteIntoAMissingFolderFailsAndReadsAMissingFileAsMissing)
{
    EXPECT_FALSE(WriteFileAtomically(File("no folder/x.ini"), "x", 0600));
    std::string text;
    EXPECT_EQ(ReadWholeFile(File("absent.ini"), text), TFileReadResult::Missing);
}

TEST_F(Files, PathsAreUtf8)
{
    // The literal is split after \xB1 because a hex escape would otherwise swallow the hex digits
    // "a" and "d" of "and".
    const std::string name = "A\xC3\xB1o \xC3\xB1" "and\xC3\xBA.log";  // "Año ñandú.log"
    const std::string path = File(name);
    ASSERT_TRUE(WriteFileAtomically(path, "x", 0600));
    // Checks the file exists under its Unicode name, not under the UTF-8 bytes read as another
    // code page.
    EXPECT_TRUE(fs::exists(dir_ / fs::path(u8"A\u00f1o \u00f1and\u00fa.log")));
    // Binary append mode, so "\r\n" is written exactly as given.
    std::FILE* file = OpenFileUtf8(path, "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("\r\n", file);
    std::fclose(file);
    std::string text;
    ASSERT_EQ(ReadWholeFile(path, text), TFileReadResult::Ok);
    EXPECT_EQ(text, "x\r\n");
}

TEST_F(Files, AnOutputFileIsNewOrReplacesOnlyAFile)
{
    const std::string path = File("audit.txt");
    TOutputFile out;
    ASSERT_EQ(out.CreateNew(path), TCreateResult::Created);
    ASSERT_TRUE(out.Write("one\n"));
    ASSERT_TRUE(out.Close());
    // CreateNew refuses a file that already exists; Replace then truncates it.
    EXPECT_EQ(out.CreateNew(path), TCreateResult::Exists);

    ASSERT_TRUE(out.Replace(path));
    ASSERT_TRUE(out.Write("two\n"));
    ASSERT_TRUE(out.Close());
    std::string text;
    ASSERT_EQ(ReadWholeFile(path, text), TFileReadResult::Ok);
    EXPECT_EQ(text, "two\n");

    fs::create_directory(dir_ / "folder");
    // Replace refuses a path that is a folder and leaves the folder in place.
    EXPECT_FALSE(out.Replace(File("folder")));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

TEST(LocaleSeparators, AreOneBytePunctuation)
{
    // The cast to unsigned char keeps isalnum defined for bytes above 0x7F.
    for (char c : {LocaleDateSeparator(), LocaleTimeSeparator()})
        EXPECT_TRUE(c > 0x20 && c < 0x7F && !std::isalnum(static_cast<unsigned char>(c))) << int(c);
}

} // namespace
} // namespace kelt
