#include "operation_thread.h"

#include "comm_port_control.h"
#include "link_messages.h"
#include "test_points.h"

namespace kelt {

TOperationThread::TOperationThread(TWindowHandle window, TCommPortControl& port, TLogFile* log)
    : window_(std::move(window)), port_(port), log_(log)
{
}

TOperationThread::~TOperationThread()
{
    EndThread();
    if (thread_.joinable())
        thread_.join();
    EndOperation();
}

void TOperationThread::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TOperationThread::NotifyStatus(uint32_t message)
{
    window_->Post(message);
}

void TOperationThread::StartOperation(std::unique_ptr<TBaseOperation> operation)
{
    {
        std::lock_guard lock(lock_);
        operation_ = std::move(operation);
        active_ = true;
        aborted_ = false;
        handedOver_ = true;
        answerEvent_.Reset();
        startEvent_.Set();
    }
    activeChanged_.notify_all();
}

void TOperationThread::EndOperation()
{
    // Nothing the thread waits for between operations changes here, so it is
    // left asleep.
    std::unique_ptr<TBaseOperation> ended;
    {
        std::lock_guard lock(lock_);
        startEvent_.Reset();
        answerEvent_.Set();
        ended = std::move(operation_);
    }
}

void TOperationThread::AbortOperation(bool keepWaiting)
{
    {
        std::lock_guard lock(lock_);
        if (active_) {
            active_ = false;
            aborted_ = true;
            startEvent_.Reset();
            // Aborted before the thread took it: the thread still reports its
            // end, or the window would wait for it for ever.
            if (handedOver_) {
                handedOver_ = false;
                abortedUntaken_ = true;
            }
        } else if (keepWaiting || !running_) {
            return;
        }
        // Also an operation cancelled earlier to end after its command: the
        // port may have refused that command, and then no answer will ever
        // release the thread.
        if (!keepWaiting) {
            aborted_ = true;
            answerEvent_.Set();
        }
    }
    activeChanged_.notify_all();
}

void TOperationThread::EndThread()
{
    {
        std::lock_guard lock(lock_);
        terminated_ = true;
        active_ = false;
        aborted_ = true;
        startEvent_.Set();
        answerEvent_.Set();
    }
    activeChanged_.notify_all();
}

void TOperationThread::OnCommError()
{
    {
        std::lock_guard lock(lock_);
        AbortOperation(false);
        // An operation already cancelled with keepWaiting still waits for this
        // answer, which will not come.
        aborted_ = true;
        answerEvent_.Set();
    }
    port_.ResumeAfterError();
}

void TOperationThread::OnCommandAnswer(uint16_t returnCode, uint16_t fiscalStatus,
                                       uint16_t printerStatus, const TFieldList& extras)
{
    std::lock_guard lock(lock_);
    returnCode_ = returnCode;
    fiscalStatus_ = fiscalStatus;
    printerStatus_ = printerStatus;
    answerExtras_ = extras;
    answerEvent_.Set();
}

std::string TOperationThread::GetSendCommand()
{
    std::lock_guard lock(lock_);
    return port_.GetSendCommand();
}

bool TOperationThread::Active()
{
    std::lock_guard lock(lock_);
    return active_;
}

bool TOperationThread::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(lock_);
    return activeChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return !running_; });
}

void TOperationThread::SetRunning(bool running)
{
    {
        std::lock_guard lock(lock_);
        running_ = running;
    }
    activeChanged_.notify_all();
}

void TOperationThread::Execute()
{
    for (;;) {
        bool abortedUntaken = false;
        {
            // Between the end of an operation and the window's EndOperation
            // the start event is still set: wait for a change instead of spinning.
            std::unique_lock lock(lock_);
            activeChanged_.wait(lock, [this] {
                return terminated_ || abortedUntaken_ || (active_ && startEvent_.IsSet());
            });
            if (terminated_)
                return;
            abortedUntaken = abortedUntaken_;
            abortedUntaken_ = false;
            handedOver_ = false;
            running_ = !abortedUntaken;
        }
        if (abortedUntaken)
            NotifyStatus(WM_FP_OPERATION_ABORTED);
        else
            RunOperation();
    }
}

void TOperationThread::RunOperation()
{
    TBaseOperation* operation;
    {
        std::lock_guard lock(lock_);
        operation = operation_.get();
    }
    // The window destroys the operation only after this loop has posted its end.
    while (operation && !aborted_ && operation->HasNextCommand()) {
        if (!SendNextCommand(*operation))
            break;
        answerEvent_.Wait();
        if (aborted_)
            break;
        uint16_t returnCode, fiscalStatus, printerStatus;
        TFieldList extras;
        {
            std::lock_guard lock(lock_);
            answerEvent_.Reset();
            returnCode = returnCode_;
            fiscalStatus = fiscalStatus_;
            printerStatus = printerStatus_;
            extras = answerExtras_;
        }
        if (!operation->ProcessAnswer(returnCode, fiscalStatus, printerStatus, extras)) {
            NotifyStatus(WM_FP_PROCESS_ERROR);
            aborted_ = true;
        }
    }
    bool aborted;
    {
        std::lock_guard lock(lock_);
        active_ = false;
        aborted = aborted_;
        running_ = false;
    }
    activeChanged_.notify_all();
    NotifyStatus(aborted ? WM_FP_OPERATION_ABORTED : WM_FP_OPERATION_END);
    ReachLinkPoint(TLinkPoint::OperationEnded);
}

bool TOperationThread::SendNextCommand(TBaseOperation& operation)
{
    commandFields_ = operation.GetNextCommand();
    ReachLinkPoint(TLinkPoint::OperationBeforeSend);
    TErrorType result;
    {
        // Handed over under the lock that an abort takes: a purge or a close
        // that came first keeps the command off the line, one that comes
        // after finds it with the port, which drops it.
        std::lock_guard lock(lock_);
        if (aborted_)
            return false;
        result = port_.SendFields(commandFields_);
    }
    if (result == EFP_Success)
        NotifyStatus(WM_FP_SEND_COMMAND);
    else if (result == EFP_E_ComClose)
        NotifyStatus(WM_FP_PORT_CLOSED);
    else
        NotifyStatus(WM_FP_SEND_ERROR);
    return true;
}

} // namespace kelt
