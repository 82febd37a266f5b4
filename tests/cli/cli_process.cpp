/*
 * Spawns a program as a child with posix_spawn: stdout and stderr each come back through a pipe,
 * stdin is /dev/null, and the environment is the parent's with the given variables replaced or
 * added. Finish polls both pipes until each reaches end of file or a deadline passes, kills the
 * child on timeout, then reaps it with wait4 for its exit status and peak memory. The destructor
 * kills and reaps any child that Finish did not reap, and closes the read ends. Signal sends a
 * signal to a running child. RunCli and RunProgram each construct a process and call Finish at
 * once.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// The parent's environment, copied into the child's apart from the names that env replaces.
extern char** environ;

namespace kelt::testing {

namespace {

std::vector<std::string> CliCommand(const std::vector<std::string>& args)
{
    // The first element is both the path posix_spawn runs and the child's argv[0].
    std::vector<std::string> command{KELT_CLI_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

} // namespace

TCliProcess::TCliProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
    : TCliProcess(env, CliCommand(args))
{
}

TCliProcess::TCliProcess(const std::map<std::string, std::string>& env, std::vector<std::string> argvText)
{
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the child; the dup2 copies onto 1 and 2 lose that flag
    // and so survive exec. On failure pid_ stays -1 and Started is false.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    std::vector<std::string> variables;
    // Drops parent entries whose name env sets, so a given TMPDIR replaces the parent's TMPDIR
    // rather than appearing twice.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('='))))
            variables.push_back(entry);
    }
    for (const auto& [name, value] : env)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into variables, which must stay unchanged until posix_spawn has copied them.
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::vector<char*> argv;
    // argvText is taken by value so data() gives writable char pointers.
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // With stdin on /dev/null the child can never block waiting for terminal input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawn, unlike posix_spawnp, does no PATH search, so the command must hold a path to
    // the program.
    if (posix_spawn(&pid_, argvText.front().c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends, or read would never see end of file once the child
    // exits.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

TCliProcess::~TCliProcess()
{
    // Kill and reap, so a child that was never finished leaves no stray or zombie process.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

void TCliProcess::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

TCliResult TCliProcess::Finish(int boundSeconds)
{
    TCliResult result;
    // A child that never started gives exitCode -1 and empty streams.
    if (pid_ <= 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // The remaining time is recomputed each pass, so the whole loop, not each poll, is
        // bounded.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // A negative fd makes poll skip that entry, so a stream already at end of file is not
        // polled again.
        pollfd fds[2] = {{outOpen ? out_ : -1, POLLIN, 0}, {errOpen ? err_ : -1, POLLIN, 0}};
        // On a timeout or an interrupted poll the loop goes back to the deadline check, which ends
        // it once time is up.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so a closed writer is read too; read then returns 0, and a
            // return of 0 or an error marks that stream done.
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            else
                (i == 0 ? outOpen : errOpen) = false;
        }
    }
    // A stream still open here means the deadline passed, so the child is killed before the
    // blocking wait.
    if (outOpen || errOpen)
        kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    // On Linux ru_maxrss is given in kilobytes.
    result.peakKb = usage.ru_maxrss;
    // Cleared so the destructor does not signal or wait on an already reaped pid.
    pid_ = -1;
    // An exit code is kept only if both streams ended and the child exited by itself; a timeout or
    // a death by signal leaves -1.
    if (!outOpen && !errOpen && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

TCliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    TCliProcess process(args, env);
    return process.Finish();
}

TCliResult RunProgram(const std::vector<std::string>& command, const std::map<std::string, std::string>& env,
                      int boundSeconds)
{
    TCliProcess process(env, command);
    return process.Finish(boundSeconds);
}

} // namespace kelt::testing
