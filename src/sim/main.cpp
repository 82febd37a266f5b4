// kelt-sim: a Mirra-family fiscal printer on a pseudo-terminal.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "simulator.h"

namespace {

const char* kUsage =
    "usage: kelt-sim [--baud N] [--no-pace] [--link PATH] [--paper FILE] [--fault LIST]...\n"
    "\n"
    "Prints the path of its pseudo-terminal on the first line of its output and\n"
    "serves it until SIGINT or SIGTERM. Like a printer on a real line it is as\n"
    "slow as its line speed, both ways: it takes in the host's bytes only as fast\n"
    "as the line carries them, and hands over its own at the same pace (ten bits\n"
    "a byte).\n"
    "\n"
    "  --baud N      the printer's line speed (1200 ... 115200, default 1200)\n"
    "  --no-pace     take and give bytes as fast as the pseudo-terminal can\n"
    "                (benchmarks, tests of pure logic)\n"
    "  --pace        the default pacing; kept for older scripts\n"
    "  --link PATH   keep a symbolic link to the pseudo-terminal at PATH\n"
    "  --paper FILE  where printed documents go\n"
    "  --fault LIST  faults for the next commands, separated by commas:\n"
    "                  badsum[=K] nak[=K] silent[=K] acksilent[=K] stale[=K]\n"
    "                  chunk=BYTES:MS[:K] dc2=TOTAL_MS:EVERY_MS[:K]\n"
    "                  intermediate=TOTAL_MS:EVERY_MS[:K] garbled[=K]\n"
    "                  noise=TOTAL_MS:EVERY_MS[:K]\n"
    "                K: how many commands (default 1), * for all\n";

int Fail(const std::string& message)
{
    std::cerr << "kelt-sim: " << message << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    kelt::TSimOptions options;
    options.keepTraffic = false;   // a long session would only grow the record

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto next = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "kelt-sim " KELT_VERSION "\n";
            return 0;
        } else if (arg == "--pace") {
            options.pace = true;
        } else if (arg == "--no-pace") {
            options.pace = false;
        } else if (arg == "--baud") {
            if (!next())
                return Fail("--baud needs a number");
            char* end = nullptr;
            long baud = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || baud <= 0 || baud > 115200)
                return Fail("bad line speed '" + value + "'");
            options.baud = static_cast<int>(baud);
        } else if (arg == "--link") {
            if (!next())
                return Fail("--link needs a path");
            options.linkPath = value;
        } else if (arg == "--paper") {
            if (!next())
                return Fail("--paper needs a file");
            options.paperPath = value;
        } else if (arg == "--fault") {
            if (!next())
                return Fail("--fault needs a list");
            std::string error;
            auto faults = kelt::ParseFaults(value, error);
            if (!faults)
                return Fail(error);
            options.faults.insert(options.faults.end(), faults->begin(), faults->end());
        } else {
            std::cerr << kUsage;
            return Fail("unknown argument '" + std::string(argv[i]) + "'");
        }
    }

    // The signals are taken by sigwait below, so every thread must block them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);   // a reader of our output that went away is no reason to die

    kelt::TSimulator sim(options);
    if (!sim.Start())
        return Fail(sim.LastError());
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.Stop();
    return 0;
}
