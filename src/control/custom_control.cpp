#include "custom_control.h"

#include <thread>

#include "control/icon_state.h"
#include "control/tracked_operation.h"
#include "link/link_timeouts.h"
#include "platform/device_names.h"
#include "platform/tls_files.h"
#include "platform/message_catalog.h"

namespace kelt {

namespace {

// One slice of the default sync-mode wait: blocks on the window's queue, so a
// message is handled as soon as it is posted and nothing spins.
constexpr std::chrono::milliseconds kPumpSlice{50};

} // namespace

std::string FailureWords(const TLineFailure& failure, const std::string& otherwise)
{
    if (!failure.Known())
        return otherwise;
    std::string words = LineFaultName(failure.fault);
    if (!failure.detail.empty())
        words += " (" + failure.detail + ")";
    return words;
}

TFPCustomControl::TFPCustomControl(std::string storePath)
    : storePath_(std::move(storePath)),
      window_(std::make_shared<TMessageWindow>()),
      sentCommand_(std::make_shared<TSentCommandRecord>())
{
    window_->SetProcedure([this](const TWindowMessage& message) {
        // A comm thread's message from a port session that has ended and been
        // followed by another would act on the new one.
        if (message.param != 0 && message.param != port_->Session())
            return;
        WindowProc(message.message);
    });
    port_ = std::make_unique<TCommPortControl>(window_);
    // The store this control keeps its settings in also maps its ports, and
    // is read at every open: a mapping changed meanwhile applies at once.
    port_->SetDeviceResolver([path = storePath_](TCommPort port) {
        TUserStore store(path);
        store.Load();
        return DevicePathForPort(port, &store);
    });
    port_->SetTlsResolver([path = storePath_](TCommPort port) {
        TUserStore store(path);
        store.Load();
        return TlsFilesForPort(port, &store);
    });
    SetMessagePump({});
    ReadRegistry();
}

TFPCustomControl::~TFPCustomControl()
{
    // Nothing reaches this object once its destruction has begun, even if an
    // event loop still holds the window.
    window_->SetProcedure({});
    if (opThread_) {
        opThread_->EndThread();
        opThread_.reset();  // joined before the port goes
    }
    port_.reset();  // stops and joins the comm thread
}

void TFPCustomControl::SetMessagePump(std::function<void()> pump)
{
    if (pump)
        pump_ = std::move(pump);
    else
        pump_ = [window = window_.get()] { window->DispatchOne(kPumpSlice); };
}

void TFPCustomControl::PumpWhile(const std::function<bool()>& keepWaiting)
{
    while (keepWaiting())
        pump_();
}

void TFPCustomControl::PumpWhileUntil(const std::function<bool()>& keepWaiting,
                                      std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (keepWaiting() && std::chrono::steady_clock::now() < deadline)
        pump_();
}

// An aborted operation reports its end a moment later; that end must be handled
// before the next operation is handed over, or it would end the new one.
void TFPCustomControl::FinishEndedOperation()
{
    PumpWhileUntil([this] { return operationPending_; },
                   std::chrono::milliseconds(LinkTimeouts().purgeWaitMs));
}

TFPCustomControl::TLink TFPCustomControl::LinkNow() const
{
    return {commPort_, baudRate_, port_->DevicePath()};
}

// Opening a device may wait seconds on a network server: it runs off this
// thread while the window's messages keep flowing, as during a command.
TErrorType TFPCustomControl::OpenDevice()
{
    struct TOpening {
        bool& flag;
        explicit TOpening(bool& f) : flag(f) { flag = true; }
        ~TOpening() { flag = false; }
    } opening(opening_);
    std::atomic<bool> done{false};
    TErrorType result = EFP_E_BadInitialization;
    // The settings as they are now: a handler run by the pump may change them.
    const TCommPort port = commPort_;
    const TBaudRate baud = baudRate_;
    const TProtocolType protocol = protocol_;
    std::jthread opener([&] {
        result = port_->Open(port, baud, protocol);
        done = true;
        window_->Wake();
    });
    try {
        PumpWhile([&] { return !done; });
    } catch (...) {
        // A handler gave up waiting (Ctrl+C in the command line): a port
        // that opened meanwhile is nobody's and is closed again.
        opener.join();
        if (result == EFP_Success)
            port_->Close();
        throw;
    }
    opener.join();
    return result;
}

bool TFPCustomControl::OpenPort()
{
    if (state_ != EFP_S_Close) {
        lastError_ = EFP_E_ComAlreadyOpen;
        return false;
    }
    // Asked again from inside the wait of an open: that open decides.
    if (opening_) {
        lastError_ = EFP_E_OperationInProgress;
        return false;
    }
    lineFailure_ = {};
    lastError_ = OpenDevice();
    if (lastError_ != EFP_Success) {
        lineFailure_ = port_->LastFailure();
        // The log keeps why, where the technician looks later.
        log_.LogText(Tr("Port open failed") + ": " + FailureWords(lineFailure_, GetLastErrorMsg()));
        SurfaceLogFailure();
        return false;
    }
    if (!opThread_) {
        try {
            auto thread = std::make_unique<TOperationThread>(window_, *port_, &log_);
            thread->Start();
            opThread_ = std::move(thread);
        } catch (const std::exception&) {
            port_->Close();  // nobody could reach the open port otherwise
            lastError_ = EFP_E_BadInitialization;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    lastError_ = EFP_Success;
    closing_ = false;
    statusAnswered_ = statusAnswered_ && answeredLink_ == LinkNow();
    state_ = EFP_S_Idle;
    log_.LogText(Tr("Open port"));
    SurfaceLogFailure();
    if (OnOpen)
        OnOpen(*this);
    NotifyMonitor(TStatusMonitorEvent::PortOpened);
    return true;
}

bool TFPCustomControl::ClosePort()
{
    if (state_ == EFP_S_Close) {
        lastError_ = EFP_E_ComAlreadyClose;
        return false;
    }
    closing_ = true;
    state_ = EFP_S_Busy;
    if (opThread_) {
        opThread_->AbortOperation(false);
        std::this_thread::yield();
    }
    lastError_ = port_->Close();
    if (lastError_ != EFP_Success)
        return false;
    if (syncMode_)
        PumpWhile([this] { return state_ != EFP_S_Close || operationPending_; });
    lastError_ = EFP_Success;
    return true;
}

void TFPCustomControl::Purge()
{
    if (opThread_) {
        opThread_->AbortOperation(false);
        // The operation thread's current step ends before the port is purged:
        // a command it was about to hand over either stays off the line or is
        // with the port, which the purge then drops.
        opThread_->WaitUntilIdle(LinkTimeouts().purgeWaitMs);
    }
    port_->Purge();
    // The port has waited for the comm thread's cycle, so everything the
    // purged exchange posts is queued by now; handled later it would end the
    // next command.
    FinishEndedOperation();
    window_->DispatchPending();
    command_.clear();
    extras_.clear();
    lastError_ = EFP_Success;
    if (state_ != EFP_S_Close)
        state_ = EFP_S_Idle;
}

bool TFPCustomControl::RaiseOrFail()
{
    if (!handleError_)
        return false;
    ShowMonitorIfCreated();
    throw EFPError(GetLastErrorMsg());
}

bool TFPCustomControl::StartOperation(std::unique_ptr<TBaseOperation> operation)
{
    extras_.clear();
    lineFailure_ = {};
    if (autoOpenPort_ && state_ == EFP_S_Close && !OpenPort()) {
        operation.reset();
        return RaiseOrFail();
    }
    if (state_ == EFP_S_Idle && operationPending_)
        FinishEndedOperation();
    if (state_ == EFP_S_Busy || (state_ == EFP_S_Idle && operationPending_)) {
        operation.reset();
        lastError_ = EFP_E_OperationInProgress;
        return false;
    }
    if (state_ != EFP_S_Idle) {
        lastError_ = EFP_E_ComClose;
        operation.reset();
        return RaiseOrFail();
    }

    state_ = EFP_S_Busy;
    operationPending_ = true;
    opThread_->StartOperation(std::make_unique<TTrackedOperation>(std::move(operation), sentCommand_));
    lastError_ = EFP_Success;
    command_.clear();
    if (!syncMode_)
        return true;

    PumpWhile([this] { return state_ == EFP_S_Busy || operationPending_; });
    if (lastError_ != EFP_Success)
        return RaiseOrFail();
    if (returnCode_ != 0 && handleReturnCode_) {
        ShowMonitorIfCreated();
        throw EFPError(GetReturnCodeMsg());
    }
    return true;
}

bool TFPCustomControl::SendCommand()
{
    return StartOperation(std::make_unique<TCommandOperation>(command_));
}

void TFPCustomControl::CancelOperation()
{
    if (opThread_)
        opThread_->AbortOperation(true);
    PumpWhile([this] { return state_ == EFP_S_Busy || operationPending_; });
    command_.clear();
    extras_.clear();
}

bool TFPCustomControl::SetLogFile(const std::string& fileName, bool append)
{
    try {
        log_.SetFileName(fileName, append);
    } catch (const std::exception&) {
        lastError_ = EFP_E_OpenFileError;
        return false;
    }
    SurfaceLogFailure();
    return true;
}

void TFPCustomControl::SetLogHostPort(bool value)
{
    if (value == logHostPort_)
        return;
    if (value) {
        try {
            log_.Open();
        } catch (const std::exception&) {
            lastError_ = EFP_E_OpenFileError;
            return;
        }
        logFailureSurfaced_ = false;
    } else {
        log_.Close();
    }
    logHostPort_ = value;
    SurfaceLogFailure();
}

void TFPCustomControl::SurfaceLogFailure()
{
    if (!log_.WriteFailed() || logFailureSurfaced_)
        return;
    logFailureSurfaced_ = true;
    if (OnLogWriteError)
        OnLogWriteError(*this, log_.WriteError());
}

void TFPCustomControl::ClearLogWriteFailure()
{
    log_.ClearWriteFailure();
    logFailureSurfaced_ = false;
}

void TFPCustomControl::SetCommPort(TCommPort value)
{
    if (state_ != EFP_S_Close)
        return;
    commPort_ = value;
    SaveRegistry();
}

void TFPCustomControl::SetBaudRate(TBaudRate value)
{
    if (state_ != EFP_S_Close)
        return;
    baudRate_ = value;
    SaveRegistry();
}

void TFPCustomControl::SetLinkPair(TCommPort port, TBaudRate baud, bool persist)
{
    if (state_ != EFP_S_Close)
        return;
    commPort_ = port;
    baudRate_ = baud;
    if (persist)
        SaveRegistry();
}

void TFPCustomControl::SetProtocolType(TProtocolType value)
{
    if (state_ == EFP_S_Busy)
        return;
    protocol_ = value;
    port_->SetProtocol(value);
    SaveRegistry();
}

void TFPCustomControl::SetRegistryKey(const std::string& key)
{
    registryKey_ = key;
    ReadRegistry();
}

void TFPCustomControl::SetSyncMode(bool value)
{
    if (state_ == EFP_S_Busy) {
        lastError_ = EFP_E_OperationInProgress;
        return;
    }
    syncMode_ = value;
}

void TFPCustomControl::SetDialogs(std::unique_ptr<IFPDialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

bool TFPCustomControl::OpenConfigDialog()
{
    if (!dialogs_)
        return false;
    try {
        if (state_ != EFP_S_Close)
            return false;
        std::optional<TLinkSettings> chosen =
            dialogs_->RunConfigDialog({commPort_, baudRate_, protocol_, ReadDeviceMap(), ReadTlsMap()});
        if (!chosen)
            return false;
        // Straight into the fields: the port takes the protocol at the next open.
        commPort_ = chosen->commPort;
        baudRate_ = chosen->baudRate;
        protocol_ = chosen->protocol;
        SaveRegistry();
        // The ports' devices live beside the link settings; the next open reads them.
        SaveDeviceMap(chosen->devices);
        SaveTlsMap(chosen->tls);
        return true;
    } catch (...) {
        return false;
    }
}

bool TFPCustomControl::OpenStatusMonDialog()
{
    if (!dialogs_)
        return false;
    dialogs_->OpenStatusMonitor();
    return true;
}

int TFPCustomControl::GetIconState()
{
    if (dialogs_) {
        dialogs_->EnsureStatusMonitor();
        if (std::optional<int> state = dialogs_->StatusMonitorIconState())
            return *state;
    }
    return ComputeIconState(IconStateInputsOf(*this));
}

bool TFPCustomControl::Retranslate()
{
    if (!dialogs_)
        return false;
    dialogs_->Retranslate();
    return true;
}

void TFPCustomControl::ShowMonitorIfCreated()
{
    if (dialogs_)
        dialogs_->ShowStatusMonitorIfCreated();
}

void TFPCustomControl::NotifyMonitor(TStatusMonitorEvent event)
{
    if (dialogs_)
        dialogs_->NotifyStatusMonitor(event);
}

} // namespace kelt
