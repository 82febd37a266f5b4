// kelt-cli's outcome as a script reads it: the exit code and the error text
// for each way a run can end, the JSON result of work done, and what its
// arguments reach the printer as.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "taken_commands.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"
#include "z_closings.h"

namespace kelt::testing {
namespace {

// Each test gets its own temp dir and a started emulator harness; the CLI runs as a child process
// against the harness's slave device path, not through a library call.
class CliOutcome : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test here, so no case runs against an emulator that never
        // started.
        ASSERT_TRUE(sim_.Start());
        // Closings 1 to 8 for the audits.
        Sim().Printer().With([](TPrinterData& d) {
            d.zClosings = DailyZClosings(8, "0324");
        });
    }

    std::map<std::string, std::string> Env() const
    {
        // Points the CLI's config lookup and temporary files into this test's own dir, so no run
        // reads or leaves anything in the user's home or the shared temp dir.
        return {{"XDG_CONFIG_HOME", dir_.File("config")}, {"TMPDIR", dir_.Path()}};
    }
    std::vector<std::string> OnThePrinter(std::vector<std::string> args) const
    {
        // Prepends link settings ahead of the subcommand: {"status"} becomes {"--port", <slave
        // path>, "--baud", "9600", "status"}, so every run through Run talks to the emulator.
        args.insert(args.begin(), {"--port", sim_.SlavePath(), "--baud", "9600"});
        return args;
    }
    // Blocks until the CLI exits or RunCli's default 60-second bound kills it.
    TCliResult Run(std::vector<std::string> args) const { return RunCli(OnThePrinter(std::move(args)), Env()); }

    // Waits, bounded, until the emulator has taken this many of the command.
    bool WaitForCommands(uint16_t code, size_t count)
    {
        // Returns false if the emulator has not taken count commands of this code within 30
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (CommandsTaken(Sim(), code) < count) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            // Blocks up to 200 ms for one more frame than are recorded now, instead of spinning;
            // either way the loop then counts the taken commands again.
            Sim().Record().WaitForFrames(Sim().Record().Frames().size() + 1, std::chrono::milliseconds(200));
        }
        return true;
    }

    TSimulator& Sim() { return sim_.Sim(); }

    // Declared before sim_, so the dir is made before the harness starts and is destroyed after
    // it.
    TTempDir dir_;
    TSimHarness sim_;
};

// What happens while the program runs: nothing, a refusal of the next
// command once the emulator has taken `count` of `code`, or Ctrl+C then.
enum class TMidRun { Nothing, Refuse, Interrupt };

// One row for each way a run ends, with the text its stderr must and must not contain.
struct ExitCase {
    const char* name;
    // "@missing" stands for a device path that does not exist, "@printer" for the emulator's.
    std::vector<std::string> args;
    bool onThePrinter;               // the fixture's --port and --baud go first
    // Only for Refuse and Interrupt; the event fires once the emulator has taken `count` commands
    // of `code`, and rows with Nothing leave both at zero.
    TMidRun midRun;
    uint16_t code;
    size_t count;
    // Rows use 1 for a refusal, 2 for an unreachable printer, 64 for bad usage and 130 for Ctrl+C.
    int exitCode;
    std::vector<std::string> said;     // each on stderr
    std::vector<std::string> notSaid;  // none on stderr
};

// Without this gtest would dump the struct's bytes in failure messages; the case name is shown
// instead.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class CliExit : public CliOutcome, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CliExit, EndsWithItsCodeAndSaysWhy)
{
    const ExitCase& c = GetParam();
    // A path inside the test's own dir that nothing ever creates, so it is surely missing.
    const std::string missing = dir_.File("no-such-device");
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "@missing" ? missing : arg == "@printer" ? sim_.SlavePath() : arg);
    // Rows that pass their own --port, such as the missing device, must not get the fixture's port
    // as well.
    if (c.onThePrinter)
        args = OnThePrinter(args);
    // The command waited for takes a while, so the refusal or Ctrl+C lands mid-run.
    if (c.midRun != TMidRun::Nothing)
        Sim().SetCommandWorkTime(c.code, TWorkTime{300, 100});

    // Unlike Run, this returns while the child still runs, so the test can refuse a command or
    // send a signal mid-run.
    TCliProcess program(args, Env());
    ASSERT_TRUE(program.Started());
    if (c.midRun != TMidRun::Nothing) {
        // If the awaited command never arrives the test stops here; the destructor then kills the
        // child.
        ASSERT_TRUE(WaitForCommands(c.code, c.count));
        if (c.midRun == TMidRun::Refuse)
            Sim().ForceReturnCode(0x0304, 1);
        else
            program.Signal(SIGINT);
    }
    // Reads both streams to end of file and reaps the child; exitCode stays -1 if the child was
    // killed or ended by a signal.
    const TCliResult result = program.Finish();

    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Taken by value so "@missing" can be swapped for the real path before the search.
    for (std::string text : c.said) {
        if (text == "@missing")
            text = missing;
        EXPECT_NE(result.err.find(text), std::string::npos) << "missing \"" << text << "\" in\n" << result.err;
    }
    // Guards against a vague message, such as a printer refusal reported as a connection problem.
    for (const std::string& text : c.notSaid)
        EXPECT_EQ(result.err.find(text), std::string::npos) << "\"" << text << "\" in\n" << result.err;
}

