// The same program in C, built against kelt.h alone, drives the printer
// emulator through the C interface: on Linux against libkelt.so, and under
// Wine against the 64-bit and the 32-bit kelt.dll, through a COM port that
// Wine maps to the emulator's pty. Each prints one line a step; each must
// read the accented header line back exactly, print the ticket, meet the
// refusal and cancel the second logo upload.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_process.h"
#include "file_text.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

namespace fs = std::filesystem;

// Above COM16: the C interface takes any COM number Windows has.
constexpr const char* kWindowsPort = "COM23";
constexpr int kBaud = 115200;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::map<std::string, std::string> WineEnv()
{
    return {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}, {"DISPLAY", ""}};
}

// "/tmp/x" as Windows names it under Wine.
std::string WindowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

struct ClientCase {
    const char* name;
    const char* variable;  // where scripts/windows names the program; none: the Linux one
};

void PrintTo(const ClientCase& c, std::ostream* os) { *os << c.name; }

class CClient : public ::testing::TestWithParam<ClientCase> {
protected:
    static void SetUpTestSuite()
    {
        shared_ = std::make_unique<TTempDir>();
        link_ = shared_->File("printer");
        if (Env("WINEPREFIX").empty() || (Env("KELT_WINDOWS_CAPI_CLIENT").empty() && Env("KELT_WINDOWS32_CAPI_CLIENT").empty()))
            return;
        // Wine rewrites its COM links from this key when it starts.
        RunProgram({"/usr/bin/wine", "reg", "add", "HKLM\\Software\\Wine\\Ports", "/v", kWindowsPort, "/d", link_, "/f"},
                   WineEnv(), 120);
        RunProgram({"/usr/bin/wineserver", "-k"}, WineEnv(), 60);
        RunProgram({"/usr/bin/wineserver", "-w"}, WineEnv(), 60);
    }
    static void TearDownTestSuite() { shared_.reset(); }

    static std::string link_;
    static std::unique_ptr<TTempDir> shared_;
    TTempDir dir_;
};

std::string CClient::link_;
std::unique_ptr<TTempDir> CClient::shared_;

TEST_P(CClient, RunsTheWholeDayFromThePackageAlone)
{
    const ClientCase& c = GetParam();
    std::vector<std::string> command;
    // The logo lies in a folder with an accented name, as Spanish folders are.
    const fs::path folder = fs::path(dir_.Path()) / "logotipos_año";
    fs::create_directories(folder);
    const std::string logo = (folder / "logotipo_ñandú.bmp").string();
    fs::copy_file(KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", logo);
    if (!c.variable) {
        command = {KELT_CAPI_CLIENT, link_, std::to_string(kBaud), logo};
    } else {
        const std::string exe = Env(c.variable);
        if (exe.empty() || Env("WINEPREFIX").empty())
            GTEST_SKIP() << c.variable << " and WINEPREFIX name the program and its Wine prefix (scripts/windows)";
        command = {"/usr/bin/wine", exe, kWindowsPort, std::to_string(kBaud), WindowsPath(logo)};
    }

    TSimOptions options = AtLineSpeed(kBaud);
    options.linkPath = link_;
    options.paperPath = dir_.File("paper.txt");
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    TCliResult run = RunProgram(command, c.variable ? WineEnv() : std::map<std::string, std::string>{}, 240);
    // A Windows program's text output ends its lines with CR LF.
    std::erase(run.out, '\r');

    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("header: Panadería Ñandú\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("refusal: 100 La impresora rechazó «Item tique» (0x0A02)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("logo progress: 12 calls, last 12 of 12\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("logo cancelled: 101 la operación se canceló y la impresora la descartó"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("failures: 0\n"), std::string::npos) << run.out;
    sim.Stop();
    EXPECT_NE(ReadFileText(options.paperPath).find("Café con leche"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Clients, CClient, ::testing::Values(
    ClientCase{"Linux", nullptr},
    ClientCase{"Windows64", "KELT_WINDOWS_CAPI_CLIENT"},
    ClientCase{"Windows32", "KELT_WINDOWS32_CAPI_CLIENT"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelt::testing
