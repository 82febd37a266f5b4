// kelt-cli.exe under Wine, its COM5 mapped to the printer emulator's pty, says
// and writes what the Linux kelt-cli says and writes against the same
// emulator, port names aside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli_process.h"
#include "file_text.h"
#include "sim/simulator.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPort = "Com5";
const std::string kLogo = KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp";
// Inputs of the runs, under the suite's shared folder ("{inputs}").
constexpr const char* kAccentedLogo = "entradas_año/logotipo_ñandú.bmp";
constexpr const char* kAccentedLines = "entradas_año/líneas.txt";
// No device behind it on either side.
constexpr const char* kMissingPort = "Com12";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What each program calls the ports and folders of its own run.
struct TRunNames {
    std::string folder;
    std::vector<std::string> devices;  // the device paths the program names
    bool windows = false;              // paths inside the folder use backslashes
};

// "/tmp/x" as Windows names it: Z:\tmp\x (Wine gives the root the drive Z:).
std::string WindowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// Where the advice sends a technician, as each system says it: on Windows
// kelt-cli's options, the registry and Windows' tools; on Linux the workbench.
struct TTerms {
    const char* windows;
    const char* linux;
};
constexpr TTerms kTerms[] = {
    {"un adaptador USB-serie es un puerto COM más: su número figura en el Administrador de dispositivos, en "
     "«Puertos (COM y LPT)»",
     "un adaptador USB-serie se asigna a un puerto en Herramientas > Configurar IF, página Puertos"},
    {"la opción --port, o el valor Com de HKEY_CURRENT_USER\\SOFTWARE\\ORVEXFP", "Herramientas > Configurar IF"},
    {"la opción --protocol, o el valor Protocol de HKEY_CURRENT_USER\\SOFTWARE\\ORVEXFP",
     "Herramientas > Configurar IF"},
    {"kelt-cli autodetect busca puerto y velocidad", "Herramientas > Autoconfigurar IF busca puerto y velocidad"},
};

std::string Normalized(std::string text, const TRunNames& names)
{
    if (names.windows)
        for (const TTerms& terms : kTerms)
            text = Replaced(text, terms.windows, terms.linux);
    // The Windows program shows paths as Windows does, in texts and in JSON.
    const std::string windows = WindowsPath(names.folder);
    text = Replaced(text, Replaced(windows, "\\", "\\\\") + "\\\\", "<FOLDER>/");
    text = Replaced(text, windows + "\\", "<FOLDER>/");
    text = Replaced(text, windows, "<FOLDER>");
    text = Replaced(text, names.folder, "<FOLDER>");
    for (const std::string& device : names.devices)
        text = Replaced(text, device, "<DEVICE>");
    // What is left of a path below the folder (a subfolder and its file), in
    // JSON and in plain text, separated as Linux separates it.
    if (names.windows) {
        for (size_t at = text.find("<FOLDER>/"); at != std::string::npos; at = text.find("<FOLDER>/", at + 1)) {
            size_t end = at;
            std::string path;
            while (end < text.size() && text[end] != '"' && text[end] != '\n' && text[end] != ' ') {
                if (text[end] == '\\') {
                    path += '/';
                    end += end + 1 < text.size() && text[end + 1] == '\\' ? 2 : 1;
                } else {
                    path += text[end++];
                }
            }
            text.replace(at, end - at, path);
        }
    }
    return text;
}

// Times of day, and the digits of names made of them, as "00": two runs a
// second apart write the same otherwise.
std::string WithoutClock(const std::string& text)
{
    static const std::regex time(R"(\d\d([:.])\d\d(\1\d\d)?)");
    static const std::regex date(R"(\d\d([/.-])\d\d\1\d\d\d\d)");
    static const std::regex took(R"(\(\d+ s\))");
    return std::regex_replace(
        std::regex_replace(std::regex_replace(text, time, "hh:mm"), date, "dd/mm/yyyy"), took, "(n s)");
}

// Each file of a folder but the traffic logs: its name and its bytes, clock aside.
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    static const std::regex digits(R"(\d{4,})");
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".log")
            files[std::regex_replace(entry.path().filename().string(), digits, "#")] =
                WithoutClock(ReadFileText(entry.path().string()));
    return files;
}

struct WineCase {
    const char* name;
    std::vector<std::string> args;  // "{folder}" is the run's own folder
    int exitCode;
    const char* decode = nullptr;   // a traffic log the run writes, then decoded by both programs
    const char* port = kPort;
    const char* baud = "9600";
};

