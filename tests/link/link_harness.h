/*
 * Owns a message window, a port whose device resolver always returns the path given at
 * construction, a log, and an operation thread. The thread is created on the first successful
 * Open, and Run and Send need that to have happened. Run clears the recorded answer and starts the
 * operation. It then pumps window messages on the calling thread until Handle sees an
 * end-of-operation message and clears running_, or the limit passes. Handle logs each message,
 * fetches the final answer, and calls back into the operation thread. Frames, status words and
 * errors are left in the public fields.
 */
#pragma once
// A bare owner of the link for its tests: plays the host control's window
// procedure (store the answer, release the operation thread, log the frames)
// and records every message it handles.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "link/comm_port_control.h"
#include "link/link_messages.h"
#include "link/log_file.h"
#include "link/operation_thread.h"
#include "link_printers.h"

namespace kelt::testing {

class LinkHarness {
public:
    explicit LinkHarness(std::string devicePath)
        : window_(std::make_shared<TMessageWindow>()), port_(window_)
    {
        // The resolver ignores the port it is asked about, so every port opens the same device.
        port_.SetDeviceResolver([path = std::move(devicePath)](TCommPort) { return path; });
        // The procedure captures this, so the harness must not be copied or moved while the window
        // can still dispatch.
        window_->SetProcedure([this](uint32_t m) { Handle(m); });
    }
    ~LinkHarness()
    {
        // Joining the operation thread first keeps it from using the port or log while they are
        // destroyed.
        opThread_.reset();  // joined before the port goes
    }

    TErrorType Open(TBaudRate baud = br9600, TProtocolType protocol = protocol_Extended)
    {
        TErrorType r = port_.Open(Com1, baud, protocol);
        // A later successful Open reuses the thread already running instead of starting a second
        // one.
        if (r == EFP_Success && !opThread_) {
            opThread_ = std::make_unique<TOperationThread>(window_, port_, &log_);
            opThread_->Start();
        }
        return r;
    }

    // Runs an operation to its end, dispatching the window's messages.
    // False when it did not end within the time limit.
    bool Run(std::unique_ptr<TBaseOperation> operation, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        Reset();
        // running_ is set before the operation starts, so the end message is the only thing that
        // can clear it.
        running_ = true;
        opThread_->StartOperation(std::move(operation));
        return DispatchUntil([this] { return !running_; }, limit);
    }
    bool Send(const TFieldList& fields, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return Run(std::make_unique<TCommandOperation>(fields), limit);
    }

    template <class Done>
    bool DispatchUntil(Done done, std::chrono::milliseconds limit)
    {
        // Each wait is capped at 50 ms, so done() is checked at least that often. The function
        // returns false once the deadline passes with done() still false.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            window_->DispatchOne(std::min(left, std::chrono::milliseconds(50)));
        }
        return true;
    }
    void DispatchFor(std::chrono::milliseconds span)
    {
        const auto deadline = std::chrono::steady_clock::now() + span;
        // The limit is 100 ms longer than the span, so the inner deadline is what normally ends
        // the wait. The result is therefore ignored.
        DispatchUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, span + std::chrono::milliseconds(100));
    }

    void Reset()
    {
        messages.clear();
        readFrames.clear();
        writeFrames.clear();
        returnCode = fiscalStatus = printerStatus = 0;
        extras.clear();
        lastError = EFP_Success;
    }

    // The messages between the first WM_FP_WRITE and WM_FP_COMMAND_END, by name.
    std::vector<std::string> ExchangeNames() const
    {
        // Messages are filtered by numeric value: each id not above WM_FP_NACK_SENT is kept, in
        // arrival order. This relies on how the message ids are numbered.
        std::vector<std::string> names;
        for (uint32_t m : messages)
            if (m <= WM_FP_NACK_SENT)
                names.push_back(LinkMessageName(m));
        return names;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (uint32_t m : messages)
            names.push_back(LinkMessageName(m));
        return names;
    }

    TCommPortControl& Port() { return port_; }
    TOperationThread& Operations() { return *opThread_; }
    TLogFile& Log() { return log_; }
    TMessageWindow& Window() { return *window_; }

    std::vector<uint32_t> messages;
    std::vector<std::string> readFrames, writeFrames;
    uint16_t returnCode = 0, fiscalStatus = 0, printerStatus = 0;
    TFieldList extras;
    TErrorType lastError = EFP_Success;
    bool threadEnded = false;
    bool running_ = false;

private:
    void Handle(uint32_t m)
    {
        messages.push_back(m);
        switch (m) {
        case WM_FP_ACK: log_.LogHandshake(true, true); break;
        // A NAK is remembered here so that a later read error can be reported as a NAK rather than
        // a time-out.
        case WM_FP_NACK: log_.LogHandshake(true, false); lastError = EFP_E_NackReceived; break;
        case WM_FP_INTERMEDIATE: log_.LogIntermediate(); break;
        case WM_FP_COMMAND_END:
            // When the final answer cannot be fetched, the command end is treated as a read
            // time-out.
            if (port_.GetFinalAnswer(returnCode, fiscalStatus, printerStatus, extras))
                opThread_->OnCommandAnswer(returnCode, fiscalStatus, printerStatus, extras);
            else
                CommError("Read error", EFP_E_ReadTimeOut);
            break;
        case WM_FP_WRITE:
            writeFrames.push_back(port_.GetWriteFrame());
            log_.LogOutFrame(writeFrames.back());
            break;
        case WM_FP_WRITE_ERROR: CommError("Write error", EFP_E_WriteError); break;
        case WM_FP_READ:
            readFrames.push_back(port_.GetReadFrame());
            log_.LogInFrame(readFrames.back());
            break;
        case WM_FP_READ_ERROR:
            CommError("Read error", lastError == EFP_E_NackReceived ? EFP_E_NackReceived : EFP_E_ReadTimeOut);
            break;
        case WM_FP_ACK_SENT: log_.LogHandshake(false, true); break;
        case WM_FP_NACK_SENT: log_.LogHandshake(false, false); break;
        case WM_FP_THREAD_END: log_.LogText("Close port"); threadEnded = true; break;
        // Either end message releases the operation and stops Run's dispatch loop.
        case WM_FP_OPERATION_END:
        case WM_FP_OPERATION_ABORTED:
            opThread_->EndOperation();
            running_ = false;
            break;
        case WM_FP_PROCESS_ERROR: lastError = EFP_E_ProcessError; break;
        // Losing the port or failing to send records the error and aborts the running operation.
        case WM_FP_PORT_CLOSED: lastError = EFP_E_ComClose; opThread_->AbortOperation(false); break;
        case WM_FP_SEND_ERROR: lastError = EFP_E_OperationInProgress; opThread_->AbortOperation(false); break;
        default: break;
        }
    }
    // lastError is set after OnCommError, so it keeps the code given here.
    void CommError(const char* text, TErrorType error)
    {
        log_.LogText(text);
        opThread_->OnCommError();
        lastError = error;
    }

    TWindowHandle window_;
    TCommPortControl port_;
    TLogFile log_;
    std::unique_ptr<TOperationThread> opThread_;
};

} // namespace kelt::testing