const char* const kLogo = KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp";

// RefusalMidUpload waits for the second 0x0531, so the refusal lands after the upload has begun;
// MissingDeviceGivenByPath checks that the error names the given path and no default port;
// WrongSpeed runs at 19200 while the fixture's runs use 9600; the trailing lambda names each
// instance by its row, so names must be unique gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Ends, CliExit, ::testing::Values(
    ExitCase{"RefusalMidUpload", {"logo", "upload", kLogo}, true, TMidRun::Refuse, 0x0531, 2,
             1, {"0304 Falta de papel", "la impresora rechazó"}, {"Error de proceso", "revise la conexión"}},
    ExitCase{"RefusalMidAudit", {"audit", "detailed", "--z", "1", "8"}, true, TMidRun::Refuse, 0x0814, 1,
             1, {"0304 Falta de papel", "la impresora rechazó"}, {"Error de proceso", "revise la conexión"}},
    ExitCase{"RefusalMidAuditToAFile", {"audit", "detailed", "--z", "1", "8", "--out", "@missing"}, true,
             TMidRun::Refuse, 0x0814, 1, 1, {"0304 Falta de papel"}, {"Error de proceso"}},
    ExitCase{"MissingDeviceGivenByPath", {"--port", "@missing", "status"}, false, TMidRun::Nothing, 0, 0,
             2, {"@missing", "no existe", "revise"}, {"/dev/ttyS0", "COM 1"}},
    ExitCase{"WrongSpeed", {"--port", "@printer", "--baud", "19200", "status"}, false, TMidRun::Nothing, 0, 0,
             2, {"no responde", "19200 bit/s"}, {}},
    ExitCase{"BadUsage", {"status", "--bogus"}, true, TMidRun::Nothing, 0, 0, 64, {"--bogus"}, {}},
    ExitCase{"Interrupted", {"sample", "ticket", "--complete"}, true, TMidRun::Interrupt, 0x0A02, 2,
             130, {"interrumpido", "se canceló en la impresora"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal lands mid-run and then at once; in both runs the --out file must not exist after exit
// code 1.
TEST_F(CliOutcome, AFailedAuditLeavesNoFileBehind)
{
    const std::string file = dir_.File("auditoria.csv");
    // Slows the awaited command so the forced refusal arrives while the audit is still in
    // progress.
    Sim().SetCommandWorkTime(0x0814, TWorkTime{300, 100});
    TCliProcess program(OnThePrinter({"audit", "detailed", "--z", "1", "8", "--out", file}), Env());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForCommands(0x0814, 1));
    Sim().ForceReturnCode(0x0304, 1);
    EXPECT_EQ(program.Finish().exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Refused at once: the file the component made for it goes too.
    Sim().ForceReturnCode(0x0304, 2);
    EXPECT_EQ(Run({"audit", "detailed", "--z", "1", "8", "--out", file}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CliOutcome, AFailedAuditKeepsAFileThatWasThere)
{
    const std::string file = dir_.File("auditoria.csv");
    // The temporary stream writes and closes at the end of this statement, so the file exists
    // before the CLI runs.
    std::ofstream(file) << "mine\n";
    Sim().ForceReturnCode(0x0304, 2);
    EXPECT_EQ(Run({"audit", "detailed", "--z", "1", "8", "--out", file}).exitCode, 1);
    // The refused audit must not delete output the user already had at that path.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(CliOutcome, JsonResultsCarryTheOutcomeTheAnswerAndTheDocumentNumber)
{
    const TCliResult result = Run({"--json", "sample", "ticket"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = JsonLines(result.out);
    // Exactly one JSON line, the final result, is expected on stdout.
    ASSERT_EQ(lines.size(), 1u) << result.out;
    const nlohmann::json& done = lines[0];
    EXPECT_EQ(done["ok"], true);
    EXPECT_EQ(done["variant"], "simple");
    // A simple ticket leaves the key out altogether rather than writing false.
    EXPECT_FALSE(done.contains("complete"));
    EXPECT_EQ(done["return_code"], "0000");
    EXPECT_EQ(done["return_text"], "Resultado exitoso");
    EXPECT_EQ(done["printer_status"], "0000");
    // Only the width of the fiscal status is checked, not its value.
    EXPECT_EQ(done["fiscal_status"].get<std::string>().size(), 4u);
    // The expected number is read from the emulator's own last document and compared as a decimal
    // string.
    const uint32_t number = Sim().Printer().With([](const TPrinterData& d) { return d.lastDocument.number; });
    EXPECT_EQ(done["document_number"], std::to_string(number)) << result.out;

    // A refused command still gives one JSON line, now with ok false and the refusal's code and
    // text.
    Sim().ForceReturnCode(0x0304, 1);
    const TCliResult refused = Run({"--json", "send", "0A01", "0180"});
    const auto failed = JsonLines(refused.out);
    ASSERT_EQ(failed.size(), 1u) << refused.out;
    EXPECT_EQ(failed[0]["ok"], false);
    EXPECT_EQ(failed[0]["return_code"], "0304");
    EXPECT_EQ(failed[0]["return_text"], "Falta de papel");
    EXPECT_EQ(failed[0]["printer_status"], "0000");
}

// x'..' inside a field of send is raw bytes; the rest is text in the
// printer's letters.
struct SendFieldCase {
    const char* name;
    const char* typed;
    // A std::string so a row can hold bytes given with an explicit length.
    std::string received;
};

void PrintTo(const SendFieldCase& c, std::ostream* os) { *os << c.name; }

class CliSendField : public CliOutcome, public ::testing::WithParamInterface<SendFieldCase> {};

TEST_P(CliSendField, ReachesThePrinterAsTheManualSays)
{
    const SendFieldCase& c = GetParam();
    // The typed text is the last argument and must arrive as the second of the command's two data
    // fields.
    const TCliResult result = Run({"send", "0508", "0000", "1", c.typed});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto command = LastCommand(Sim(), 0x0508);
    ASSERT_TRUE(command);
    ASSERT_EQ(command->data.size(), 2u);
    EXPECT_EQ(command->data[1], c.received);
}

// An odd digit count gets a leading zero: "941" reads as "0941", the bytes 0x09 and 0x41; an x
// with no quote after it stays plain text; a typed ñ must arrive as the single byte 0xA4.
INSTANTIATE_TEST_SUITE_P(Fields, CliSendField, ::testing::Values(
    SendFieldCase{"PlainText", "Hola", "Hola"},
    SendFieldCase{"ALiteralIsBytes", "x'486F6C61'", "Hola"},
    SendFieldCase{"ALiteralInsideText", "Hola x'21'", "Hola !"},
    SendFieldCase{"TextGoesOnRightAfterALiteral", "x'48'ola", "Hola"},
    SendFieldCase{"LiteralsSideBySideAndBetweenWords", "x'48'x'6F' la x'21'!", "Ho la !!"},
    SendFieldCase{"OddDigitsReadWithALeadingZero", "x'941'", std::string("\x09\x41", 2)},
    SendFieldCase{"AnXThatOpensNothing", "xilofono", "xilofono"},
    SendFieldCase{"AccentsInThePrintersLetters", "ñ", "\xA4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliOutcome, ABrokenLiteralInSendIsBadUsageAndSendsNothing)
{
    // One literal lacks its closing quote, the other has a digit that is not hex; both must be
    // rejected as usage errors.
    for (const char* typed : {"x'4", "x'4G'"}) {
        const TCliResult result = Run({"send", "0508", "0000", "1", typed});
        EXPECT_EQ(result.exitCode, 64) << typed << ": " << result.err;
        EXPECT_NE(result.err.find("literal hexadecimal"), std::string::npos) << result.err;
    }
    // No frame at all reached the emulator, so the field is rejected before anything is sent.
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

// Every way of writing a date reaches the printer as ddmmyy, the year's last
// two digits included.
struct AuditDateCase {
    const char* name;
    const char* from;
    const char* to;
};

void PrintTo(const AuditDateCase& c, std::ostream* os) { *os << c.name; }

class CliAuditDates : public CliOutcome, public ::testing::WithParamInterface<AuditDateCase> {};

TEST_P(CliAuditDates, ReachThePrinterAsDayMonthYear)
{
    const TCliResult result = Run({"audit", "summary", "--dates", GetParam().from, GetParam().to});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto command = LastCommand(Sim(), 0x0810);
    ASSERT_TRUE(command);
    // Every form of the two days must arrive as the same two six-digit fields.
    EXPECT_EQ(command->data, (TFieldList{"020324", "050324"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, CliAuditDates, ::testing::Values(
    AuditDateCase{"Printers", "020324", "050324"},
    AuditDateCase{"DayMonthYear", "02/03/2024", "05/03/2024"},
    AuditDateCase{"Iso", "2024-03-02", "2024-03-05"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt::testing