void PrintTo(const WineCase& c, std::ostream* os) { *os << c.name; }

class WineCli : public ::testing::TestWithParam<WineCase> {
protected:
    static void SetUpTestSuite()
    {
        exe_ = Env("KELT_WINDOWS_CLI");
        if (exe_.empty() || Env("WINEPREFIX").empty())
            return;
        wine_ = "/usr/bin/wine";
        shared_ = std::make_unique<TTempDir>();
        link_ = shared_->File("printer");
        // Inputs in a folder with an accented name, as Spanish folders are.
        fs::create_directories(shared_->File("entradas_año"));
        fs::copy_file(kLogo, shared_->File(kAccentedLogo));
        std::ofstream(shared_->File(kAccentedLines), std::ios::binary) << "header.4=Panadería Ñandú\n";
        // Wine rewrites its COM links from this key when it starts.
        RunProgram({wine_, "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", "COM5", "/d", link_, "/f"}, WineEnv(),
                   120);
        RunProgram({"/usr/bin/wineserver", "-k"}, WineEnv(), 60);
        RunProgram({"/usr/bin/wineserver", "-w"}, WineEnv(), 60);
    }
    static void TearDownTestSuite() { shared_.reset(); }

    static std::map<std::string, std::string> WineEnv()
    {
        return {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}, {"DISPLAY", ""}};
    }

    void SetUp() override
    {
        if (exe_.empty())
            GTEST_SKIP() << "KELT_WINDOWS_CLI and WINEPREFIX name kelt-cli.exe and its Wine prefix (scripts/windows)";
    }

    // A fresh emulator, paced as the line, reached through the stable link.
    std::unique_ptr<TSimHarness> StartSim()
    {
        TSimOptions options;
        options.baud = 9600;
        options.pace = true;
        options.linkPath = link_;
        auto sim = std::make_unique<TSimHarness>(options);
        EXPECT_TRUE(sim->Start());
        sim->Sim().Printer().With([](TPrinterData& d) {
            for (uint16_t n = 1; n <= 3; ++n) {
                TSimZClosing z;
                z.number = n;
                z.date = "0" + std::to_string(n) + "0124";
                z.totalSales = 1000 * n;
                d.zClosings.push_back(z);
            }
        });
        return sim;
    }

    static std::vector<std::string> Arguments(const WineCase& c, const std::string& folder)
    {
        std::vector<std::string> args{"--port", c.port, "--baud", c.baud};
        for (const std::string& arg : c.args)
            args.push_back(Replaced(Replaced(arg, "{folder}", folder), "{inputs}", shared_->Path()));
        return args;
    }

    static std::string exe_;
    static std::string wine_;
    static std::string link_;
    static std::unique_ptr<TTempDir> shared_;
    TTempDir dir_;
};

std::string WineCli::exe_;
std::string WineCli::wine_;
std::string WineCli::link_;
std::unique_ptr<TTempDir> WineCli::shared_;

