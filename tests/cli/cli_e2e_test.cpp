// kelt-cli end to end: the program run as a script runs it, against the
// printer emulator over a pty.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "file_text.h"
#include "cli_process.h"
#include "taken_commands.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

// Each test gets its own emulator, started in SetUp, and its own temporary folder. Run prepends
// the emulator's pty at 9600 bit/s, so a test names only the subcommand and its arguments. dir_ is
// declared before sim_, so it is destroyed after it, and the folder outlives the emulator.
class CliAgainstSim : public ::testing::Test {
protected:
    // A fatal assertion in SetUp skips the test body, so no test runs against an emulator that
    // failed to start.
    void SetUp() override { ASSERT_TRUE(sim_.Start()); }

    // XDG_CONFIG_HOME puts the command line's stored settings (config/kelt/registry.ini, read by
    // the autodetect test) inside the test's folder. TMPDIR keeps its temporary files there too,
    // so no run touches the user's own files.
    std::map<std::string, std::string> Env() const
    {
        return {{"XDG_CONFIG_HOME", dir_.File("config")}, {"TMPDIR", dir_.Path()}};
    }
    // args is taken by value and the options go in front of it. For example, {"status"} becomes
    // {"--port", <pty>, "--baud", "9600", "status"}.
    std::vector<std::string> Args(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--port", sim_.SlavePath(), "--baud", "9600"});
        return args;
    }
    // Tests that need another port, or an environment of their own, call RunCli directly instead.
    TCliResult Run(std::vector<std::string> args) const { return RunCli(Args(std::move(args)), Env()); }

    TSimulator& Sim() { return sim_.Sim(); }

    TTempDir dir_;
    TSimHarness sim_;
};

