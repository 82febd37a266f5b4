#pragma once
// The printer emulator: a Mirra-family printer's side of the frame protocol on
// a pseudo-terminal, served by a thread of its own.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "command_parser.h"
#include "answer_frame.h"
#include "base_commands.h"
#include "command_table.h"
#include "fault_plan.h"
#include "printer_state.h"
#include "pseudo_terminal.h"
#include "sim_command.h"
#include "sim_options.h"
#include "sim_record.h"
#include "sim_refusal.h"
#include "slave_link.h"
#include "unique_fd.h"

namespace kelt {

class TSimulator {
public:
    explicit TSimulator(TSimOptions options = {});
    ~TSimulator();
    TSimulator(const TSimulator&) = delete;
    TSimulator& operator=(const TSimulator&) = delete;

    // Start and Stop belong to the owner's thread; everything else may be
    // called from any thread while the emulator runs.
    bool Start();
    // Ends the thread and closes the master: a host holding the slave open
    // sees its device vanish. The --link path is removed.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    const std::string& SlavePath() const { return pty_.SlavePath(); }
    const std::string& LastError() const { return lastError_; }
    const TSimOptions& Options() const { return options_; }

    // The printer's line speed; false for a speed it does not have.
    bool SetBaud(int baud);
    int Baud() const { return baud_; }
    void SetPace(bool pace) { pace_ = pace; }

    void SetPrinterStatus(uint16_t status) { printerStatus_ = status; }
    void SetFiscalStatus(uint16_t status) { fiscalStatus_ = status; }
    uint16_t PrinterStatus() const { return printerStatus_; }
    uint16_t FiscalStatus() const { return fiscalStatus_; }

    // The next commands (kUntilCleared: all) are refused with this return code
    // and no data, whatever their handler would say.
    void ForceReturnCode(uint16_t code, int commands = 1);
    void ClearForcedReturnCode();

    // Commands of one code refused with a return code of choice (see
    // sim_refusal.h); a new refusal of a code replaces the one it had.
    void Refuse(const TSimRefusal& refusal);
    // The --refuse text form; false (and LastError) when it cannot be read.
    bool Refuse(const std::string& text);
    void ClearRefusals();

    // Work time for every command, and for one code (which wins).
    void SetWorkTime(std::optional<TWorkTime> work);
    void SetCommandWorkTime(uint16_t code, std::optional<TWorkTime> work);

    void InjectFault(const TSimFault& fault);
    // The --fault text form; false (and LastError) when it cannot be read.
    bool InjectFaults(const std::string& text);
    void ClearFaults();
    void ClearFault(TFaultKind kind);

    TCommandTable& Commands() { return commands_; }
    TSimRecord& Record() { return record_; }
    // What the commands every family shares answer.
    TSimDiagnostics& Diagnostics() { return *diagnostics_; }
    // What the printer keeps: mode, fiscal day, document, lines, paper.
    TPrinterState& Printer() { return printer_; }
    const TSimRecord& Record() const { return record_; }

private:
    void Run();
    void OnHangUp();
    void OnBytes(const char* bytes, size_t count);
    void OnFrame(const TReceivedFrame& frame);
    // False when the emulator is stopping.
    void HandleCommand(const TSimCommand& command);
    bool Work(const TSimCommand& command, const TWorkTime& work);
    TSimAnswer Answer(const TSimCommand& command);
    std::optional<TWorkTime> ConfiguredWork(uint16_t code);
    bool HostSpeedMatches() const;
    TStatusWords Status() const;

    bool Send(const std::string& bytes);
    bool Write(const char* bytes, size_t count);
    bool WriteAll(const char* bytes, size_t count);
    bool WritePaced(const char* bytes, size_t count);
    bool WaitForLine(size_t count);
    bool Sleep(std::chrono::nanoseconds duration);
    // False when the emulator is stopping.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);
    bool StopRequested() const;

    TSimOptions options_;
    std::string lastError_;
    TPseudoTerminal pty_;
    TSlaveLink link_;
    TUniqueFd wake_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    std::atomic<int> baud_;
    std::atomic<bool> pace_;
    std::atomic<uint16_t> printerStatus_;
    std::atomic<uint16_t> fiscalStatus_;

    std::mutex settingsLock_;
    std::optional<TWorkTime> workTime_;
    std::unordered_map<uint16_t, TWorkTime> commandWork_;
    std::optional<uint16_t> forcedCode_;
    int forcedCommands_ = 0;
    std::unordered_map<uint16_t, TSimRefusal> refusals_;

    TFaultPlan faults_;
    TCommandTable commands_;
    std::shared_ptr<TSimDiagnostics> diagnostics_ = RegisterBaseCommands(commands_);
    TSimRecord record_;
    TPrinterState printer_{options_.fiscalStatus, options_.paperPath};

    // Emulator thread only.
    TCommandParser parser_;
    std::deque<std::string> awaitingHandshake_;   // answers the host has not ACKed yet
    int previousSequence_ = -1;
    std::chrono::steady_clock::time_point inputLineFree_{};
    std::chrono::steady_clock::time_point outputLineFree_{};
    int chunkBytes_ = 0;
    int chunkGapMs_ = 0;
};

} // namespace kelt
