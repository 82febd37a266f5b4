#pragma once
// kelt-cli run as a child process, as a script would run it: arguments, an
// environment of its own, standard output and error captured.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace kelt::testing {

struct TCliResult {
    int exitCode = -1;  // -1: did not end by itself in time (killed)
    std::string out;
    std::string err;
    long peakKb = 0;  // the child's peak resident memory
};

class TCliProcess {
public:
    // env: variables set (or replaced) in the child's environment.
    TCliProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
    // Another program: command holds its path and its arguments.
    TCliProcess(const std::map<std::string, std::string>& env, std::vector<std::string> command);
    ~TCliProcess();
    TCliProcess(const TCliProcess&) = delete;
    TCliProcess& operator=(const TCliProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal);
    // Reads both streams to their end and waits for the exit; a child that
    // outlives the bound is killed.
    TCliResult Finish(int boundSeconds = 60);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Runs it to the end.
TCliResult RunCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
TCliResult RunProgram(const std::vector<std::string>& command, const std::map<std::string, std::string>& env,
                      int boundSeconds = 60);

} // namespace kelt::testing
