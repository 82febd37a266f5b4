// Text from outside that lands in a file of sections: a Z number from the
// printer cannot forge a section of an audit file, and a value read from the
// settings store or a section file reads the same after any number of saves.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>

#include "file_text.h"
#include "control/audit_operation.h"
#include "platform/ini_file.h"
#include "platform/user_store.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// A daily closing record with the given four characters as its Z number.
std::string Closing(const std::string& number)
{
    std::string record = "2" "150324" + number;
    while (record.size() < 131)
        record.push_back('0');
    return record;
}

TEST(AuditSections, AZNumberWithABracketOrALineBreakNamesOneSectionOnly)
{
    TTempDir dir;
    const std::string path = dir.File("audit.ini");
    {
        TAuditOperation audit;
        ASSERT_EQ(audit.PrepareZAudit(false, 1, 1, 2, false, path), EFP_Success);
        audit.GetNextCommand();
        ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {}));
        audit.GetNextCommand();
        ASSERT_TRUE(audit.ProcessAnswer(0, 0, 0, {Closing("1]\n[") + Closing("2\r\n="), "N"}));
    }
    TIniFile written(path);
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Sections(), (std::vector<std::string>{"CierreZ_1___", "CierreZ_2___"}))
        << ReadFileText(path);
    EXPECT_EQ(written.Keys("CierreZ_1___").size(), 17u);
    EXPECT_EQ(written.ReadString("CierreZ_1___", "Fecha"), "150324");
}

struct StoredValueCase {
    const char* name;
    std::string line;      // the value's line as some editor left it
    std::string expected;  // what reading it gives, before and after saving
};

void PrintTo(const StoredValueCase& c, std::ostream* out) { *out << c.name; }

class StoredValue : public ::testing::TestWithParam<StoredValueCase> {};

TEST_P(StoredValue, ReadsTheSameAfterEverySaveInTheSettingsStore)
{
    TTempDir dir;
    const std::string path = dir.File("registry.ini");
    WriteFileText(path, "[Software\\Orvexfp]\nName=" + GetParam().line);
    for (int round = 0; round < 3; ++round) {
        TUserStore store(path);
        ASSERT_TRUE(store.Load());
        EXPECT_EQ(store.ReadString("\\SOFTWARE\\ORVEXFP", "Name"), GetParam().expected) << "round " << round;
        ASSERT_TRUE(store.Save());
    }
}

TEST_P(StoredValue, ReadsTheSameAfterEverySaveInASectionFile)
{
    TTempDir dir;
    const std::string path = dir.File("audit.ini");
    WriteFileText(path, "[CierreZ_0001]\nName=" + GetParam().line);
    for (int round = 0; round < 3; ++round) {
        TIniFile file(path);
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.ReadString("CierreZ_0001", "Name"), GetParam().expected) << "round " << round;
        file.WriteString("CierreZ_0001", "Other", "x");
        ASSERT_TRUE(file.UpdateFile());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredValue, ::testing::Values(
    StoredValueCase{"LineFeed", "abc\n", "abc"},
    StoredValueCase{"CarriageReturnLineFeed", "abc\r\n", "abc"},
    StoredValueCase{"TwoCarriageReturns", "abc\r\r\n", "abc"},
    StoredValueCase{"CarriageReturnAtTheEndOfTheFile", "abc\r", "abc"},
    StoredValueCase{"CarriageReturnInside", "a\rb\r\n", "a\rb"},
    StoredValueCase{"TrailingBlank", "abc \r\n", "abc "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt
