// The emulator's pseudo-terminal across host opens and closes, its link and its end.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "sim_line.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;

// Adds user and system CPU time from getrusage for the whole process, all threads included, so
// busy work by an emulator thread in this process raises it.
std::chrono::microseconds ProcessCpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Each timeval becomes seconds plus microseconds, e.g. 1 s and 250000 us give 1250000 us.
    auto us = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

std::string LinkTarget(const std::string& path)
{
    char buffer[512];
    // readlink adds no terminating null, so the string is built from the count n; a negative
    // count, from a missing path or one that is not a link, gives an empty string, and a target
    // over 512 bytes comes back cut to 512.
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

TEST(SimLifecycle, ManyHostOpensAndClosesLeaveItIdleAndServing)
{
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    // Each iteration's port goes out of scope at the end of the loop body, so every pass is a
    // separate host open and close.
    for (int i = 0; i < 200; ++i) {
        TRawPort port;
        ASSERT_TRUE(port.Open(sim.SlavePath())) << i;
        // Some hosts leave in the middle of an exchange.
        if (i % 20 == 0) {
            ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
        }
    }
    // i % 20 == 0 holds for i = 0, 20, ..., 180, ten times, so exactly ten commands must have been
    // recorded.
    ASSERT_TRUE(sim->Record().WaitForCommands(10, 2s));
    // Gives the emulator time to see the last close before the CPU measurement starts.
    std::this_thread::sleep_for(50ms);

    // With no host on the line the emulator must sleep, not poll a hang-up.
    auto cpuBefore = ProcessCpuTime();
    std::this_thread::sleep_for(300ms);
    // 60 ms over a 300 ms sleep allows at most a fifth of one core.
    EXPECT_LT(ProcessCpuTime() - cpuBefore, 60ms);

    TRawPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath()));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x82, 0x0001)));
    EXPECT_EQ(SplitFrames(port.ReadFrames(1, 2000)).size(), 1u);
}

TEST(SimLifecycle, StopMakesTheHostsReadsFail)
{
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    TRawPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath()));
    EXPECT_FALSE(port.ReadFails(100));
    sim.Stop();
    EXPECT_TRUE(port.ReadFails(1000));
}

TEST(SimLifecycle, StopInTheMiddleOfALongWorkReturnsPromptly)
{
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    // The fault string is passed to the emulator as written; the test relies only on the answer
    // bytes that follow.
    ASSERT_TRUE(sim->InjectFaults("dc2=60000:1000"));
    TRawPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath()));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    // Stop is issued once ACK and DC2 have been read, before the command's work has ended in a
    // frame.
    EXPECT_EQ(port.ReadBytes(2, 2000), Byte(ACK) + Byte(DC2));
    auto start = std::chrono::steady_clock::now();
    sim.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(sim->Running());
}

TEST(SimLifecycle, LinkPointsAtTheSlaveWhileRunningAndGoesAtStop)
{
    TTempDir dir;
    TSimOptions options = AtLineSpeed();
    options.linkPath = dir.File("ttyFP");
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(LinkTarget(options.linkPath), sim.SlavePath());

    TRawPort port;
    ASSERT_TRUE(port.Open(options.linkPath));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    EXPECT_EQ(SplitFrames(port.ReadFrames(1, 2000)).size(), 1u);

    sim.Stop();
    struct stat st{};
    // lstat looks at the link itself, so a dangling link left behind would still succeed and fail
    // this check.
    EXPECT_NE(lstat(options.linkPath.c_str(), &st), 0);
}

TEST(SimLifecycle, AnOldLinkIsReplaced)
{
    TTempDir dir;
    TSimOptions options = AtLineSpeed();
    options.linkPath = dir.File("ttyFP");
    // A dangling link already at the path must not stop Start; it is replaced by one to the new
    // slave.
    ASSERT_EQ(symlink("/dev/pts/nowhere", options.linkPath.c_str()), 0);
    TSimHarness sim(options);
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(LinkTarget(options.linkPath), sim.SlavePath());
}

TEST(SimLifecycle, ARegularFileIsNotReplacedByTheLink)
{
    TTempDir dir;
    TSimOptions options = AtLineSpeed();
    options.linkPath = dir.File("ttyFP");
    std::ofstream(options.linkPath) << "keep me";
    // TSimulator is used directly so LastError() can be read after the refused Start.
    TSimulator sim(options);
    EXPECT_FALSE(sim.Start());
    EXPECT_NE(sim.LastError().find("not a symbolic link"), std::string::npos);
    std::ifstream in(options.linkPath);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

TEST(SimLifecycle, UnsupportedSpeedDoesNotStart)
{
    TSimOptions options = AtLineSpeed();
    options.baud = 14400;
    TSimulator sim(options);
    EXPECT_FALSE(sim.Start());
    // The error text must name the rejected speed.
    EXPECT_NE(sim.LastError().find("14400"), std::string::npos);
}

TEST(SimLifecycle, StartsAgainAfterStop)
{
    TSimHarness sim;
    ASSERT_TRUE(sim.Start());
    sim.Stop();
    // A second Start after Stop must bring up a line that answers, not only report success.
    ASSERT_TRUE(sim.Start());
    TRawPort port;
    ASSERT_TRUE(port.Open(sim.SlavePath()));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    EXPECT_EQ(SplitFrames(port.ReadFrames(1, 2000)).size(), 1u);
}

} // namespace
} // namespace kelt
