#pragma once
// How a run of the command line ends: its exit codes and the errors that
// carry them up to main.

#include <stdexcept>
#include <string>

namespace kelt {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;      // the printer refused (return code and text printed)
constexpr int kExitLink = 2;         // the port or the line failed
constexpr int kExitUsage = 64;       // the command line or its input files are wrong
constexpr int kExitInterrupted = 130;

class ECliError : public std::runtime_error {
public:
    ECliError(int exitCode, const std::string& text) : std::runtime_error(text), exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }

private:
    int exitCode_;
};

// Ctrl+C reached a wait for the printer; the work is unwinding.
class EInterrupted : public std::exception {
public:
    const char* what() const noexcept override { return "interrupted"; }
};

} // namespace kelt
