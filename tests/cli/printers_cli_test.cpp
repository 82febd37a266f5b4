// kelt-cli printers: the bench's list kept by the command line, the table of
// many printers, the same work on many with its report and exit code, and
// Ctrl+C stopping them all; against paced emulators over ptys.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "file_text.h"
#include "sim/sim_fault.h"
#include "sim/start_state.h"
#include "sim_harness.h"
#include "taken_commands.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;

// No emulator is started in SetUp; each AddPrinter starts one and adds it to the list through the
// CLI itself.
class PrintersCli : public ::testing::Test {
protected:
    std::map<std::string, std::string> Env() const
    {
        return {{"XDG_CONFIG_HOME", dir_.File("config")}, {"TMPDIR", dir_.Path()}};
    }
    // Every run shares the same configuration directory, so the list persists from one run to the
    // next within a test.
    TCliResult Run(const std::vector<std::string>& args) const { return RunCli(args, Env()); }

    // A paced emulator at 115200 bit/s, in the list under name.
    TSimulator& AddPrinter(const std::string& name, TSimOptions options = AtLineSpeed(115200),
                           const std::string& listedBaud = "115200")
    {
        // The harnesses are held by unique_ptr, so the TSimulator references handed out stay valid
        // when the vector grows and moves its pointers.
        sims_.push_back(std::make_unique<TSimHarness>(options));
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros work only in functions
        // that return void.
        EXPECT_TRUE(sims_.back()->Start());
        // listedBaud is what the list records, which can differ from the emulator's real speed.
        const TCliResult added =
            Run({"--baud", listedBaud, "printers", "add", name, sims_.back()->SlavePath()});
        EXPECT_EQ(added.exitCode, 0) << added.err;
        return sims_.back()->Sim();
    }

    TTempDir dir_;
    std::vector<std::unique_ptr<TSimHarness>> sims_;
};

