// The kelt-sim program as a technician or a script starts it.

#include <gtest/gtest.h>

#include "case_name.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "sim_line.h"
#include "temp_dir.h"

// Handed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace kelt {
namespace {

// A child process with its standard output and error on pipes.
class Program {
public:
    // The pipes are close-on-exec, so the child keeps only the copies dup2'd onto 1 and 2. The
    // parent then closes its write ends, so reads see end of file once the child is gone. argv
    // points into args, which outlives posix_spawn.
    explicit Program(std::vector<std::string> args)
    {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), KELT_SIM_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KELT_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_.Reset(out[0]);
        err_.Reset(err[0]);
    }

    // Kills and reaps a child that is still running, so no test leaves a process or a zombie
    // behind.
    ~Program()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }

    // Reads one byte at a time, so nothing past the newline is taken. On a timeout or end of file
    // it returns what it has, perhaps "". The timeout applies to each byte.
    std::string ReadLine(int timeoutMs)
    {
        std::string line;
        char c;
        while (true) {
            pollfd p{out_.Get(), POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0 || read(out_.Get(), &c, 1) != 1 || c == '\n')
                return line;
            line.push_back(c);
        }
    }

    // Reads until end of file, so it returns only once the child has closed its error pipe; call
    // it after Wait.
    std::string ReadError()
    {
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(err_.Get(), buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    // The exit status, or -1 when it did not end in time.
    int Wait(int timeoutMs)
    {
        // Checks every 10 ms, e.g. up to 300 times for 3000 ms. A death by signal returns 128 plus
        // the signal, as shells report it. Clearing pid_ keeps the destructor from killing a
        // reaped pid.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }

    void Signal(int sig) { kill(pid_, sig); }

private:
    pid_t pid_ = -1;
    TUniqueFd out_;
    TUniqueFd err_;
};

class ProgramStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramStopSignal, ServesItsLinkAndStopsCleanly)
{
    TTempDir dir;
    std::string link = dir.File("ttyFP");
    Program sim({"--baud", "19200", "--link", link, "--paper", dir.File("paper.txt")});
    ASSERT_TRUE(sim.Started());
    // The program's first output line is the pseudo-terminal it serves.
    std::string slave = sim.ReadLine(3000);
    ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;

    TRawPort port;
    ASSERT_TRUE(port.Open(link, 19200));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    // The ACK comes before the answer frame, and the answer frame carries the idle fiscal word
    // 0xC000.
    EXPECT_EQ(HexBytes(port.ReadFrames(1, 2000)),
              HexBytes(Byte(ACK) + ExtendedAnswer(0x81, 0x0000, 0xC000, 0x0001, 0, 0)));

    sim.Signal(GetParam());
    EXPECT_EQ(sim.Wait(3000), 0);
    struct stat st{};
    // After a clean stop the link itself is gone and the port no longer reads.
    EXPECT_NE(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(port.ReadFails(1000));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStopSignal, ::testing::Values(SIGINT, SIGTERM),
    [](const auto& info) { return std::string(info.param == SIGINT ? "Interrupt" : "Terminate"); });

TEST(Program, FaultOptionIsApplied)
{
    Program sim({"--baud", "9600", "--fault", "nak"});
    ASSERT_TRUE(sim.Started());
    std::string slave = sim.ReadLine(3000);
    TRawPort port;
    ASSERT_TRUE(port.Open(slave));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x81, 0x0001)));
    // With the nak fault the first command gets only a NAK; the retry with the next sequence is
    // answered with a frame.
    EXPECT_EQ(HexBytes(port.ReadFor(300)), HexBytes(Byte(NAK)));
    ASSERT_TRUE(port.Write(ExtendedCommand(0x82, 0x0001)));
    EXPECT_EQ(SplitFrames(port.ReadFrames(1, 2000)).size(), 1u);
}

