/*
 * Spawns one emulator program per printer, passing the line speed and a link path in the given
 * folder. The constructor then polls each link every 10 ms, up to 500 times, so it waits about
 * five seconds per link at most. Callers check Ready() before trusting Links(). The destructor
 * signals and reaps only the children that actually spawned.
 */
#pragma once
// N kelt-sim programs, each on a pty of its own reached by a link in a
// scratch folder, paced at the line speed given; stopped by their own ids.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kelt {

class TSimProcesses {
public:
    TSimProcesses(int count, int baud, const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            const std::string link = (folder / ("printer" + std::to_string(i + 1))).string();
            std::vector<std::string> args{KELT_SIM_PROGRAM, "--baud", std::to_string(baud), "--link", link};
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Only standard output goes to /dev/null; standard error stays with this process.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            pid_t pid = -1;
            // A failed spawn records no pid, but its link is still pushed below, so the two lists
            // differ in size and Ready() returns false.
            if (posix_spawn(&pid, KELT_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) == 0)
                pids_.push_back(pid);
            posix_spawn_file_actions_destroy(&actions);
            links_.push_back(link);
        }
        // Each is ready once its link is there.
        for (const std::string& link : links_)
            for (int wait = 0; wait < 500 && !std::filesystem::exists(link); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~TSimProcesses()
    {
        // Every child is signalled before any is waited on, so they stop together rather than one
        // after another.
        for (pid_t pid : pids_)
            ::kill(pid, SIGTERM);
        for (pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }
    // Copying is deleted so that no two owners signal and reap the same pids.
    TSimProcesses(const TSimProcesses&) = delete;
    TSimProcesses& operator=(const TSimProcesses&) = delete;

    bool Ready() const
    {
        // A link that is still missing after the constructor's wait also makes this false.
        if (static_cast<size_t>(pids_.size()) != links_.size())
            return false;
        for (const std::string& link : links_)
            if (!std::filesystem::exists(link))
                return false;
        return true;
    }
    const std::vector<std::string>& Links() const { return links_; }

private:
    std::vector<pid_t> pids_;
    std::vector<std::string> links_;
};

} // namespace kelt
