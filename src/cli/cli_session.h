#pragma once
// One run of the command line against a printer: the component with the
// workbench's stored link settings (command-line choices override them for
// this run only), the traffic log, the command steps every procedure uses,
// Ctrl+C, and how each way of failing becomes an exit code and a message that
// names the port and what to check.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_output.h"
#include "platform/interrupt_watch.h"
#include "link/link_types.h"

namespace kelt {

class TFPMirraHostControl;
class TPrinterSteps;
class TMessageWindow;
class TProcedureCancel;

struct TLinkOptions {
    std::string port;      // empty: the stored one
    std::string baud;
    std::string protocol;
    std::string logFile;   // empty: no traffic log
    // A TLS port's files for this run, each over the stored one.
    std::string tlsCa;
    std::string tlsCert;
    std::string tlsKey;
};

class TCliSession {
public:
    // Throws ECliError (usage) for a port, speed or protocol it cannot read,
    // or a log file it cannot open.
    TCliSession(const TLinkOptions& options, TCliOutput& output, TInterruptWatch& watch);
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    TFPMirraHostControl& FP() { return *fp_; }
    TPrinterSteps& Steps() { return *steps_; }
    TCliOutput& Output() { return output_; }

    // "Com1", or the device path given on the command line.
    std::string PortName() const;
    // "Com1 (/dev/ttyS0)"
    std::string PortText() const;
    std::string DevicePath() const;
    TCommPort Port() const;
    TBaudRate Baud() const;
    TProtocolType Protocol() const;

    // What to do in the printer when Ctrl+C stops the work (cancel the upload,
    // the audit, the open document). Runs once, after the work has unwound.
    void OnInterrupt(std::function<void()> cleanup) { cleanup_ = std::move(cleanup); }
    // Work that watches Interrupted() itself (the printer search): waits are
    // then not cut short.
    void WatchInterruptsInTheWork() { workWatches_ = true; }
    // Work whose procedure stops itself at a safe point, leaving nothing open
    // in the printer: Ctrl+C requests it instead of cutting the wait short.
    void UseCancel(TProcedureCancel* cancel) { cancel_ = cancel; }
    // The work ended the operation in the printer after Ctrl+C.
    void CancelledInPrinter() { cancelledInPrinter_ = true; }
    bool Interrupted() const { return watch_.Interrupted(); }

    // The JSON line of work done: the record given, with the outcome, the
    // last answer's return code and its text and both status words.
    void Result(nlohmann::json record);
    // The number the printer gave the document its last command closed: the
    // first answer field, when it is a number.
    std::optional<std::string> DocumentNumber() const;

    // Runs the work and turns whatever ends it into an exit code, with its
    // message on stderr (and a JSON error line in JSON mode).
    int Run(const std::function<void()>& work);

    // Posted to the component's window to wake its wait.
    static constexpr uint32_t kWakeMessage = 1024 + 100;

private:
    enum class TPhase { Working, Unwinding, CleaningUp };

    void Pump();
    int Fail(int exitCode, const std::string& text, const std::string& kind);
    // What every JSON line of this run says about the printer's last answer.
    void AddAnswer(nlohmann::json& record) const;
    int FailedProcedure(const std::string& text);
    int EndInterrupted();
    // What to check for the last error, in the command line's terms.
    std::string LinkHint() const;

    TCliOutput& output_;
    TInterruptWatch& watch_;
    std::string storeDir_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
    std::string devicePath_;
    bool pathGiven_ = false;
    std::function<void()> cleanup_;
    TPhase phase_ = TPhase::Working;
    bool cancelling_ = false;
    bool workWatches_ = false;
    TProcedureCancel* cancel_ = nullptr;
    bool cancelledInPrinter_ = false;
};

// The component's window the interrupt watch wakes; null when no session runs.
extern std::atomic<TMessageWindow*> gWakeWindow;

} // namespace kelt
