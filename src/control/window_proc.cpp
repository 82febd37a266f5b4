// The host control's window procedure: what each message of the link's
// threads does to the control's state, in order, on the owner's thread.

#include <exception>
#include <utility>

#include "control/custom_control.h"
#include "control/tracked_operation.h"
#include "link/frame_format.h"
#include "link/link_messages.h"
#include "platform/message_catalog.h"

namespace kelt {

// A handler that throws must not cut a message's handling short (a sync-mode
// wait would never see its state change): the rest runs, then the first
// exception goes on to the window, which reports it.
class TFPCustomControl::TEventScope {
public:
    template <class Action>
    void Run(Action&& action)
    {
        try {
            action();
        } catch (...) {
            if (!first_)
                first_ = std::current_exception();
        }
    }
    void Finish()
    {
        if (first_)
            std::rethrow_exception(std::exchange(first_, nullptr));
    }

private:
    std::exception_ptr first_;
};

void TFPCustomControl::CommError(const char* logText, TErrorType error, TEventScope& events)
{
    log_.LogText(Tr(logText));
    if (opThread_)
        opThread_->OnCommError();
    // A NAK stays the reason even though the exchange then runs out of time.
    if (!(error == EFP_E_ReadTimeOut && lastError_ == EFP_E_NackReceived))
        lastError_ = error;
    lineFailure_ = port_->LastFailure();
    if (lineFailure_.Known())
        log_.LogText(Tr("Line failure") + ": " + FailureWords(lineFailure_, {}));
    if (OnError)
        events.Run([&] { OnError(*this); });
}

// The port refuses a command without saying why in its message; the reason
// follows from the fields it was given, checked the way the port checks them.
TErrorType TFPCustomControl::SendRefusal() const
{
    const TFieldList fields = sentCommand_->Get();
    size_t dataLength = 0;
    // STX, sequence, ETX and four checksum digits, and an FS between two fields.
    size_t frameLength = 7 + (fields.empty() ? 0 : fields.size() - 1);
    for (const std::string& field : fields) {
        std::string encoded;
        size_t length = 0;
        const TErrorType result = TCommPortControl::EncodeField(field, port_->Protocol(), encoded, length);
        if (result != EFP_Success)
            return result;
        dataLength += length;
        frameLength += encoded.size();
    }
    if (dataLength > kMaxCommandData || frameLength > kFrameBufferSize)
        return EFP_E_MaxDataLengthReached;
    return EFP_E_OperationInProgress;
}

void TFPCustomControl::WindowProc(uint32_t message)
{
    TEventScope events;
    auto fire = [&](const TFPNotifyEvent& event) {
        if (event)
            events.Run([&] { event(*this); });
    };
    auto fireText = [&](const TFPTextEvent& event, const std::string& value) {
        if (event)
            events.Run([&] { event(*this, value); });
    };
    auto monitor = [&](TStatusMonitorEvent event) {
        if (dialogs_)
            events.Run([&] { dialogs_->NotifyStatusMonitor(event); });
    };
    auto endOfOperation = [&] {
        if (opThread_)
            opThread_->EndOperation();
        operationPending_ = false;
    };

    switch (message) {
    case WM_FP_ACK:
        log_.LogHandshake(true, true);
        fire(OnAck);
        break;
    case WM_FP_NACK:
        log_.LogHandshake(true, false);
        lastError_ = EFP_E_NackReceived;
        fire(OnNack);
        break;
    case WM_FP_INTERMEDIATE:
        log_.LogIntermediate();
        fire(OnIntermediateAnswer);
        monitor(TStatusMonitorEvent::IntermediateAnswer);
        break;
    case WM_FP_COMMAND_END: {
        uint16_t returnCode = 0, fiscalStatus = 0, printerStatus = 0;
        TFieldList extras = extras_;
        if (port_->GetFinalAnswer(returnCode, fiscalStatus, printerStatus, extras)) {
            returnCode_ = returnCode;
            fiscalStatus_ = fiscalStatus;
            printerStatus_ = printerStatus;
            statusAnswered_ = true;
            answeredLink_ = LinkNow();
            extras_ = std::move(extras);
            if (opThread_)
                opThread_->OnCommandAnswer(returnCode_, fiscalStatus_, printerStatus_, extras_);
        } else {
            // Status words that cannot be read end the command like a lost answer.
            CommError("Read error", EFP_E_ReadTimeOut, events);
        }
        break;
    }
    case WM_FP_WRITE: {
        const std::string frame = port_->GetWriteFrame();
        log_.LogOutFrame(frame);
        fireText(OnWrite, frame);
        break;
    }
    case WM_FP_WRITE_ERROR:
        CommError("Write error", EFP_E_WriteError, events);
        break;
    case WM_FP_READ: {
        const std::string frame = port_->GetReadFrame();
        log_.LogInFrame(frame);
        fireText(OnRead, frame);
        break;
    }
    case WM_FP_READ_ERROR:
        CommError("Read error", EFP_E_ReadTimeOut, events);
        break;
    case WM_FP_ACK_SENT:
        log_.LogHandshake(false, true);
        fireText(OnWrite, std::string(1, static_cast<char>(ACK)));
        break;
    case WM_FP_NACK_SENT:
        log_.LogHandshake(false, false);
        fireText(OnWrite, std::string(1, static_cast<char>(NAK)));
        break;
    case WM_FP_THREAD_END:
        log_.LogText(Tr("Close port"));
        fire(OnClose);
        lastError_ = EFP_Success;
        state_ = EFP_S_Close;
        monitor(TStatusMonitorEvent::PortClosed);
        break;
    case WM_FP_SEND_COMMAND:
        if (OnSendCommand && opThread_)
            fireText(OnSendCommand, opThread_->GetSendCommand());
        monitor(TStatusMonitorEvent::CommandSent);
        break;
    case WM_FP_OPERATION_END:
        endOfOperation();
        fire(OnFinalAnswer);
        if (!closing_ && state_ == EFP_S_Busy)
            state_ = EFP_S_Idle;
        monitor(TStatusMonitorEvent::AnswerReceived);
        break;
    case WM_FP_PROCESS_ERROR:
        lastError_ = EFP_E_ProcessError;
        fire(OnError);
        monitor(TStatusMonitorEvent::OperationError);
        break;
    case WM_FP_OPERATION_ABORTED:
        endOfOperation();
        // Only from busy: after a refused command the port may already be closed.
        if (!closing_ && state_ == EFP_S_Busy)
            state_ = EFP_S_Idle;
        monitor(TStatusMonitorEvent::OperationCanceled);
        break;
    case WM_FP_PORT_CLOSED:
        lastError_ = EFP_E_ComClose;
        if (opThread_)
            opThread_->AbortOperation(false);
        state_ = EFP_S_Close;
        fire(OnError);
        monitor(TStatusMonitorEvent::OperationError);
        break;
    case WM_FP_SEND_ERROR:
        lastError_ = SendRefusal();
        if (opThread_)
            opThread_->AbortOperation(false);
        fire(OnError);
        if (!closing_ && state_ == EFP_S_Busy)
            state_ = EFP_S_Idle;
        monitor(TStatusMonitorEvent::OperationError);
        break;
    default:
        break;
    }
    events.Run([this] { SurfaceLogFailure(); });
    events.Finish();
}

} // namespace kelt
