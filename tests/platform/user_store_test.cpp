/*
 * Tests a store of named values grouped under backslash-separated key paths and kept in a text
 * file of bracketed sections with Name=value lines. Load reads the file into memory, where a
 * missing file counts as an empty store but an unreadable one fails. WriteInteger, WriteString and
 * CreateKey change only the in-memory copy, and Save writes it out. The Read calls answer from
 * memory and report Missing, NotInteger or Ok. A store made with kNowhere keeps values in memory
 * and writes nothing. A failed Save, for lack of a folder, of permission or of disk space, leaves
 * the previous file as it was and no stray file beside it.
 */
#include "file_text.h"
#include "full_disk.h"
#include "platform/user_store.h"

#include "scratch_environment.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kelt {
namespace {

// Written with a leading backslash, which the saved section header drops, as the check on the file
// text below shows.
const std::string kKey = "\\SOFTWARE\\ORVEXFP";

class UserStore : public ::testing::Test {
protected:
    // Without a folder path, the store path below would resolve against the working directory.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    test::TempFolder folder;
    // The kelt subfolder is never made by the test, so the first Save has to create it.
    std::string path = folder / "kelt/registry.ini";
};

// A round trip through a second store: a negative integer, a value with surrounding spaces and '='
// inside, and a key made empty by CreateKey all come back.
TEST_F(UserStore, SavedValuesReadBackFromANewStore)
{
    TUserStore store(path);
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 16));
    ASSERT_TRUE(store.WriteInteger(kKey, "BaudRate", -3));
    ASSERT_TRUE(store.WriteString("Devices", "Com1", "/dev/ttyUSB0"));
    ASSERT_TRUE(store.WriteString("Devices", "Com2", " spaced = text "));
    ASSERT_TRUE(store.CreateKey("Empty\\Key"));
    ASSERT_TRUE(store.Save());

    TUserStore again(path);
    ASSERT_TRUE(again.Load());
    int value = 0;
    EXPECT_EQ(again.ReadInteger(kKey, "Com", value), TStoreRead::Ok);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(again.ReadInteger(kKey, "BaudRate", value), TStoreRead::Ok);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(again.ReadString("Devices", "Com1"), "/dev/ttyUSB0");
    EXPECT_EQ(again.ReadString("Devices", "Com2"), " spaced = text ");
    EXPECT_TRUE(again.KeyExists("Empty\\Key"));

    // The text itself is checked too: the header loses its leading backslash and integers are
    // written as Name=value with no spaces.
    const std::string text = ReadFileText(path);
    EXPECT_NE(text.find("[SOFTWARE\\ORVEXFP]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Com=16\n"), std::string::npos) << text;
}

TEST_F(UserStore, AStoreOfNoPlaceKeepsWhatItIsGivenAndWritesNothing)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // In an empty working folder, any file a kNowhere store wrote by a relative name would make
    // the is_empty check fail.
    std::filesystem::current_path(folder.Path());
    TUserStore store(TUserStore::kNowhere);
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 3));
    ASSERT_TRUE(store.Save());
    int value = 0;
    EXPECT_EQ(store.ReadInteger(kKey, "Com", value), TStoreRead::Ok);
    EXPECT_EQ(value, 3);
    // A second kNowhere store starts empty, so values are not shared between instances.
    TUserStore another(TUserStore::kNowhere);
    ASSERT_TRUE(another.Load());
    EXPECT_FALSE(another.KeyExists(kKey));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    std::filesystem::current_path(before);
}