TEST_F(PrintersCli, TheListIsKeptAddedToAndTakenFrom)
{
    // Added with no --baud, this entry is later listed at 9600.
    EXPECT_EQ(Run({"printers", "add", "Caja 1", "/dev/ttyUSB0"}).exitCode, 0);
    EXPECT_EQ(Run({"--baud", "19200", "--protocol", "compatible", "--tls-ca", "/x/ca.pem", "printers", "add",
                   "Sucursal", "rfc2217+tls://caja.local:3001"})
                  .exitCode,
              0);
    // "caja 1" clashes with "Caja 1", so names are compared without regard to case; the error
    // quotes the stored spelling and exits with 64.
    const TCliResult twice = Run({"printers", "add", "caja 1", "/dev/ttyUSB1"});
    EXPECT_EQ(twice.exitCode, 64);
    EXPECT_NE(twice.err.find("ya hay una impresora llamada «Caja 1»"), std::string::npos) << twice.err;
    // TLS options on a local device path are refused with 64.
    const TCliResult tlsOnDevice = Run({"--tls-ca", "/x/ca.pem", "printers", "add", "Caja 2", "/dev/ttyUSB1"});
    EXPECT_EQ(tlsOnDevice.exitCode, 64);
    EXPECT_NE(tlsOnDevice.err.find("sólo sirven para un puerto tls://"), std::string::npos) << tlsOnDevice.err;

    const TCliResult list = Run({"--json", "printers", "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The JSON output has one object per line, in the order the printers were added.
    const auto lines = JsonLines(list.out);
    ASSERT_EQ(lines.size(), 2u) << list.out;
    EXPECT_EQ(lines[0]["name"], "Caja 1");
    EXPECT_EQ(lines[0]["baud"], 9600);
    EXPECT_EQ(lines[1]["port"], "rfc2217+tls://caja.local:3001");
    EXPECT_EQ(lines[1]["baud"], 19200);
    EXPECT_EQ(lines[1]["protocol"], "compatible");
    EXPECT_EQ(lines[1]["tls_ca"], "/x/ca.pem");

    // Removing with another case, "CAJA 1", still finds the entry.
    EXPECT_EQ(Run({"printers", "remove", "CAJA 1"}).exitCode, 0);
    EXPECT_EQ(Run({"printers", "list"}).out, "Sucursal  rfc2217+tls://caja.local:3001  19200 bit/s  protocolo compatible\n");
    // Removing a name not in the list exits with 64.
    EXPECT_EQ(Run({"printers", "remove", "Caja 9"}).exitCode, 64);
}

TEST_F(PrintersCli, TheTableShowsEachPrinterInTheMonitorsWords)
{
    AddPrinter("Caja 1");
    // The second emulator starts with its cover open and its fiscal memory almost full.
    TSimOptions open = AtLineSpeed(115200);
    TSimStartDocument none = TSimStartDocument::None;
    std::string error;
    ASSERT_TRUE(ApplyStartStateOption("--cover", "open", open, none, error));
    ASSERT_TRUE(ApplyStartStateOption("--memory", "almost-full", open, none, error));
    AddPrinter("Caja 2", open);

    const TCliResult text = Run({"printers"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    std::istringstream rows(text.out);
    std::string header, first, second;
    std::getline(rows, header);
    std::getline(rows, first);
    std::getline(rows, second);
    // rfind(prefix, 0) == 0 checks that the line starts with the prefix.
    EXPECT_EQ(header.rfind("Impresora  Puerto", 0), 0u) << text.out;
    EXPECT_NE(header.find("Memoria fiscal"), std::string::npos) << header;
    EXPECT_EQ(first.rfind("Caja 1", 0), 0u) << text.out;
    EXPECT_NE(first.find("Normal"), std::string::npos) << first;
    EXPECT_NE(second.find("Casi llena"), std::string::npos) << second;
    EXPECT_NE(second.find("Tapa abierta"), std::string::npos) << second;

    const TCliResult json = Run({"--json", "printers", "status", "Caja 2"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    EXPECT_EQ(lines[0]["name"], "Caja 2");
    EXPECT_EQ(lines[0]["cover"], "Tapa abierta");
    EXPECT_EQ(lines[0]["marks"]["cover"], "caution");
    EXPECT_EQ(lines[0]["marks"]["fiscal_memory"], "caution");
    EXPECT_EQ(lines[0]["printer_status"], "2000");
    EXPECT_EQ(lines[0]["fiscal_status"], "C400");
    EXPECT_EQ(lines[0]["ok"], true);
    // The printer's clock must be within 2 s of the PC's, in either direction.
    EXPECT_LE(std::abs(lines[0]["clock_offset_s"].get<int>()), 2);
}

TEST_F(PrintersCli, RunGivesAReportAndExitsOneWhenAPrinterRefused)
{
    TSimulator& first = AddPrinter("Caja 1");
    AddPrinter("Caja 2");
    TSimulator& refusing = AddPrinter("Rechaza");
    // The code stays forced until cleared, so every command this printer receives is answered with
    // 0101.
    refusing.ForceReturnCode(0x0101, kUntilCleared);
    // The lines file sets header 1, with "^e", and trailer 2, and has a comment line that must be
    // ignored.
    WriteFileText(dir_.File("lineas.txt"), "header.1=^eCASA CENTRAL\n# un comentario\ntrailer.2=Gracias\n");

    const TCliResult run = Run({"printers", "run", "clock,lines", "--lines-file", dir_.File("lineas.txt"), "--jobs",
                                "2", "--report-dir", dir_.File("informes")});
    // The exit code is 1 when a printer refused but no line failed.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.out.find("Caja 1: Encabezados, colas y líneas de establecimiento: correcto — 30 líneas enviadas"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Rechaza: Fecha y hora de la PC: rechazado — la impresora rechazó «Config. Fecha y Hora»: "
                           "0101 Comando inválido para el estado actual"),
              std::string::npos) << run.out;
    first.Printer().With([](TPrinterData& d) {
        // "^e" arrives as the bytes 0x1B 0x01, and the 1-based header.1 lands at index 0.
        EXPECT_EQ(d.header[0], "\x1b\x01" "CASA CENTRAL");
        EXPECT_EQ(d.trailer[1], "Gracias");
        EXPECT_EQ(d.shopInfo[0], "");
    });

    // The report's path is printed; both files are there, saying what the lines said.
    const size_t at = run.out.find("Informe: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The 9 characters of "Informe: " are skipped, and the path runs to the end of that line.
    const std::string csvPath = run.out.substr(at + 9, run.out.find('\n', at) - at - 9);
    EXPECT_EQ(csvPath.rfind(dir_.File("informes/lote-"), 0), 0u) << csvPath;
    const std::string csv = ReadFileText(csvPath);
    // There are seven lines, one more than the six results: 3 printers × 2 tasks.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7) << csv;
    // The JSON report shares the CSV's path, with ".csv" (4 characters) replaced by ".json".
    const auto report = nlohmann::json::parse(ReadFileText(csvPath.substr(0, csvPath.size() - 4) + ".json"));
    EXPECT_EQ(report["exit_code"], 1);
    EXPECT_EQ(report["results"].size(), 6u);

    // --report names the CSV directly, and the JSON report is written beside it.
    const TCliResult json = Run({"--json", "printers", "run", "x", "Caja 2", "--report", dir_.File("x-report.csv")});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const auto lines = JsonLines(json.out);
    ASSERT_EQ(lines.size(), 2u) << json.out;
    EXPECT_EQ(lines[0]["printer"], "Caja 2");
    EXPECT_EQ(lines[0]["outcome"], "ok");
    EXPECT_EQ(lines[0]["documents"], nlohmann::json({"1"}));
    // The last JSON line gives the report's path rather than a result.
    EXPECT_EQ(lines[1]["report_csv"], dir_.File("x-report.csv"));
    EXPECT_TRUE(std::filesystem::exists(dir_.File("x-report.json")));
}

TEST_F(PrintersCli, RunExitsTwoWhenALineFailedAndNeverDoesAZClosing)
{
    AddPrinter("Caja 1");
    // This emulator runs at 9600 while the list says 115200, so it never answers.
    AddPrinter("Callada", AtLineSpeed(9600));
    const TCliResult run = Run({"printers", "run", "clock,x", "--report-dir", dir_.Path()});
    // The exit code is 2 when a line failed, even though Caja 1 succeeded.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.out.find("Callada: Fecha y hora de la PC: falló — Time Out de lectura"), std::string::npos)
        << run.out;
    // After the clock failed on this printer, its X report was not attempted.
    EXPECT_NE(run.out.find("Callada: Informe X: no se hizo"), std::string::npos) << run.out;

    // Both a Z closing and fiscalization are refused for batch runs with 64.
    for (const char* z : {"z", "clock,fiscalize"}) {
        const TCliResult refused = Run({"printers", "run", z});
        EXPECT_EQ(refused.exitCode, 64) << z;
        EXPECT_NE(refused.err.find("no se hace en lote"), std::string::npos) << refused.err;
    }
    // The lines task without --lines-file is refused with 64.
    const TCliResult noLines = Run({"printers", "run", "lines"});
    EXPECT_EQ(noLines.exitCode, 64);
    EXPECT_NE(noLines.err.find("--lines-file"), std::string::npos) << noLines.err;
}

TEST_F(PrintersCli, SpeedFindsItAndKeepsItInTheList)
{
    // The list says 9600 while the emulator runs at 115200.
    AddPrinter("Otra velocidad", AtLineSpeed(115200), "9600");
    const TCliResult speed = Run({"printers", "speed"});
    EXPECT_EQ(speed.exitCode, 0) << speed.err;
    EXPECT_EQ(speed.out, "Otra velocidad: responde a 115200 bit/s (guardada en la lista)\n");
    EXPECT_NE(Run({"printers", "list"}).out.find("115200 bit/s"), std::string::npos);
}

TEST_F(PrintersCli, CtrlCStopsEveryPrinterAndCancelsTheTicketsLeftOpen)
{
    std::vector<TSimulator*> sims;
    for (const char* name : {"Caja 1", "Caja 2"}) {
        sims.push_back(&AddPrinter(name));
        // Command 0x0A02 is slowed down, so each ticket stays open long enough for the interrupt
        // to catch it.
        sims.back()->SetCommandWorkTime(0x0A02, TWorkTime{1500, 200, TKeepAlive::Dc2});
    }
    TCliProcess cli({"printers", "run", "ticket", "--report-dir", dir_.Path()}, Env());
    ASSERT_TRUE(cli.Started());
    // The test waits up to 500 × 10 ms = 5 s for each emulator to have a ticket open.
    for (TSimulator* sim : sims)
        for (int wait = 0; wait < 500 && sim->Printer().Document() != TSimDocKind::Ticket; ++wait)
            std::this_thread::sleep_for(10ms);
    // SIGINT is the signal Ctrl+C sends.
    cli.Signal(SIGINT);
    const TCliResult result = cli.Finish(30);
    // The exit code must be 130, the shell convention of 128 + 2 for SIGINT.
    EXPECT_EQ(result.exitCode, 130) << result.out << result.err;
    for (TSimulator* sim : sims) {
        // No document may be left open on either printer, and each last printout must carry
        // CANCELADO.
        EXPECT_EQ(sim->Printer().Document(), TSimDocKind::None);
        EXPECT_NE(sim->Printer().LastPrinted().find("CANCELADO"), std::string::npos);
    }
    EXPECT_NE(result.out.find("cancelado; se canceló lo que quedó abierto en la impresora"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Informe: "), std::string::npos) << result.out;
}

TEST_F(PrintersCli, DiscoverSaysWhyTheNetworkWasNotSearched)
{
    std::map<std::string, std::string> env = Env();
    // The D-Bus system bus is pointed at a socket that does not exist, so avahi-daemon cannot be
    // reached.
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + dir_.File("no-bus");
    const TCliResult discover = RunCli({"printers", "discover", "--wait", "500"}, env);
    EXPECT_EQ(discover.exitCode, 0) << discover.err;
    EXPECT_NE(discover.err.find("no se buscó en la red: el servicio avahi-daemon no está en marcha"),
              std::string::npos) << discover.err;
}

} // namespace
} // namespace kelt::testing
