// The traffic log of a full exchange, written by the host control.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "host_control_fixture.h"
#include "link/frame_format.h"

namespace kelt::testing {
namespace {

// Reads the file in binary so the CR LF pairs reach the splitter unchanged, then cuts it at each
// CR LF. Text after the last CR LF fails the expectation and is left out of the result. For
// example, "a\r\nb" leaves start at 3 against a size of 4 and returns only "a", while "a\r\nb\r\n"
// ends with start equal to 6 and returns both lines.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    const std::string all = text.str();
    size_t start = 0;
    for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(all.substr(start, end - start));
    EXPECT_EQ(start, all.size()) << "a line without CR LF";
    return lines;
}

// The line without its time stamp; empty when it has none.
std::string Content(const std::string& line)
{
    // Built once; the stamp must open the line, so "12:34:56 : Fin log" gives the content "Fin
    // log".
    static const std::regex stamp("^[0-9]{2}:[0-9]{2}:[0-9]{2} : ");
    std::smatch m;
    if (!std::regex_search(line, m, stamp))
        return {};
    return m.suffix();
}

class TrafficLog : public TLinkedControlTest {};

TEST_F(TrafficLog, FullExchangeInSpanish)
{
    TLanguageScope spanish("es");
    const std::string path = Dir().File("KELT_FP.log");
    std::string written, read;
    // Writes of one byte or less are skipped, so written ends up holding the longer frame that the
    // log shows as [OUT] and is not overwritten by a later short write.
    Control().OnWrite = [&](TFPCustomControl&, const std::string& f) { if (f.size() > 1) written = f; };
    Control().OnRead = [&](TFPCustomControl&, const std::string& f) { read = f; };

    ASSERT_TRUE(Control().SetLogFile(path, false));
    Control().SetLogHostPort(true);
    ASSERT_TRUE(Control().LogHostPort());
    ASSERT_TRUE(Control().OpenPort());
    ASSERT_TRUE(Control().CmdGetStatus());
    ASSERT_TRUE(Control().ClosePort());
    // Switching off is what writes the closing entry, so it must come before the file is read.
    Control().SetLogHostPort(false);
    EXPECT_FALSE(Control().LogWriteFailed());

    const auto lines = Lines(path);
    // One date line with no stamp, then eight stamped entries.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4}"))) << lines[0];
    std::vector<std::string> contents;
    // Starts at 1 because the date line has no stamp and would give an empty content.
    for (size_t i = 1; i < lines.size(); ++i)
        contents.push_back(Content(lines[i]));
    EXPECT_EQ(contents, (std::vector<std::string>{
        "Comienzo log", "Abrir puerto", "[OUT] " + HexBytes(written), "[IN] ACK",
        "[IN] " + HexBytes(read), "[OUT] ACK", "Puerto cerrado", "Fin log"}));
}

TEST_F(TrafficLog, NakAndTimeOutAreLogged)
{
    TTimeoutScope shortRead(kShortReadMs);
    const std::string path = Dir().File("KELT_FP.log");
    ASSERT_TRUE(Control().SetLogFile(path, false));
    Control().SetLogHostPort(true);
    ASSERT_TRUE(Control().OpenPort());
    Sim().InjectFault({TFaultKind::Nak, 1});
    EXPECT_FALSE(Control().CmdGetStatus());
    // The port is left open, so the tail ends with the read error and the end entry; here the
    // entries are checked in English.
    Control().SetLogHostPort(false);

    const auto lines = Lines(path);
    std::vector<std::string> contents;
    // The date line is included and gives an empty content, which does not matter because only the
    // last three entries are compared.
    for (const auto& line : lines)
        contents.push_back(Content(line));
    // At least four entries keep end() - 3 inside the vector and leave room for entries before the
    // tail.
    ASSERT_GE(contents.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(contents.end() - 3, contents.end()),
              (std::vector<std::string>{"[IN] NACK", "Read error", "End log"}));
}

TEST_F(TrafficLog, LogThatCannotBeOpenedKeepsTheSwitchOff)
{
    // The name is accepted even though its folder is missing. The failure shows only when the
    // switch is turned on, and the switch then stays off.
    ASSERT_TRUE(Control().SetLogFile(Dir().File("no/such/folder/KELT_FP.log"), false));
    Control().SetLogHostPort(true);
    EXPECT_FALSE(Control().LogHostPort());
    EXPECT_EQ(Control().LastError(), EFP_E_OpenFileError);
}

// Renaming the log closes it; logging resumes only after the switch goes off and on.
TEST_F(TrafficLog, NewFileNameClosesTheLog)
{
    const std::string first = Dir().File("first.log"), second = Dir().File("second.log");
    ASSERT_TRUE(Control().SetLogFile(first, false));
    Control().SetLogHostPort(true);
    // Naming a second file while logging closes the first, although the switch still reads as on.
    ASSERT_TRUE(Control().SetLogFile(second, true));
    EXPECT_TRUE(Control().LogHostPort());
    ASSERT_TRUE(Control().OpenPort());
    // Opening the port wrote nothing anywhere: the second file does not exist yet, and the first
    // already ends with its closing entry.
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(Content(Lines(first).back()), "End log");
    Control().SetLogHostPort(false);
    // Only turning the switch off and on again opens the second file.
    Control().SetLogHostPort(true);
    EXPECT_TRUE(std::filesystem::exists(second));
}

// A log that cannot be written is reported once; the link carries on.
TEST_F(TrafficLog, WriteFailureIsReportedOnceAndTheCommandGoesOn)
{
    // Writes to /dev/full fail for lack of space, while opening it succeeds, so every log write
    // fails.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::vector<std::string> reports;
    Control().OnLogWriteError = [&](TFPCustomControl&, const std::string& why) { reports.push_back(why); };
    ASSERT_TRUE(Control().SetLogFile("/dev/full", true));
    Control().SetLogHostPort(true);
    // Unlike the missing folder, opening succeeds, so the switch stays on.
    ASSERT_TRUE(Control().LogHostPort());
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_TRUE(Control().LogWriteFailed());
    // Many entries fail during one exchange, yet only one report arrives.
    EXPECT_EQ(reports, std::vector<std::string>{"Can't write file"});

    // Clearing the failure lets the next failed write be reported again, which gives exactly one
    // more report for the next command.
    Control().ClearLogWriteFailure();
    EXPECT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(reports.size(), 2u);
    Control().SetLogHostPort(false);
}

} // namespace
} // namespace kelt::testing