TEST_F(CliAgainstSim, StatusShowsTheWordsDecoded)
{
    // The text output shows the word with its decoded meaning. The JSON output gives both words as
    // four hex digits; the fiscal word "C000" is the emulator's own, since only the printer word
    // is set here.
    Sim().SetPrinterStatus(0x2000);
    const TCliResult text = Run({"status"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Estado impresora:  2000  Tapa abierta"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Modo: Fiscalizado"), std::string::npos) << text.out;
    EXPECT_EQ(text.err, "");

    const TCliResult json = Run({"--json", "status"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    EXPECT_EQ(lines[0]["printer_status"], "2000");
    EXPECT_EQ(lines[0]["fiscal_status"], "C000");
    EXPECT_EQ(lines[0]["device"], sim_.SlavePath());
    std::vector<std::string> flags;
    // Each flag is an object with an "id"; the vector comparison below also fixes their order.
    for (const auto& flag : lines[0]["flags"])
        flags.push_back(flag["id"]);
    EXPECT_EQ(flags, (std::vector<std::string>{"cover_open", "mode_fiscal"}));
}

TEST_F(CliAgainstSim, ARefusalExitsOneWithItsReturnCodeAndText)
{
    // Both runs below expect the refusal, so the forced code has to stay in force past the first
    // command.
    Sim().ForceReturnCode(0x0304, kUntilCleared);
    const TCliResult text = Run({"send", "0A01", "0180"});
    // A refusal exits 1, and stderr names the command, the return code with its text, and the
    // device.
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.err.find("Abrir tique"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("0304 Falta de papel"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find(sim_.SlavePath()), std::string::npos) << text.err;

    // In JSON mode the refusal becomes a single stdout line, which repeats the exit code as a
    // field.
    const TCliResult json = Run({"--json", "send", "0A01", "0180"});
    EXPECT_EQ(json.exitCode, 1);
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    EXPECT_EQ(lines[0]["error"], "refused");
    EXPECT_EQ(lines[0]["return_code"], "0304");
    EXPECT_EQ(lines[0]["return_text"], "Falta de papel");
    EXPECT_EQ(lines[0]["exit_code"], 1);
}

TEST_F(CliAgainstSim, SendPrintsTheAnswerFields)
{
    // The code may be written with a 0x prefix and without an extension.
    const TCliResult json = Run({"--json", "send", "0x0502"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Obtener Fecha y Hora");
    EXPECT_EQ(lines[0]["return_code"], "0000");
    ASSERT_EQ(lines[0]["fields"].size(), 2u);
    // Only the length of the first answer field is checked, not its value, since it comes from the
    // emulator's clock.
    EXPECT_EQ(lines[0]["fields"][0].get<std::string>().size(), 6u);
}

TEST_F(CliAgainstSim, AMissingPortExitsTwoNamingItAndWhatToCheck)
{
    // A path inside the test's folder that is never created, so opening it fails for certain.
    const std::string missing = dir_.File("no-such-device");
    const TCliResult result = RunCli({"--port", missing, "status"}, Env());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(missing), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("revise"), std::string::npos) << result.err;

    // Com16 is resolved through KELT_DEVICE_COM16. The message names both the port and the device
    // it stands for, as "Com16 (<path>)".
    const TCliResult silent = RunCli({"--port", "Com16", "status"},
                                     {{"XDG_CONFIG_HOME", dir_.File("config")}, {"KELT_DEVICE_COM16", missing}});
    EXPECT_EQ(silent.exitCode, 2);
    EXPECT_NE(silent.err.find("Com16 (" + missing + ")"), std::string::npos) << silent.err;
}

// When says is null, the test checks only exit 64, a non-empty stderr and an untouched printer.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* says = nullptr;  // what it says, in Spanish
};

// Lets gtest print the case's name instead of its bytes in failure messages.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Inherits the running emulator, so each case can check that nothing reached it.
class CliBadUsage : public CliAgainstSim, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliBadUsage, ExitsWith64AndLeavesThePrinterAlone)
{
    const TCliResult result = Run(GetParam().args);
    EXPECT_EQ(result.exitCode, 64) << result.err;
    EXPECT_NE(result.err, "");
    if (GetParam().says) {
        EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
    }
    // An empty frame record shows that the usage error was caught before anything was written to
    // the line.
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

// Each says text is searched as a substring, so a long message is fixed only up to its first list
// of choices. TlsFileOnASerialPort passes an existing bitmap as the CA file, against the
// emulator's pty that Run prepends.
INSTANTIATE_TEST_SUITE_P(Usage, CliBadUsage, ::testing::Values(
    UsageCase{"NoSubcommand", {}, "kelt-cli: falta el subcomando; los subcomandos son status, send, sample,"},
    UsageCase{"NoSampleNamed", {"sample"}, "falta el subcomando de sample; los subcomandos de sample son ticket,"},
    UsageCase{"UnknownSubcommand", {"bogus"},
              "kelt-cli: subcomando desconocido «bogus»; los subcomandos son status, send, sample,"},
    UsageCase{"UnknownOptionBeforeTheSubcommand", {"--bogus"},
              "kelt-cli: opción desconocida «--bogus»; se aceptan las opciones --help, --help-all, --version, "
              "--port,"},
    UsageCase{"UnknownSample", {"sample", "foo"},
              "subcomando desconocido «foo» para sample; los subcomandos de sample son ticket, invoice,"},
    UsageCase{"TlsFileOnASerialPort", {"--tls-ca", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", "status"},
              "--tls-ca: sólo para puertos TLS (rfc2217+tls:// o tls://)"},
    UsageCase{"UnknownOption", {"status", "--bogus"}, "no se esperaba: --bogus"},
    UsageCase{"OptionWithoutItsValue", {"diag", "full", "--out"}, "a --out le falta su valor"},
    UsageCase{"HomologatedKindOutOfRange", {"sample", "dnfh", "12"}, "el valor 12 no está entre 1 y 11"},
    UsageCase{"ZClosingWithoutYes", {"sample", "z"}, "no se puede deshacer: no se envió nada; repita con --yes"},
    UsageCase{"UnknownSpeed", {"--baud", "14400", "status"}},
    UsageCase{"UnknownPort", {"--port", "Com99", "status"}},
    UsageCase{"UnknownProtocol", {"--protocol", "fast", "status"}},
    UsageCase{"CodeNotHex", {"send", "ZZ"}},
    UsageCase{"AuditWithoutRange", {"audit", "detailed", "--out", "a.csv"}},
    UsageCase{"AuditWithBothRanges", {"audit", "detailed", "--z", "1", "2", "--dates", "010124", "020124", "--out", "a.csv"}},
    UsageCase{"AuditBadDate", {"audit", "detailed", "--dates", "320124", "020124", "--out", "a.csv"}},
    UsageCase{"AuditBadFormat", {"audit", "detailed", "--z", "1", "2", "--out", "a.csv", "--format", "xml"}},
    UsageCase{"LineOutOfRange", {"lines", "set", "header.11=x"}},
    UsageCase{"LineWithoutGroup", {"lines", "set", "x"}},
    UsageCase{"LogoFileMissing", {"logo", "upload", "/no/such/logo.bmp"}},
    UsageCase{"LogoFileNoBitmap", {"logo", "upload", KELT_BMP_FIXTURES "/corrupt_not_bitmap.bmp"}},
    UsageCase{"LogoQualityOutOfRange", {"logo", "upload", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", "--quality", "6"}},
    UsageCase{"DecodeFileMissing", {"decode", "/no/such/KELT_FP.log"}},
    UsageCase{"NoSuchDate", {"datetime", "set", "31/02/2024", "10:00"}},
    UsageCase{"YearThePrinterCannotHold", {"datetime", "set", "2100-01-01", "10:00:00"}},
    UsageCase{"TimeUnreadable", {"datetime", "set", "2024-05-24", "25:00:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

// TLS files given for a port that is not a TLS one would be left unused, the
// link travelling in the clear: a usage error naming the port, whichever way
// it was named. A TLS port takes them.
struct TlsPortCase {
    // For most cases com16 is left empty. exitCode is 64 when the TLS options are refused as
    // usage, or 2 when they are accepted and the command fails later.
    const char* name;
    std::vector<std::string> args;
    std::string com16;         // KELT_DEVICE_COM16
    int exitCode;
    std::string says;
};

void PrintTo(const TlsPortCase& c, std::ostream* os) { *os << c.name; }

class CliTlsOptions : public CliAgainstSim, public ::testing::WithParamInterface<TlsPortCase> {};

// RunCli is called directly rather than Run, so each case's own --port is the only one given.
TEST_P(CliTlsOptions, NeedATlsPort)
{
    const TlsPortCase& c = GetParam();
    const std::string ca = dir_.File("ca.pem");
    // The temporary stream is flushed and closed at the end of the statement, so the file exists
    // before the CLI starts. It holds just a PEM begin line.
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(arg == "@ca" ? ca : arg);
    std::map<std::string, std::string> env = Env();
    // Set even when empty, so every case runs with the variable present.
    env["KELT_DEVICE_COM16"] = c.com16;
    const TCliResult result = RunCli(args, env);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Ports, CliTlsOptions, ::testing::Values(
    TlsPortCase{"PlainRfc2217", {"--port", "rfc2217://127.0.0.1:2001", "--tls-ca", "@ca", "status"}, "", 64,
                "--tls-ca: sólo para puertos TLS (rfc2217+tls:// o tls://), y «rfc2217://127.0.0.1:2001» es un "
                "puerto de red sin cifrar: la conexión no iría protegida"},
    TlsPortCase{"RawTcp", {"--port", "tcp://127.0.0.1:2001", "--tls-cert", "@ca", "--tls-key", "@ca", "status"},
                "", 64, "--tls-cert, --tls-key: sólo para puertos TLS"},
    TlsPortCase{"ComMappedToAPlainAddress", {"--port", "Com16", "--tls-ca", "@ca", "status"},
                "tcp://127.0.0.1:2001", 64, "Com16 (tcp://127.0.0.1:2001) es un puerto de red sin cifrar"},
    TlsPortCase{"ComOfASerialDevice", {"--port", "Com16", "--tls-ca", "@ca", "status"}, "/dev/ttyS15", 64,
                "Com16 (/dev/ttyS15) es un puerto serie"},
    TlsPortCase{"ComMappedToATlsAddress", {"--port", "Com16", "--tls-ca", "@ca", "status"},
                "tls://127.0.0.1:1", 2, "127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliAgainstSim, LogoUploadReachesThePrinterWithoutAProgressLineOffATerminal)
{
    // Run's output is captured, not a terminal, so an empty stderr shows that no progress line was
    // written.
    const TCliResult result = Run({"logo", "upload", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", "--quality", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The printer data is read through With's callback. The three values come back as a tuple for
    // the structured binding.
    const auto [loaded, width, height] = Sim().Printer().With(
        [](const TPrinterData& d) { return std::tuple{d.userLogo, d.logoWidth, d.logoHeight}; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(width, 576);
    EXPECT_EQ(height, 120);
    const auto codes = Codes(Sim());
    // The 576x120 fixture at quality 1 goes as twelve 0x0531 frames, and the last code sent is
    // 0x0532.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0531), 12);
    EXPECT_EQ(codes.back(), 0x0532);
}

TEST_F(CliAgainstSim, CtrlCCancelsTheUploadInThePrinter)
{
    // A work time for each 0x0531 keeps the upload in progress long enough for the signal to land
    // between pieces.
    Sim().SetCommandWorkTime(0x0531, TWorkTime{300, 100});
    TCliProcess upload(Args({"logo", "upload", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp"}), Env());
    ASSERT_TRUE(upload.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto pieces = [&] { const auto c = Codes(Sim()); return std::count(c.begin(), c.end(), 0x0531); };
    // Waits one frame at a time, each wait at most 500 ms, under a 30 s deadline. The ASSERT below
    // tells a timeout apart from success.
    while (pieces() < 2 && std::chrono::steady_clock::now() < deadline)
        Sim().Record().WaitForFrames(Sim().Record().Frames().size() + 1, std::chrono::milliseconds(500));
    ASSERT_GE(pieces(), 2);
    // The signal is sent only after two pieces, so it always lands in the middle of the upload.
    upload.Signal(SIGINT);
    const TCliResult result = upload.Finish();

    // 130 is the shell's code for a process ended by SIGINT (128 plus 2). After it the printer
    // must hold no user logo: its last code is 0x0533, and 0x0532 was never sent.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find("interrumpido"), std::string::npos) << result.err;
    const auto codes = Codes(Sim());
    EXPECT_EQ(codes.back(), 0x0533);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0532), 0);
    EXPECT_FALSE(Sim().Printer().With([](const TPrinterData& d) { return d.userLogo; }));
}

// A sample stopped half way leaves no ticket open in the printer.
TEST_F(CliAgainstSim, CtrlCDuringASampleCancelsItsDocument)
{
    // The same interruption, paced on the ticket's 0x0A02 item frames instead of logo pieces.
    Sim().SetCommandWorkTime(0x0A02, TWorkTime{300, 100});
    TCliProcess sample(Args({"sample", "ticket", "--complete"}), Env());
    ASSERT_TRUE(sample.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto items = [&] { const auto c = Codes(Sim()); return std::count(c.begin(), c.end(), 0x0A02); };
    while (items() < 2 && std::chrono::steady_clock::now() < deadline)
        Sim().Record().WaitForFrames(Sim().Record().Frames().size() + 1, std::chrono::milliseconds(500));
    ASSERT_GE(items(), 2);
    sample.Signal(SIGINT);
    const TCliResult result = sample.Finish();

    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find("se canceló en la impresora"), std::string::npos) << result.err;
    const auto codes = Codes(Sim());
    // The last frame is 0x0A07, the cancel that the left-open-document test below also looks for.
    // 0x0A06 never went out, and with fewer than the complete sample's five items, the sample was
    // cut short.
    EXPECT_EQ(codes.back(), 0x0A07);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0A06), 0);
    EXPECT_LT(std::count(codes.begin(), codes.end(), 0x0A02), 5);
    EXPECT_TRUE(Sim().Printer().With([](const TPrinterData& d) { return d.document.kind == TSimDocKind::None; }));
}

TEST_F(CliAgainstSim, DetailedAuditToAnIniFile)
{
    // Three Z closings, numbered 1 to 3, each with its own date and its total of sales, for the
    // audit to read back.
    Sim().Printer().With([](TPrinterData& d) {
        for (uint16_t n = 1; n <= 3; ++n) {
            TSimZClosing z;
            z.number = n;
            // For n = 2 this gives "020124", which the test looks for below. The pattern holds
            // only for single-digit n.
            z.date = "0" + std::to_string(n) + "0124";
            z.totalSales = 1000 * n;
            d.zClosings.push_back(z);
        }
    });
    const std::string file = dir_.File("auditoria.ini");
    // The --json output reports the format the file was written in; the file itself is checked
    // section by section.
    const TCliResult result = Run({"--json", "audit", "detailed", "--z", "1", "3", "--out", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string ini = ReadFileText(file);
    for (const char* section : {"[Encabezado]", "[CierreZ_0001]", "[CierreZ_0002]", "[CierreZ_0003]", "[Resumen]"})
        EXPECT_NE(ini.find(section), std::string::npos) << section << "\n" << ini;
    EXPECT_NE(ini.find("Fecha=020124"), std::string::npos) << ini;
    const auto lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["format"], "ini");
    const auto codes = Codes(Sim());
    // The audit ends with 0x0815 as the last frame sent.
    EXPECT_EQ(codes.back(), 0x0815);
}

TEST_F(CliAgainstSim, LinesSetThenGetGiveTheSameMarkupBack)
{
    // The lines use ^ markup, with "^^" as an escaped caret, accented letters, and the tenth line
    // of the shop group.
    const std::vector<std::string> lines = {"header.1=^eHola ^Emundo", "trailer.2=Adiós ^^ y ñandú",
                                            "shop.10=^wInicio de actividades 01/01/2020"};
    std::vector<std::string> set = {"lines", "set"};
    set.insert(set.end(), lines.begin(), lines.end());
    const TCliResult sent = Run(set);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;

    const TCliResult text = Run({"lines", "get"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // get prints each line as group.number=markup followed by a newline, the same form set takes.
    for (const std::string& line : lines)
        EXPECT_NE(text.out.find(line + "\n"), std::string::npos) << line << "\n" << text.out;

    // What get writes, set takes back.
    const std::string file = dir_.File("lineas.txt");
    // The output of get is saved unchanged and fed back to set --file, which has to accept it.
    std::ofstream(file) << text.out;
    EXPECT_EQ(Run({"lines", "set", "--file", file}).exitCode, 0);

    const TCliResult json = Run({"--json", "lines", "get", "trailer"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto rows = JsonLines(json.out);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1]["markup"], "Adiós ^^ y ñandú");
    EXPECT_EQ(rows[1]["number"], 2);
}

TEST_F(CliAgainstSim, ItsTrafficLogDecodesBack)
{
    const std::string log = dir_.File("KELT_FP.log");
    // --log writes the traffic of this one command to a file in the test's folder.
    ASSERT_EQ(Run({"--log", log, "send", "0A01", "0180"}).exitCode, 0);
    // decode is run without the port options Run would add; it reads only the file.
    const TCliResult decoded = RunCli({"--json", "decode", log}, Env());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    bool found = false;
    // value() with a default skips rows that have no "code" key, instead of throwing.
    for (const auto& row : JsonLines(decoded.out))
        if (row.value("code", "") == "0A01") {
            found = true;
            EXPECT_EQ(row["name"], "Abrir tique");
            EXPECT_EQ(row["extension"], "0180");
            EXPECT_EQ(row["return_code"], "0000");
        }
    EXPECT_TRUE(found) << decoded.out;
}

TEST_F(CliAgainstSim, ACompleteSampleTicketComesOutOnThePaper)
{
    const TCliResult result = Run({"--json", "sample", "ticket", "--complete"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["document"], "ticket");
    EXPECT_EQ(lines[0]["variant"], "complete");

    // The complete sample prints a single document, which must carry each of these descriptions.
    const auto printed = Sim().Printer().With([](const TPrinterData& d) { return d.printed; });
    ASSERT_EQ(printed.size(), 1u);
    const std::string& ticket = printed[0];
    for (const char* text : {"descripcion extra #4", "descripcion recargo", "descripcion descuento", "descripcion pago"})
        EXPECT_NE(ticket.find(text), std::string::npos) << text << "\n" << ticket;
    const auto codes = Codes(Sim());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0A02), 5);
    EXPECT_EQ(codes.back(), 0x0A06);
}

TEST_F(CliAgainstSim, ADocumentLeftOpenIsCancelledBeforeTheSample)
{
    // The 0A01/0180 frame is sent on its own, with nothing to close it afterwards.
    ASSERT_EQ(Run({"send", "0A01", "0180"}).exitCode, 0);  // a ticket left open

    const TCliResult next = Run({"sample", "nonfiscal"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    const auto codes = Codes(Sim());
    // The sample first cancels the open ticket, then runs to its own last frame, 0x0E06.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x0A07), codes.end());  // the ticket cancelled
    EXPECT_EQ(codes.back(), 0x0E06);
}

TEST_F(CliAgainstSim, TheZClosingIsSentOnlyWithYes)
{
    // Counts the printer's Z closings, so the test checks for exactly one more and not a fixed
    // total.
    auto closings = [this] { return Sim().Printer().With([](const TPrinterData& d) { return d.zClosings.size(); }); };
    const size_t before = closings();
    const TCliResult refused = Run({"--json", "sample", "z"});
    EXPECT_EQ(refused.exitCode, 64);
    const auto lines = JsonLines(refused.out);
    ASSERT_EQ(lines.size(), 1u) << refused.out;
    EXPECT_EQ(lines[0]["error"], "usage");
    EXPECT_NE(lines[0]["message"].get<std::string>().find("jornada fiscal"), std::string::npos);
    // Without --yes the refusal is a usage error given before any frame is written.
    EXPECT_TRUE(Sim().Record().Frames().empty());

    const TCliResult closed = Run({"sample", "z", "--yes"});
    ASSERT_EQ(closed.exitCode, 0) << closed.err;
    // The whole frame record is these two codes, because the refused run above sent nothing.
    EXPECT_EQ(Codes(Sim()), (std::vector<uint16_t>{0x0001, 0x0801}));
    EXPECT_EQ(closings(), before + 1);
}

TEST_F(CliAgainstSim, DiagFullWritesItsXmlInTheFolder)
{
    const std::string folder = dir_.File("diag");
    // --no-print keeps the printer out of it; only the XML file, inside the given folder, is
    // checked.
    const TCliResult result = Run({"--json", "diag", "full", "--out", folder, "--no-print"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    const std::string file = lines[0]["file"];
    EXPECT_EQ(file.rfind(folder + "/", 0), 0u) << file;
    const std::string xml = ReadFileText(file);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>", 0), 0u) << xml.substr(0, 80);
    EXPECT_GT(xml.size(), 200u);
}

TEST_F(CliAgainstSim, SummaryAuditIsPrinted)
{
    Sim().Printer().With([](TPrinterData& d) {
        TSimZClosing z;
        z.number = 1;
        z.date = "010124";
        d.zClosings.push_back(z);
    });
    const TCliResult result = Run({"audit", "summary", "--z", "1", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The summary audit ends with 0x0811, and the emulator records printed output for it.
    EXPECT_EQ(Codes(Sim()).back(), 0x0811);
    EXPECT_FALSE(Sim().Printer().With([](const TPrinterData& d) { return d.printed; }).empty());
}

TEST_F(CliAgainstSim, DateTimeSetThenGet)
{
    const TCliResult set = Run({"datetime", "set", "2024-05-24", "10:30:00"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // The date is given in ISO form and echoed back as day/month/year.
    EXPECT_EQ(set.out, "24/05/2024 10:30:00\n");
    const TCliResult get = Run({"--json", "datetime", "get"});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    const auto lines = JsonLines(get.out);
    ASSERT_EQ(lines.size(), 1u);
    // Only up to the tens of minutes is compared, so a printer clock that has run on for a few
    // minutes between the two calls still passes.
    EXPECT_EQ(lines[0]["datetime"].get<std::string>().substr(0, 15), "2024-05-24T10:3") << get.out;
}

// The printer listens at 19200 bit/s on the second serial port only; every
// other port names a device that is not there.
TEST_F(CliAgainstSim, AutodetectFindsThePrinterAndSavesWhereOnlyWhenAsked)
{
    // Every device name except Com2's points to a path that does not exist. Only Com2 reaches the
    // emulator, now at 19200 bit/s.
    ASSERT_TRUE(Sim().SetBaud(19200));
    auto env = Env();
    env["KELT_DEVICE_USB"] = dir_.File("no-usb");
    env["KELT_DEVICE_COM1"] = dir_.File("no-com1");
    env["KELT_DEVICE_COM2"] = sim_.SlavePath();
    for (int n = 3; n <= 16; ++n)
        env["KELT_DEVICE_COM" + std::to_string(n)] = dir_.File("no-com" + std::to_string(n));

    const TCliResult found = RunCli({"--json", "autodetect"}, env);
    ASSERT_EQ(found.exitCode, 0) << found.err;
    const auto lines = JsonLines(found.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["port"], "Com2");
    EXPECT_EQ(lines[0]["baud"], 19200);
    // The port is reported by its name; the device field comes out empty in this case.
    EXPECT_EQ(lines[0]["device"], "");
    // The current pair, then only Com2's speeds: ports without a device are not opened.
    EXPECT_EQ(lines[0]["attempts"], 6) << found.out;
    // Without --save, the run writes no settings file.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("config/kelt/registry.ini")));

    ASSERT_EQ(RunCli({"autodetect", "--save"}, env).exitCode, 0);
    const std::string stored = ReadFileText(dir_.File("config/kelt/registry.ini"));
    // The file is checked for these two exact entries.
    EXPECT_NE(stored.find("Com=1"), std::string::npos) << stored;
    EXPECT_NE(stored.find("BaudRate=4"), std::string::npos) << stored;

    // The stored settings are now the command line's defaults.
    env.erase("KELT_DEVICE_COM1");
    const TCliResult status = RunCli({"status"}, env);
    EXPECT_EQ(status.exitCode, 0) << status.err;
    // With no --port or --baud, status uses the saved settings and shows the port's name, its
    // device and its speed.
    EXPECT_NE(status.out.find("Com2 (" + sim_.SlavePath() + "), 19200 bit/s"), std::string::npos) << status.out;
}

} // namespace
} // namespace kelt::testing
