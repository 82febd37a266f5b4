// kelt-cli and the serial devices of this machine: the ports listing and its
// watch, and a printer's device going away in the middle of a command. The
// same on the kernel's own drivers, with adapters pulled out for real, runs
// in the guest of scripts/drivers.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "sim_harness.h"
#include "taken_commands.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;

class CliDevices : public ::testing::Test {
protected:
    std::map<std::string, std::string> Env() const { return {{"XDG_CONFIG_HOME", dir_.File("config")}}; }

    TTempDir dir_;
};

// Whatever this machine has, each device is one JSON object of its own.
TEST_F(CliDevices, PortsListsEachDeviceAsAJsonLine)
{
    const TCliResult result = RunCli({"--json", "ports"}, Env());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const nlohmann::json& line : JsonLines(result.out)) {
        EXPECT_EQ(line["command"], "ports");
        EXPECT_EQ(line["event"], "present");
        EXPECT_TRUE(line["device"].get<std::string>().rfind("/dev/tty", 0) == 0) << line.dump();
        EXPECT_TRUE(line["ports"].is_array()) << line.dump();
    }
}

TEST_F(CliDevices, WatchRunsUntilCtrlCAndEndsWell)
{
    TCliProcess watch({"ports", "--watch"}, Env());
    ASSERT_TRUE(watch.Started());
    std::this_thread::sleep_for(700ms);
    watch.Signal(SIGINT);
    const auto begun = std::chrono::steady_clock::now();
    const TCliResult result = watch.Finish(10);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 3s);
    EXPECT_NE(result.out.find("Ctrl+C termina"), std::string::npos) << result.out;
}

// The emulator's end of the line goes away half way through an upload (as a
// USB adapter pulled out): the command says so, at once, not as a silence.
TEST_F(CliDevices, ADeviceGoneMidCommandIsToldAsDisconnected)
{
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    TCliProcess upload({"--port", sim.SlavePath(), "--baud", "9600", "logo", "upload",
                        KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp"},
                       Env());
    ASSERT_TRUE(upload.Started());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto pieces = [&] { const auto c = Codes(sim.Sim()); return std::count(c.begin(), c.end(), 0x0531); };
    while (pieces() < 1 && std::chrono::steady_clock::now() < deadline)
        sim.Sim().Record().WaitForFrames(sim.Sim().Record().Frames().size() + 1, 500ms);
    ASSERT_GE(pieces(), 1);
    sim.Stop();
    const auto stopped = std::chrono::steady_clock::now();
    const TCliResult result = upload.Finish(30);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("Se desconectó el dispositivo"), std::string::npos) << result.err;
    // Well inside the read time-out of 3.5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2500ms);
}

} // namespace
} // namespace kelt::testing