// A class's printer: refusing the ticket's opening with "no paper", its
// dip-switches letting the line speed change.
TEST(Program, RefusesTheCommandsNamedAndAnswersTheDipSwitchesGiven)
{
    // "0A01=0304" refuses every 0x0A01, as both exchanges show. "0x0001=0x0101:1" refuses once,
    // then lets the command through. Either hex form, with or without 0x, is taken.
    Program sim({"--baud", "9600", "--refuse", "0A01=0304", "--refuse", "0x0001=0x0101:1",
                 "--dip-switches", "0x04"});
    ASSERT_TRUE(sim.Started());
    std::string slave = sim.ReadLine(3000);
    TRawPort port;
    ASSERT_TRUE(port.Open(slave, 9600));
    struct Exchange {
        uint8_t sequence;
        uint16_t code;
        uint16_t returnCode;
    };
    for (const Exchange& e : {Exchange{0x81, 0x0001, 0x0101}, Exchange{0x82, 0x0001, 0x0000},
                              Exchange{0x83, 0x0A01, 0x0304}, Exchange{0x84, 0x0A01, 0x0304}}) {
        ASSERT_TRUE(port.Write(ExtendedCommand(e.sequence, e.code)));
        const auto frames = SplitFrames(port.ReadFrames(1, 2000));
        ASSERT_EQ(frames.size(), 1u) << int(e.sequence);
        EXPECT_EQ(frames[0].fields[3], Word(e.returnCode)) << int(e.sequence);
    }
    ASSERT_TRUE(port.Write(ExtendedCommand(0x85, 0x020A)));
    const auto chars = SplitFrames(port.ReadFrames(1, 2000));
    ASSERT_EQ(chars.size(), 1u);
    // Five header fields come before the 12 characteristics, and the last one carries the
    // dip-switches as two bytes.
    ASSERT_EQ(chars[0].fields.size(), 5u + 12u);
    EXPECT_EQ(chars[0].fields.back(), std::string("\x00\x04", 2));
}

// A printer's line carries ten bits a byte: at its default 1200 bit/s the
// command and its answer take their wire time, unless told --no-pace.
struct PacingCase {
    const char* name;
    std::vector<std::string> args;
    bool paced;
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class ProgramPacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(ProgramPacing, TakesAndGivesBytesAtTheDefaultLineSpeed)
{
    Program sim(GetParam().args);
    ASSERT_TRUE(sim.Started());
    std::string slave = sim.ReadLine(3000);
    TRawPort port;
    ASSERT_TRUE(port.Open(slave, 1200));
    const std::string command = ExtendedCommand(0x81, 0x0001);
    const std::string answer = Byte(ACK) + ExtendedAnswer(0x81, 0x0000, 0xC000, 0x0001, 0, 0);
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(port.Write(command));
    EXPECT_EQ(HexBytes(port.ReadFrames(1, 3000)), HexBytes(answer));
    const auto took = std::chrono::steady_clock::now() - begun;
    // 10 bits a byte at 1200 bit/s, in microseconds: bytes × 10 × 1,000,000 / 1200. For example,
    // 30 bytes take 250,000 µs.
    const auto wire = std::chrono::microseconds((command.size() + answer.size()) * 10'000'000 / 1200);
    if (GetParam().paced)
        EXPECT_GE(took, wire);
    else
        EXPECT_LT(took, wire);   // not the line's pace, with room for a busy machine
}

INSTANTIATE_TEST_SUITE_P(Defaults, ProgramPacing, ::testing::Values(
    PacingCase{"Default", {}, true},
    PacingCase{"PaceKeptAsAnAlias", {"--pace"}, true},
    PacingCase{"NoPace", {"--no-pace"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadArguments {
    std::vector<std::string> args;
    const char* message;
};

class ProgramBadArguments : public ::testing::TestWithParam<BadArguments> {};

// A bad argument must exit with 64, print nothing on standard output and put its message on
// standard error.
TEST_P(ProgramBadArguments, ExitWithAMessage)
{
    Program sim(GetParam().args);
    ASSERT_TRUE(sim.Started());
    EXPECT_EQ(sim.Wait(3000), 64) << "a usage error, as for kelt and kelt-cli";
    EXPECT_EQ(sim.ReadLine(100), "");
    EXPECT_NE(sim.ReadError().find(GetParam().message), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ProgramBadArguments, ::testing::Values(
    BadArguments{{"--fault", "loud"}, "falla desconocida"},
    BadArguments{{"--baud", "fast"}, "velocidad de línea inválida"},
    BadArguments{{"--baud", "14400"}, "velocidad de línea no admitida"},
    BadArguments{{"--link"}, "--link necesita una ruta"},
    BadArguments{{"--colour"}, "argumento desconocido"},
    BadArguments{{"--refuse", "0A01"}, "COMANDO=CÓDIGO"},
    BadArguments{{"--refuse"}, "--refuse necesita una lista"},
    BadArguments{{"--dip-switches", "0x10000"}, "estado de dip-switches inválido"},
    BadArguments{{"--dip-switches", "cuatro"}, "estado de dip-switches inválido"},
    BadArguments{{"--cover", "ajar"}, "valor desconocido «ajar»"},
    BadArguments{{"--mode", "blocked", "--document", "ticket"}, "no se puede empezar con un tique abierto"}),
    kelt::testing::NamedBy([](const BadArguments& c) {
        // Builds the case name from the arguments joined by spaces.
        std::string words;
        for (const std::string& arg : c.args)
            words += arg + " ";
        return words;
    }));

} // namespace
} // namespace kelt
