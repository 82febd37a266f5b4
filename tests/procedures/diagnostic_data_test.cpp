// The diagnostic data without a printer: event records, codes, file names
// and the diagnostic file's text.

#include <gtest/gtest.h>

#include "case_name.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "control/mirra_host_control.h"
#include "procedures/diagnostic_data.h"
#include "procedures/diagnostic_procedures.h"
#include "procedures/procedure_error.h"
#include "procedures/xml_writer.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// The record of the printer's example: 5 April 2014 10:29, type 3, MAIN, line 4660.
const std::string kMainRecord("\x85\x1C\xA3\x53MAIN\x34\x12", 10);

// Raw record bytes and the event lines they must decode to, one line per record.
struct EventsCase {
    const char* name;
    std::string records;
    std::vector<std::string> texts;
    friend void PrintTo(const EventsCase& c, std::ostream* out) { *out << c.name; }
};

class DecodingEvents : public ::testing::TestWithParam<EventsCase> {};

// Records are 10 bytes each, and a tail shorter than that is ignored. 25 bytes give two events
// with 5 bytes left over, and 9 bytes alone give none.
TEST_P(DecodingEvents, GivesOneLinePerWholeRecord)
{
    std::vector<TKELTDiagSysEvent> events;
    DecodeSystemEvents(GetParam().records, events);
    std::vector<std::string> texts;
    for (const auto& event : events)
        texts.push_back(event.EventText());
    EXPECT_EQ(texts, GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DecodingEvents,
    ::testing::Values(
        EventsCase{"TheExample", kMainRecord, {"2014/04/05 - 10:29 - 3 - MAIN - 4660"}},
        EventsCase{"TwentyFiveBytesAreTwoEvents",
                   kMainRecord + std::string("\x9F\xFF\x7F\xBF" "ABCD\xFF\xFF", 10) + "12345",
                   {"2014/04/05 - 10:29 - 3 - MAIN - 4660", "2127/12/31 - 23:59 - 31 - ABCD - 65535"}},
        EventsCase{"NothingIsNothing", "", {}},
        EventsCase{"ARemainderAloneIsNothing", "123456789", {}},
        EventsCase{"FirstOfTheCentury", std::string("\x21\x00\x00\x00" "BOOT\x00\x00", 10),
                   {"2000/01/01 - 00:00 - 0 - BOOT - 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRecordCase {
    const char* name;
    std::string record;
    friend void PrintTo(const BadRecordCase& c, std::ostream* out) { *out << c.name; }
};

class ABadRecord : public ::testing::TestWithParam<BadRecordCase> {};

// A bad record between two good ones throws. The event decoded before it is kept, and the one
// after is never reached.
TEST_P(ABadRecord, FailsTheDecodingAndKeepsTheEventsBeforeIt)
{
    std::vector<TKELTDiagSysEvent> events;
    EXPECT_THROW(DecodeSystemEvents(kMainRecord + GetParam().record + kMainRecord, events), EProcedureError);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].EventText(), "2014/04/05 - 10:29 - 3 - MAIN - 4660");
}

// Date word: day bits 0-4, month 5-8, year 9-15; time word: type 0-4, minute 5-10, hour 11-15.
INSTANTIATE_TEST_SUITE_P(
    Records, ABadRecord,
    ::testing::Values(BadRecordCase{"DayZero", std::string("\x80\x1C\xA3\x53MAIN\x00\x00", 10)},
                      BadRecordCase{"MonthThirteen", std::string("\xA5\x1D\xA3\x53MAIN\x00\x00", 10)},
                      BadRecordCase{"ThirtiethOfFebruary", std::string("\x5E\x1C\xA3\x53MAIN\x00\x00", 10)},
                      BadRecordCase{"HourTwentyFour", std::string("\x85\x1C\x00\xC0MAIN\x00\x00", 10)},
                      BadRecordCase{"MinuteSixty", std::string("\x85\x1C\x80\x07MAIN\x00\x00", 10)}),
    [](const auto& info) { return std::string(info.param.name); });

struct HexCase {
    int32_t value;
    const char* text;
    friend void PrintTo(const HexCase& c, std::ostream* out) { *out << c.value; }
};

class HexCodeOf : public ::testing::TestWithParam<HexCase> {};

// Values show as four uppercase hex digits, negatives through their low 16 bits: -1 becomes FFFF
// and -2 becomes FFFE.
TEST_P(HexCodeOf, IsFourUpperCaseDigits)
{
    EXPECT_EQ(HexCode(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, HexCodeOf,
                         ::testing::Values(HexCase{0, "0000"}, HexCase{255, "00FF"}, HexCase{0x0101, "0101"},
                                           HexCase{0xABCD, "ABCD"}, HexCase{-1, "FFFF"}, HexCase{-2, "FFFE"},
                                           HexCase{0x12345, "5"}),
    kelt::testing::NamedBy([](const HexCase& c) { return c.text; }));

struct SerialCase {
    const char* serial;
    const char* name;
    friend void PrintTo(const SerialCase& c, std::ostream* out) { *out << c.name; }
};

class SerialInAFileName : public ::testing::TestWithParam<SerialCase> {};

// Each byte that is not a letter, digit, dash or underscore, non-ASCII included, turns into one
// underscore. "../../x y" (9 bytes) gives "______x_y", and an empty serial gives SIN_SERIE.
TEST_P(SerialInAFileName, KeepsOnlyLettersDigitsDashAndUnderscore)
{
    EXPECT_EQ(SerialForFileName(GetParam().serial), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Serials, SerialInAFileName,
                         ::testing::Values(SerialCase{"MI0012345", "MI0012345"}, SerialCase{"AB-12_x", "AB-12_x"},
                                           SerialCase{"../../x y", "______x_y"}, SerialCase{"", "SIN_SERIE"},
                                           SerialCase{"C:\\a\x01\xD1", "C__a__"}, SerialCase{".", "_"}),
    kelt::testing::NamedBy([](const SerialCase& c) { return c.serial; }));

// The folder is joined as given, with its trailing slash, then come serial_YYYYMMDD_HHMM.xml. A
// minute of 5 at midnight gives 0005.
TEST(DiagnosticFilePath, IsTheFolderTheSerialAndTheStart)
{
    EXPECT_EQ(DiagnosticFilePath("/d/", "MI01", TDiagDateTime{2014, 4, 5, 10, 29}), "/d/MI01_20140405_1029.xml");
    EXPECT_EQ(DiagnosticFilePath("/d/", "", TDiagDateTime{2024, 12, 31, 0, 5}), "/d/SIN_SERIE_20241231_0005.xml");
}

// <, > and & are escaped, while quotes stay. Bytes below 0x20, tab and newline included, and DEL
// are dropped, valid UTF-8 is kept, and malformed sequences and C1 controls vanish.
TEST(XmlText, EscapesMarkupAndLeavesOutWhatNoParserTakes)
{
    EXPECT_EQ(XmlText("a<b>&c\"d'"), "a&lt;b&gt;&amp;c\"d'");
    EXPECT_EQ(XmlText(std::string("x\x01y\x1Fz\x7F\tq\n", 10)), "xyzq");
    EXPECT_EQ(XmlText("\xC3\xB1 \xE2\x82\xAC"), "\xC3\xB1 \xE2\x82\xAC");
    // A lone continuation byte, an overlong form, a cut sequence, a C1 control.
    EXPECT_EQ(XmlText("a\x80" "b\xC0\xAF" "c\xE2\x82" "d\xC2\x85"), "abcd");
}

// The data is built on a control backed by a fresh registry file in a temporary folder, so only
// the values set here and defaults appear.
TEST(DiagnosticXml, HoldsEveryValueInItsPlaceWithNoSpaceBetweenElements)
{
    TTempDir dir;
    TFPMirraHostControl fp(dir.File("registry.ini"));
    TKELTDiagnosticData data(fp);
    data.SerialNumber = "A<1>";
    data.DateTime = {2014, 4, 5, 10, 29};
    data.FiscalMode = 3;
    data.TechMode = true;
    data.FiscalMemoryStatus = 1;
    data.InitError = 257;
    data.IntProcessError = -1;
    data.VerName = "Versi\xF3n & co";  // Windows-1252
    data.DipSW = 5;
    data.JumperOn = false;
    data.IDSource = std::string("NO\x00NE", 5);
    data.IDLine = 258;
    std::vector<TKELTDiagSysEvent> events;
    DecodeSystemEvents(kMainRecord + kMainRecord, events);
    data.SysEvents = events;

    const std::string xml = data.DiagnosticXml();
    // rfind with position 0 can only match at the start, so this checks a prefix. It covers the
    // escaped serial, True for a set flag and the Windows-1252 VerName byte F3 re-encoded as UTF-8
    // C3 B3.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?><Diagnostic><SerialNumber>A&lt;1&gt;</SerialNumber>"
                        "<DateTime>05/04/2014 10:29</DateTime><FiscalMode>3</FiscalMode><TechMode>True</TechMode>"
                        "<FiscalMemoryStatus>1</FiscalMemoryStatus><InitError>257</InitError>"
                        "<IntProcessError>-1</IntProcessError><VerName>Versi\xC3\xB3n &amp; co</VerName>",
                        0),
              0u)
        << xml;

    std::vector<std::string> names;
    // The pattern takes only opening tags made of letters, so closing tags and the declaration are
    // not collected. The list is the element order, with one group of five per event.
    const std::regex tag("<([A-Za-z]+)>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    const std::vector<std::string> event = {"SysEvent", "DateTime", "EventType", "IDSource", "IDLine"};
    std::vector<std::string> expected = {
        "Diagnostic", "SerialNumber", "DateTime",    "FiscalMode", "TechMode",   "FiscalMemoryStatus",
        "InitError",  "IntProcessError", "VerName", "CountryID",  "VerMayor",   "VerMinor",
        "VerBuild",   "PrtMechID",    "PrtMechName", "FMSize",     "EJSize",     "RAMSize",
        "JumperOn",   "DipSW",        "InstSysOFF",  "InstSysON",  "SysONNorm",  "SysONTech",
        "WatchDog",   "CrtSecWD",     "OffSeqError", "IDSource",   "IDLine",     "Reason",
        "Command"};
    expected.insert(expected.end(), event.begin(), event.end());
    expected.insert(expected.end(), event.begin(), event.end());
    EXPECT_EQ(names, expected);
    EXPECT_NE(xml.find("<JumperOn>False</JumperOn><DipSW>5</DipSW>"), std::string::npos);
    // The NUL inside IDSource is dropped, leaving NONE.
    EXPECT_NE(xml.find("<IDSource>NONE</IDSource><IDLine>258</IDLine>"), std::string::npos);
    EXPECT_NE(xml.find("<SysEvent><DateTime>05/04/2014 10:29</DateTime><EventType>3</EventType>"
                       "<IDSource>MAIN</IDSource><IDLine>4660</IDLine></SysEvent>"),
              std::string::npos);
    // 13 is the length of "</Diagnostic>", so the document ends right after its root.
    EXPECT_EQ(xml.substr(xml.size() - 13), "</Diagnostic>");
    EXPECT_EQ(xml.find_first_of("\r\n\t"), std::string::npos);
}

// The process's date and time formats taken from a locale built for the test
// (the machine may have none but C and POSIX); put back on leaving.
class TTimeLocaleScope {
public:
    // The constructor saves LC_TIME and LOCPATH, then compiles the locale into the folder with
    // localedef. If no LC_TIME file results, it changes nothing and stays inactive; otherwise it
    // points LOCPATH there and switches LC_TIME.
    TTimeLocaleScope(const std::string& folder, const std::string& source)
        : oldLocale_(std::setlocale(LC_TIME, nullptr))
    {
        if (const char* path = std::getenv("LOCPATH"))
            oldPath_ = path;
        const std::string name = source + ".UTF-8";
        const std::string command = "localedef -i " + source + " -f UTF-8 " + folder + "/" + name + " >/dev/null 2>&1";
        // The exit status is ignored; success is judged by the compiled files existing.
        [[maybe_unused]] const int status = std::system(command.c_str());
        if (!std::filesystem::exists(folder + "/" + name + "/LC_TIME"))
            return;
        setenv("LOCPATH", folder.c_str(), 1);
        active_ = std::setlocale(LC_TIME, name.c_str()) != nullptr;
    }
    // The destructor puts LC_TIME back, then restores LOCPATH or unsets it if there was none
    // before.
    ~TTimeLocaleScope()
    {
        std::setlocale(LC_TIME, oldLocale_.c_str());
        if (oldPath_)
            setenv("LOCPATH", oldPath_->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    // Copying is deleted because each copy's destructor would restore the process-wide settings
    // again.
    TTimeLocaleScope(const TTimeLocaleScope&) = delete;
    TTimeLocaleScope& operator=(const TTimeLocaleScope&) = delete;

    bool Active() const { return active_; }

private:
    // This is a copy because setlocale's returned string may be overwritten by the next setlocale
    // call.
    std::string oldLocale_;
    std::optional<std::string> oldPath_;
    bool active_ = false;
};

// Dates follow the separators of the LC_TIME in force: under de_DE the day, month and year take
// dots. The test is skipped where the locale cannot be built.
TEST(DiagnosticXml, WritesDatesWithTheSeparatorsOfTheUsersLocale)
{
    TTempDir dir;
    TFPMirraHostControl fp(dir.File("registry.ini"));
    TKELTDiagnosticData data(fp);
    data.DateTime = {2014, 4, 5, 10, 29};
    // The single event goes straight into the data, so both the top date and the event date are
    // checked.
    DecodeSystemEvents(kMainRecord, data.SysEvents);
    // Day, month and year joined by dots, hours and minutes by a colon.
    const TTimeLocaleScope german(dir.Path(), "de_DE");
    if (!german.Active())
        GTEST_SKIP() << "no locale definitions to build de_DE from";

    const std::string xml = data.DiagnosticXml();
    // The serial was never set, so it is written empty, right before the date.
    EXPECT_NE(xml.find("<SerialNumber></SerialNumber><DateTime>05.04.2014 10:29</DateTime>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<SysEvent><DateTime>05.04.2014 10:29</DateTime>"), std::string::npos) << xml;
}

// A failed save throws, and the error text names the path that could not be written.
TEST(DiagnosticXml, ASaveIntoAMissingFolderFailsWithTheReason)
{
    TTempDir dir;
    TFPMirraHostControl fp(dir.File("registry.ini"));
    TKELTDiagnosticData data(fp);
    try {
        data.SaveDiagnosticXml("/nonexistent-kelt-folder/x.xml");
        FAIL() << "no error";
    } catch (const EProcedureError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-kelt-folder/x.xml"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace kelt