TEST_P(WineCli, SaysAndWritesWhatTheLinuxProgramDoes)
{
    const WineCase& c = GetParam();
    const std::string linuxFolder = dir_.File("linux");
    const std::string windowsFolder = dir_.File("windows");
    fs::create_directories(linuxFolder);
    fs::create_directories(windowsFolder);
    const std::string absent = shared_->File("no-such-device");

    TCliResult onLinux;
    {
        auto sim = StartSim();
        std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", dir_.File("config")},
                                               {"TMPDIR", dir_.Path()},
                                               {"KELT_DEVICE_COM5", link_},
                                               {"KELT_DEVICE_COM12", absent}};
        std::vector<std::string> command{KELT_CLI_PROGRAM};
        for (const std::string& arg : Arguments(c, linuxFolder))
            command.push_back(arg);
        onLinux = RunProgram(command, env, 120);
    }
    TCliResult onWindows;
    {
        auto sim = StartSim();
        std::vector<std::string> command{wine_, exe_};
        for (const std::string& arg : Arguments(c, windowsFolder))
            command.push_back(arg);
        onWindows = RunProgram(command, WineEnv(), 120);
    }

    EXPECT_EQ(onLinux.exitCode, c.exitCode) << onLinux.err;
    EXPECT_EQ(onWindows.exitCode, c.exitCode) << onWindows.err;
    const TRunNames linuxNames{linuxFolder, {link_, absent}};
    // The JSON form of \\.\COM5 doubles its backslashes.
    const TRunNames windowsNames{windowsFolder,
                                 {"\\\\\\\\.\\\\COM5", "\\\\\\\\.\\\\COM12", "\\\\.\\COM5", "\\\\.\\COM12"},
                                 true};
    // A diagnostic file is named by the minute its run began, which may differ.
    static const std::regex stamp(R"(_\d{8}_\d{4}\.xml)");
    auto said = [](const std::string& text, const TRunNames& names) {
        return std::regex_replace(Normalized(text, names), stamp, "_<fecha>.xml");
    };
    EXPECT_EQ(said(onWindows.out, windowsNames), said(onLinux.out, linuxNames));
    EXPECT_EQ(said(onWindows.err, windowsNames), said(onLinux.err, linuxNames));

    // Every file the runs wrote, byte for byte but for the clock.
    const auto linuxFiles = FolderFiles(linuxFolder);
    EXPECT_EQ(FolderFiles(windowsFolder), linuxFiles);

    if (c.decode) {
        // Each traffic log, decoded by its own program, tells the same story;
        // the frames themselves differ, each open drawing its own sequence.
        const std::string log = linuxFolder + "/" + c.decode;
        const TCliResult linuxOwn = RunProgram({KELT_CLI_PROGRAM, "decode", log}, {}, 60);
        const TCliResult windowsOwn =
            RunProgram({wine_, exe_, "decode", windowsFolder + "/" + c.decode}, WineEnv(), 120);
        EXPECT_EQ(WithoutClock(windowsOwn.out), WithoutClock(linuxOwn.out));

        // The same log reads the same on both.
        const TCliResult linuxDecode = RunProgram({KELT_CLI_PROGRAM, "decode", log}, {}, 60);
        const TCliResult windowsDecode = RunProgram({wine_, exe_, "decode", log}, WineEnv(), 120);
        EXPECT_EQ(linuxDecode.exitCode, 0) << linuxDecode.err;
        EXPECT_EQ(windowsDecode.exitCode, 0) << windowsDecode.err;
        EXPECT_GT(linuxDecode.out.size(), 100u);
        EXPECT_EQ(windowsDecode.out, linuxDecode.out);
        EXPECT_EQ(windowsDecode.err, linuxDecode.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, WineCli, ::testing::Values(
    WineCase{"Status", {"status"}, 0},
    WineCase{"StatusAsJson", {"--json", "status"}, 0},
    WineCase{"SampleTicket", {"--json", "sample", "ticket", "--complete"}, 0},
    WineCase{"LogoUpload", {"logo", "upload", kLogo, "--quality", "1"}, 0},
    WineCase{"DetailedAuditToAFile",
             {"--json", "audit", "detailed", "--z", "1", "3", "--format", "ini", "--out", "{folder}/auditoria.ini"},
             0},
    WineCase{"DiagFull", {"--json", "diag", "full", "--out", "{folder}", "--no-print"}, 0},
    WineCase{"TrafficLogAndItsDecoding",
             {"--log", "{folder}/KELT_FP.log", "sample", "ticket"}, 0, "KELT_FP.log"},
    // Every file option with an accented path, as Spanish folders and files are named.
    WineCase{"DiagFullIntoAnAccentedFolder",
             {"--json", "diag", "full", "--out", "{folder}/nueva_carpeta_año", "--no-print"}, 0},
    WineCase{"AuditToAnAccentedFile",
             {"--json", "audit", "detailed", "--z", "1", "3", "--format", "ini", "--out", "{folder}/auditoría_ñ.ini"},
             0},
    WineCase{"RefusedAuditLeavesNoFile",
             {"--json", "audit", "detailed", "--z", "7", "9", "--out", "{folder}/fallida_ñ.ini"}, 1},
    WineCase{"LogoFromAnAccentedPath", {"--json", "logo", "upload", "{inputs}/entradas_año/logotipo_ñandú.bmp"}, 0},
    WineCase{"LinesFromAnAccentedFile", {"--json", "lines", "set", "--file", "{inputs}/entradas_año/líneas.txt"}, 0},
    WineCase{"AccentedTrafficLogAndItsDecoding",
             {"--log", "{folder}/tráfico_ñ.log", "status"}, 0, "tráfico_ñ.log"},
    WineCase{"WrongSpeed", {"status"}, 2, nullptr, kPort, "19200"},
    WineCase{"MissingPort", {"status"}, 2, nullptr, kMissingPort}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt::testing
