/*
 * Tests TLogFile by writing real files into a fresh temporary folder for each test and reading
 * them back. Every line must end in CR LF. A period is a date line, then "hh:mm:ss : "
 * time-stamped lines from "Start log" to "End log". The tests cover the fixed text in English and
 * Spanish, appending versus replacing, logging while closed, closing twice, and closing through
 * SetFileName. They also cover a failed open and remembered write failures. The last group checks
 * how FormatSeparator picks a separator out of locale date and time formats.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "link/log_file.h"
#include "platform/message_catalog.h"

using namespace kelt;

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and separate tests out of each
        // other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("kelt-log-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "KELT_FP.log").string();
        // The English catalogue is chosen so the fixed lines match the expected text; TearDown
        // restores it after tests that switch.
        SelectLanguage("en");
    }
    void TearDown() override
    {
        SelectLanguage("en");
        std::filesystem::remove_all(dir_);
    }
    std::string Contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string all = Contents();
        size_t start = 0, end;
        while ((end = all.find("\r\n", start)) != std::string::npos) {
            lines.push_back(all.substr(start, end - start));
            start = end + 2;
        }
        // Any bytes after the last CR LF mean a line was left unterminated.
        EXPECT_EQ(start, all.size()) << "every line ends with CR LF";
        return lines;
    }
    // The content after "hh:mm:ss : ".
    static std::string Content(const std::string& line)
    {
        static const std::regex stamp(R"(^\d\d:\d\d:\d\d : )");
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp "hh:mm:ss : " is 11 characters, so the content starts at index 11.
        return line.substr(11);
    }

    std::filesystem::path dir_;
    std::string path_;
};

} // namespace

TEST_F(LogFileTest, LoggingPeriodHasTheDocumentedLines)
{
    TLogFile log;
    log.SetFileName(path_, false);
    log.Open();
    log.LogText("Open port");
    std::string frame = "\x02\x81";
    frame += std::string("\x00\x01\x1C\x00\x00", 5);
    frame += "\x03" "00A3";
    log.LogOutFrame(frame);
    log.LogHandshake(true, true);
    // The first argument chooses the direction (true is IN, false is OUT) and the second chooses
    // ACK or NACK.
    log.LogHandshake(false, true);
    log.LogHandshake(false, false);
    log.LogIntermediate();
    log.LogInFrame("\x02\x81\x03");
    log.Close();

    auto lines = Lines();
    // Ten lines: the date, Start log, the seven logged entries, then End log.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d/\d\d/\d\d\d\d)"))) << lines[0];
    EXPECT_EQ(Content(lines[1]), "Start log");
    EXPECT_EQ(Content(lines[2]), "Open port");
    EXPECT_EQ(Content(lines[3]), "[OUT] 02 81 00 01 1C 00 00 03 30 30 41 33 ");
    EXPECT_EQ(Content(lines[4]), "[IN] ACK");
    EXPECT_EQ(Content(lines[5]), "[OUT] ACK");
    EXPECT_EQ(Content(lines[6]), "[OUT] NACK");
    EXPECT_EQ(Content(lines[7]), "[IN] Intermediate Answer");
    EXPECT_EQ(Content(lines[8]), "[IN] 02 81 03 ");
    EXPECT_EQ(Content(lines[9]), "End log");
}

TEST_F(LogFileTest, SpanishCatalogueTranslatesTheFixedLines)
{
    SelectLanguage("es");
    TLogFile log;
    log.SetFileName(path_, false);
    log.Open();
    log.LogIntermediate();
    log.Close();
    auto lines = Lines();
    // Four lines: the date, the start line, the intermediate line and the end line, all in
    // Spanish.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Content(lines[1]), "Comienzo log");
    EXPECT_EQ(Content(lines[2]), "[IN] Respuesta Intermedia");
    EXPECT_EQ(Content(lines[3]), "Fin log");
}

TEST_F(LogFileTest, ReplaceOrAppendAnExistingFile)
{
    {
        std::ofstream old(path_, std::ios::binary);
        old << "old period\r\n";
    }
    TLogFile log;
    log.SetFileName(path_, true);
    log.Open();
    log.Close();
    EXPECT_EQ(Contents().rfind("old period\r\n", 0), 0u) << "append keeps the old contents";
    // The old line plus the date, start and end of the new period make four lines.
    EXPECT_EQ(Lines().size(), 4u);

    log.SetFileName(path_, false);
    log.Open();
    log.Close();
    EXPECT_EQ(Contents().find("old period"), std::string::npos) << "replace starts afresh";
    // Replacing leaves only the new period's three lines.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(LogFileTest, ClosingTwiceWritesEndOnceAndOffTouchesNothing)
{
    TLogFile log;
    log.SetFileName(path_, false);
    log.LogText("not open");
    log.LogOutFrame("\x02");
    // While the log is closed, logging writes nothing and does not even create the file.
    EXPECT_FALSE(std::filesystem::exists(path_));

    log.Open();
    log.Close();
    log.Close();
    // The second Close adds no second End log, so the file has just date, start and end.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(LogFileTest, SetFileNameClosesTheOpenLog)
{
    TLogFile log;
    log.SetFileName(path_, false);
    log.Open();
    log.SetFileName((dir_ / "other.log").string(), false);
    EXPECT_FALSE(log.IsOpen());
    // SetFileName closes the old file properly, so it ends with End log.
    EXPECT_EQ(Content(Lines().back()), "End log");
}

TEST_F(LogFileTest, OpenFailureRaisesTheTranslatedText)
{
    TLogFile log;
    log.SetFileName((dir_ / "no-such-folder" / "x.log").string(), false);
    try {
        log.Open();
        FAIL() << "expected an error";
    } catch (const TLogFileError& e) {
        // The message comes from the selected catalogue, English here.
        EXPECT_STREQ(e.what(), "Can't create file");
    }
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(LogFileTest, FailedWriteIsRememberedAndLoggingCarriesOn)
{
    TLogFile log;
    // On Linux, /dev/full can be opened but every write to it fails. Open therefore succeeds while
    // its first lines fail to write.
    log.SetFileName("/dev/full", true);  // exists, so it is opened for appending
    ASSERT_NO_THROW(log.Open());
    EXPECT_TRUE(log.WriteFailed());
    EXPECT_EQ(log.WriteError(), "Can't write file");
    EXPECT_NO_THROW(log.LogText("still going"));
    EXPECT_NO_THROW(log.Close());
}

struct SeparatorCase {
    const char* name;
    const char* format;
    char fallback;
    char separator;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.name; }

class LogSeparator : public ::testing::TestWithParam<SeparatorCase> {};

// The time stamps keep their order of fields and take the locale's separators.
TEST_P(LogSeparator, ComesFromTheLocaleFormat)
{
    // The fallback is returned when the format yields no separator.
    EXPECT_EQ(FormatSeparator(GetParam().format, GetParam().fallback), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(Formats, LogSeparator, ::testing::Values(
    SeparatorCase{"DaySlashMonth", "%d/%m/%y", '/', '/'},
    SeparatorCase{"DayDotMonth", "%d.%m.%Y", '/', '.'},
    SeparatorCase{"Iso", "%Y-%m-%d", '/', '-'},
    SeparatorCase{"ShortDate", "%D", '.', '/'},
    SeparatorCase{"ShortIso", "%F", '/', '-'},
    SeparatorCase{"AlternativeDigits", "%Od.%Om.%Oy", '/', '.'},
    SeparatorCase{"ColonTime", "%H:%M:%S", ':', ':'},
    SeparatorCase{"DotTime", "%H.%M.%S", ':', '.'},
    SeparatorCase{"ShortTime", "%T", '.', ':'},
    SeparatorCase{"TwelveHourClock", "%I:%M:%S %p", '.', ':'},
    SeparatorCase{"LettersBetween", "%Hh%M", ':', ':'},
    SeparatorCase{"WideCharacters", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d", '/', '/'},
    SeparatorCase{"NoSeparator", "%c", ':', ':'},
    SeparatorCase{"Empty", "", '/', '/'}),
    [](const auto& info) { return std::string(info.param.name); });