TEST_F(UserStore, KeyPathsAndNamesIgnoreCaseAndTheLeadingBackslash)
{
    TUserStore store(path);
    // No Load first: writes work on a store that starts empty.
    ASSERT_TRUE(store.WriteInteger(kKey, "Protocol", 1));
    // Same key and name in another case, so the 1 written above is replaced by 0 rather than
    // stored beside it.
    ASSERT_TRUE(store.WriteInteger("software\\orvexfp", "PROTOCOL", 0));

    EXPECT_TRUE(store.KeyExists("software\\orvexfp"));
    EXPECT_TRUE(store.KeyExists("SOFTWARE\\ORVEXFP"));
    EXPECT_FALSE(store.KeyExists("SOFTWARE\\OTHER"));
    int value = 7;
    EXPECT_EQ(store.ReadInteger("\\Software\\OrvexFP", "protocol", value), TStoreRead::Ok);
    EXPECT_EQ(value, 0);

    // One section, named as first written.
    ASSERT_TRUE(store.Save());
    // One section in the file, spelt as first written, with the name Protocol kept from its first
    // write though the value came from the second.
    const std::string text = ReadFileText(path);
    EXPECT_NE(text.find("[SOFTWARE\\ORVEXFP]\nProtocol=0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("orvexfp"), std::string::npos) << text;
}

// Each parameter below is refused: empty, nothing but backslashes, a ']' that would end a section
// header early, or a line break that would split the file's line.
class InvalidKey : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidKey, IsRefusedEverywhere)
{
    test::TempFolder folder;
    TUserStore store(folder / "registry.ini");
    const std::string& key = GetParam();
    EXPECT_FALSE(TUserStore::ValidKey(key));
    EXPECT_FALSE(store.CreateKey(key));
    EXPECT_FALSE(store.WriteInteger(key, "Com", 1));
    EXPECT_FALSE(store.WriteString(key, "Com", "1"));
    EXPECT_FALSE(store.KeyExists(key));
    int value = 0;
    // An invalid key reads as Missing, the same answer as a key that was never written.
    EXPECT_EQ(store.ReadInteger(key, "Com", value), TStoreRead::Missing);
}

INSTANTIATE_TEST_SUITE_P(Keys, InvalidKey, ::testing::Values(
    std::string(""),
    std::string("\\"),
    std::string("\\\\"),
    std::string("SOFTWARE]\\X"),
    std::string("SOFTWARE\nX"),
    std::string("SOFTWARE\rX")),
    kelt::testing::NamedBy([](const std::string& key) { return key; }));

// Names with '=', a line break, brackets or a leading ';' would read back as another name, a
// header or a comment, and a value with a line break would start a new line, so each is refused;
// the plain write at the end shows the key itself is fine.
TEST(UserStoreNames, BrokenNamesAndValuesAreRefused)
{
    test::TempFolder folder;
    TUserStore store(folder / "registry.ini");
    EXPECT_FALSE(store.WriteString(kKey, "a=b", "1"));
    EXPECT_FALSE(store.WriteString(kKey, "a\nb", "1"));
    EXPECT_FALSE(store.WriteString(kKey, "[x]", "1"));
    EXPECT_FALSE(store.WriteString(kKey, ";x", "1"));
    EXPECT_FALSE(store.WriteString(kKey, "Com", "1\n[Other]"));
    EXPECT_TRUE(store.WriteString(kKey, "Com", "1"));
}

struct IntegerCase {
    const char* text;
    TStoreRead result;
    int value;
};

class ReadInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadInteger, ParsesOnlyWholeDecimalIntegers)
{
    test::TempFolder folder;
    TUserStore store(folder / "registry.ini");
    ASSERT_TRUE(store.WriteString(kKey, "Value", GetParam().text));
    // A sentinel start value, so a failed parse is seen to leave the output untouched.
    int value = -12345;
    EXPECT_EQ(store.ReadInteger(kKey, "Value", value), GetParam().result);
    EXPECT_EQ(value, GetParam().result == TStoreRead::Ok ? GetParam().value : -12345);
}

// Surrounding spaces are allowed (" 42 " gives 42), and 2147483647 is read while 2147483648 is
// NotInteger rather than wrapping; hex, fractions, trailing letters and empty text are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ReadInteger, ::testing::Values(
    IntegerCase{"0", TStoreRead::Ok, 0},
    IntegerCase{"17", TStoreRead::Ok, 17},
    IntegerCase{"-1", TStoreRead::Ok, -1},
    IntegerCase{" 42 ", TStoreRead::Ok, 42},
    IntegerCase{"2147483647", TStoreRead::Ok, 2147483647},
    IntegerCase{"", TStoreRead::NotInteger, 0},
    IntegerCase{"abc", TStoreRead::NotInteger, 0},
    IntegerCase{"12x", TStoreRead::NotInteger, 0},
    IntegerCase{"1.5", TStoreRead::NotInteger, 0},
    IntegerCase{"0x10", TStoreRead::NotInteger, 0},
    IntegerCase{"2147483648", TStoreRead::NotInteger, 0}),
    kelt::testing::NamedBy([](const IntegerCase& c) { return c.text; }));

TEST_F(UserStore, MissingValueOrKeyIsMissing)
{
    TUserStore store(path);
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 1));
    int value = 5;
    // A missing value and a missing key both give Missing, not NotInteger, and the output keeps
    // its 5.
    EXPECT_EQ(store.ReadInteger(kKey, "BaudRate", value), TStoreRead::Missing);
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\NONE", "Com", value), TStoreRead::Missing);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(store.ReadString(kKey, "BaudRate"), std::nullopt);
}

TEST_F(UserStore, MissingFileIsAnEmptyStore)
{
    TUserStore store(path);
    EXPECT_TRUE(store.Load());
    EXPECT_FALSE(store.KeyExists(kKey));
}

TEST_F(UserStore, UnreadableFileFailsToLoad)
{
    // A directory at the file's path makes Load fail, unlike the missing file above.
    std::filesystem::create_directories(path);  // a folder where the file should be
    TUserStore store(path);
    EXPECT_FALSE(store.Load());
}

