// The emulator on a terminal device it is given (--device): a pseudo-terminal
// made by the test stands for a serial port at the far end of a null-modem
// cable, or for a virtual machine's; the test plays the host on its master.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sim/simulator.h"
#include "sim_line.h"
#include "temp_dir.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal whose slave the emulator serves; the test holds the master.
class HostEnd {
public:
    HostEnd()
    {
        master_.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!master_.Valid() || ::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0)
            return;
        if (const char* name = ::ptsname(master_.Get()))
            slave_ = name;
    }

    bool Ready() const { return master_.Valid() && !slave_.empty(); }
    const std::string& SlavePath() const { return slave_; }
    void Close() { master_.Reset(); }

    speed_t Speed() const
    {
        termios t{};
        ::tcgetattr(master_.Get(), &t);
        return cfgetospeed(&t);
    }
    void SetSpeed(speed_t speed)
    {
        termios t{};
        ::tcgetattr(master_.Get(), &t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        ::tcsetattr(master_.Get(), TCSANOW, &t);
    }

    // Sends a status command and returns the frames of the answer (none on silence).
    std::vector<TLineFrame> Status(uint8_t sequence, int timeoutMs = 3000)
    {
        const std::string command = ExtendedCommand(sequence, 0x0001);
        if (::write(master_.Get(), command.data(), command.size()) != static_cast<ssize_t>(command.size()))
            return {};
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end && SplitFrames(got).empty()) {
            pollfd p{master_.Get(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(master_.Get(), buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
        }
        return SplitFrames(got);
    }

private:
    TUniqueFd master_;
    std::string slave_;
};

TSimOptions Serving(const std::string& device)
{
    TSimOptions options;
    options.baud = 9600;
    options.pace = false;
    options.devicePath = device;
    return options;
}

TEST(ServedDevice, AnswersOnTheTerminalItServesAtItsOwnSpeed)
{
    HostEnd host;
    ASSERT_TRUE(host.Ready());
    host.SetSpeed(B4800);
    TSimulator sim(Serving(host.SlavePath()));
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    EXPECT_EQ(sim.SlavePath(), host.SlavePath());
    // The emulator set its end to its own speed.
    EXPECT_EQ(host.Speed(), static_cast<speed_t>(B9600));

    // A real line tells nothing of the far end's speed (another one arrives as
    // noise), and a virtual machine's pseudo-terminal never carries it: the
    // emulator does not look for it.
    host.SetSpeed(B38400);
    const std::vector<TLineFrame> answer = host.Status(0x81);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_TRUE(answer[0].checksumOk);
    EXPECT_EQ(answer[0].sequence, 0x81);
}

TEST(ServedDevice, WhatIsNoTerminalIsRefused)
{
    TSimulator sim(Serving("/dev/null"));
    EXPECT_FALSE(sim.Start());
    EXPECT_NE(sim.LastError().find("no es una terminal"), std::string::npos) << sim.LastError();
}

TEST(ServedDevice, ASecondEmulatorOnTheSameDeviceIsRefused)
{
    HostEnd host;
    ASSERT_TRUE(host.Ready());
    TSimulator first(Serving(host.SlavePath()));
    ASSERT_TRUE(first.Start()) << first.LastError();
    TSimulator second(Serving(host.SlavePath()));
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.LastError().find("en uso"), std::string::npos) << second.LastError();
}

// An adapter pulled out and plugged back keeps its stable name (a link); the
// emulator takes the device again once it is back.
TEST(ServedDevice, TakesTheDeviceAgainWhenItComesBack)
{
    TTempDir folder;
    const std::string link = folder.File("by-id-printer");
    auto first = std::make_unique<HostEnd>();
    ASSERT_TRUE(first->Ready());
    std::filesystem::create_symlink(first->SlavePath(), link);
    TSimulator sim(Serving(link));
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    ASSERT_EQ(first->Status(0x81).size(), 1u);

    first.reset();  // the device goes away
    std::filesystem::remove(link);
    std::this_thread::sleep_for(200ms);
    HostEnd again;
    ASSERT_TRUE(again.Ready());
    std::filesystem::create_symlink(again.SlavePath(), link);

    std::vector<TLineFrame> answer;
    for (int attempt = 0; attempt < 10 && answer.empty(); ++attempt)
        answer = again.Status(static_cast<uint8_t>(0x82 + attempt), 500);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_TRUE(answer[0].checksumOk);
}

} // namespace
} // namespace kelt
