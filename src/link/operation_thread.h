#pragma once
// Drives the current operation: hands its commands one by one to the port,
// sleeps until the window thread passes back the answer, and lets the
// operation judge it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "link_types.h"
#include "operation.h"
#include "platform/manual_reset_event.h"
#include "platform/message_queue.h"

namespace kelt {

class TCommPortControl;
class TLogFile;

class TOperationThread {
public:
    TOperationThread(TWindowHandle window, TCommPortControl& port, TLogFile* log);
    ~TOperationThread();  // EndThread, then joins
    TOperationThread(const TOperationThread&) = delete;
    TOperationThread& operator=(const TOperationThread&) = delete;

    void Start();

    // Window thread.
    void StartOperation(std::unique_ptr<TBaseOperation> operation);
    void EndOperation();
    void AbortOperation(bool keepWaiting);
    void EndThread();
    void OnCommError();
    void OnCommandAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                         const TFieldList& extras);
    std::string GetSendCommand();

    bool Active();
    // Waits until the thread is between operations (its loop has posted the
    // operation's end). False after timeoutMs.
    bool WaitUntilIdle(int timeoutMs);

private:
    void Execute();
    void RunOperation();
    // False when the operation was aborted before its command went to the port.
    bool SendNextCommand(TBaseOperation& operation);
    void NotifyStatus(uint32_t message);
    void SetRunning(bool running);

    TWindowHandle window_;
    TCommPortControl& port_;
    TLogFile* log_;
    std::thread thread_;

    TManualResetEvent startEvent_;
    TManualResetEvent answerEvent_;
    std::recursive_mutex lock_;
    std::condition_variable_any activeChanged_;

    // Guarded by lock_.
    bool active_ = false;
    bool terminated_ = false;
    std::unique_ptr<TBaseOperation> operation_;
    uint16_t returnCode_ = 0;
    uint16_t fiscalStatus_ = 0;
    uint16_t printerStatus_ = 0;
    TFieldList answerExtras_;
    bool running_ = false;  // inside the command loop of an operation
    bool handedOver_ = false;      // started, not yet taken by the thread
    bool abortedUntaken_ = false;  // aborted before the thread took it

    std::atomic<bool> aborted_{false};
    TFieldList commandFields_;  // operation thread only
};

} // namespace kelt