TEST_F(UserStore, CorruptLinesAreSkipped)
{
    std::filesystem::create_directories(folder / "kelt");
    // Hand-made file: a line before any header, CRLF endings, a line with no '=', a comment,
    // spaces around name and value, two malformed headers, and a last line with no newline.
    std::ofstream(path, std::ios::binary)
        << "orphan=1\n"
        << "[SOFTWARE\\ORVEXFP]\r\n"
        << "Com=3\r\n"
        << "this line has no equals sign\n"
        << "; a comment\n"
        << "  BaudRate = 4\n"
        << "[broken header\n"
        << "Protocol=1\n"
        << "[bad]key]\n"
        << "Protocol=1\n"
        << "\n"
        << "[Devices]\n"
        << "Com1=/dev/ttyUSB0";

    TUserStore store(path);
    ASSERT_TRUE(store.Load());
    int value = 0;
    EXPECT_EQ(store.ReadInteger(kKey, "Com", value), TStoreRead::Ok);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(store.ReadInteger(kKey, "BaudRate", value), TStoreRead::Ok);
    EXPECT_EQ(value, 4);
    // Both Protocol lines follow a malformed header, and neither is taken into the section before
    // it.
    EXPECT_EQ(store.ReadInteger(kKey, "Protocol", value), TStoreRead::Missing);
    // The last line is read even without a trailing newline.
    EXPECT_EQ(store.ReadString("Devices", "Com1"), "/dev/ttyUSB0");
}

// Two saves in a row: the folder is made on the first, and only registry.ini is left after the
// second.
TEST_F(UserStore, SaveCreatesTheFolderAndLeavesNoTemporaryFile)
{
    TUserStore store(path);
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 0));
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 2));
    ASSERT_TRUE(store.Save());

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "kelt")) {
        EXPECT_EQ(entry.path().filename(), "registry.ini");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(UserStore, SaveIntoAPathUnderARegularFileFails)
{
    std::ofstream(folder / "blocker") << "a file, not a folder";
    TUserStore store(folder / "blocker/kelt/registry.ini");
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 1));
    EXPECT_FALSE(store.Save());
    // The regular file that stands in the way of the path is not overwritten.
    EXPECT_EQ(ReadFileText(folder / "blocker"), "a file, not a folder");
}

TEST_F(UserStore, FailedSaveLeavesTheOldFileUntouched)
{
    // Root can write into the read-only folder, so the failure could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TUserStore store(path);
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 1));
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFileText(path);

    // A folder without write permission, so the new file cannot be made; permissions go back
    // before the checks so the temp folder can be removed.
    ASSERT_EQ(::chmod((folder / "kelt").c_str(), 0500), 0);
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 9));
    bool saved = store.Save();
    ::chmod((folder / "kelt").c_str(), 0700);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileText(path), before);
}

TEST_F(UserStore, SaveCutShortByAFullDiskLeavesTheOldFileUntouched)
{
    TUserStore store(path);
    ASSERT_TRUE(store.WriteInteger(kKey, "Com", 1));
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFileText(path);

    // A 200-character value makes the new file larger than the old one.
    ASSERT_TRUE(store.WriteString(kKey, "Note", std::string(200, 'x')));
    bool saved = true;
    {
        // Only while this guard lives does the save fail; after the scope ends, writing works
        // again.
        test::FullDisk full(16);
        saved = store.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileText(path), before);
    for (const auto& entry : std::filesystem::directory_iterator(folder / "kelt"))
        EXPECT_EQ(entry.path().filename(), "registry.ini") << "a temporary file was left behind";

    // The unsaved value was not lost by the failed save, and the same store now writes it.
    EXPECT_TRUE(store.Save()) << "room again, the same store saves";
    TUserStore reread(path);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.ReadString(kKey, "Note"), std::string(200, 'x'));
}

// An absolute XDG_CONFIG_HOME is used as it stands; unset, the path falls back to HOME/.config; a
// relative value is ignored in favour of HOME.
TEST(UserStoreLocation, FollowsTheUsersConfigurationFolder)
{
    test::EnvironmentGuard env;
    env.Set("XDG_CONFIG_HOME", "/tmp/somewhere");
    EXPECT_EQ(TUserStore::DefaultPath(), "/tmp/somewhere/kelt/registry.ini");

    env.Unset("XDG_CONFIG_HOME");
    env.Set("HOME", "/home/tech");
    EXPECT_EQ(TUserStore::DefaultPath(), "/home/tech/.config/kelt/registry.ini");

    env.Set("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(TUserStore::DefaultPath(), "/home/tech/.config/kelt/registry.ini");
}

} // namespace
} // namespace kelt
