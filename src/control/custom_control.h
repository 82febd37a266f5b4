#pragma once
// The host control: the non-visual printer component an application owns. It
// keeps the link settings, opens and closes the port, runs operations on the
// link's threads and turns their window messages into state and events, on
// the owner's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "control/control_types.h"
#include "control/currency.h"
#include "control/fp_date.h"
#include "control/fp_dialogs.h"
#include "control/fp_error.h"
#include "control/message_table.h"
#include "link/comm_port_control.h"
#include "link/link_types.h"
#include "link/log_file.h"
#include "platform/line_failure.h"
#include "link/operation.h"
#include "link/operation_thread.h"
#include "platform/message_queue.h"
#include "platform/user_store.h"

namespace kelt {

// A line failure as the traffic log records it: the fault's name and what the
// device knew ("ConnectionRefused (caja1:3001)"); otherwise when none is known.
std::string FailureWords(const TLineFailure& failure, const std::string& otherwise);

class TFPCustomControl;
class TSentCommandRecord;

using TFPNotifyEvent = std::function<void(TFPCustomControl& sender)>;
using TFPTextEvent = std::function<void(TFPCustomControl& sender, const std::string& value)>;
using TFPProgressEvent = std::function<void(TFPCustomControl& sender, int step, int steps)>;

class TFPCustomControl {
public:
    static constexpr const char* DefaultRegistryKey = "\\SOFTWARE\\ORVEXFP";

    // storePath: the per-user settings file that stands in for the registry.
    explicit TFPCustomControl(std::string storePath = TUserStore::DefaultPath());
    virtual ~TFPCustomControl();
    TFPCustomControl(const TFPCustomControl&) = delete;
    TFPCustomControl& operator=(const TFPCustomControl&) = delete;

    // ---- Link --------------------------------------------------------------
    bool OpenPort();
    bool ClosePort();
    void Purge();
    // Takes the operation in every case.
    bool StartOperation(std::unique_ptr<TBaseOperation> operation);
    bool SendCommand();
    void CancelOperation();
    bool SetLogFile(const std::string& fileName, bool append);

    // ---- Dialogs (through the window layer; false without it) ---------------
    void SetDialogs(std::unique_ptr<IFPDialogs> dialogs);
    IFPDialogs* Dialogs() const { return dialogs_.get(); }
    bool OpenConfigDialog();
    bool OpenStatusMonDialog();
    int GetIconState();
    bool Retranslate();

    // ---- Properties ---------------------------------------------------------
    TCommPort CommPort() const { return commPort_; }
    void SetCommPort(TCommPort value);
    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate value);
    // Port and speed of the next open at once, with the port closed. Without
    // persist the per-user store keeps what it holds: a search that tries
    // pair after pair neither waits on the disk nor leaves a stray pair there.
    void SetLinkPair(TCommPort port, TBaudRate baud, bool persist);
    TProtocolType ProtocolType() const { return protocol_; }
    void SetProtocolType(TProtocolType value);
    const std::string& RegistryKey() const { return registryKey_; }
    // The per-user settings file: the link settings and the ports' devices.
    const std::string& StorePath() const { return storePath_; }
    void SetRegistryKey(const std::string& key);
    TComState State() const { return state_; }
    TErrorType LastError() const { return lastError_; }
    // Why the line failed (the last open, or the last command's exchange),
    // where its device could tell; none otherwise.
    TLineFailure LastLineFailure() const { return lineFailure_; }
    std::string ReturnCodeMsg() const { return GetReturnCodeMsg(); }
    std::string LastErrorMsg() const { return GetLastErrorMsg(); }
    uint16_t LastCommand() const { return GetLastCommand(); }
    std::string LastCommandMsg() const { return GetLastCommandMsg(); }
    int32_t ExtraFieldsCount() const { return GetExtraFieldsCount(); }
    uint16_t FiscalStatus() const { return fiscalStatus_; }
    uint16_t PrinterStatus() const { return printerStatus_; }
    uint16_t ReturnCode() const { return returnCode_; }
    // Status words have come in an answer since the port was opened; until
    // then they are zeros that mean nothing (zero would read as blocked). A
    // reopen of the very link they came on (port, speed, device) keeps them:
    // the printer that gave them is the one there.
    bool StatusAnswered() const { return statusAnswered_; }
    bool LogHostPort() const { return logHostPort_; }
    void SetLogHostPort(bool value);
    bool SyncMode() const { return syncMode_; }
    void SetSyncMode(bool value);
    bool AutoOpenPort() const { return autoOpenPort_; }
    void SetAutoOpenPort(bool value) { autoOpenPort_ = value; }
    bool HandleError() const { return handleError_; }
    void SetHandleError(bool value) { handleError_ = value; }
    bool HandleReturnCode() const { return handleReturnCode_; }
    void SetHandleReturnCode(bool value) { handleReturnCode_ = value; }

    TFiscalMode FiscalMode() const { return GetFiscalMode(); }
    bool TechMode() const { return GetTechMode(); }
    TFiscalMemoryStatus FiscalMemoryStatus() const { return GetFiscalMemoryStatus(); }
    bool SalesPeriod() const { return GetSalesPeriod(); }
    TDocument Document() const { return GetDocument(); }
    TFiscalSubStates FiscalSubStates() const { return GetFiscalSubStates(); }
    bool PrtOnline() const { return GetPrtOnline(); }
    bool PrtError() const { return GetPrtError(); }
    bool PrtCoverOpen() const { return GetPrtCoverOpen(); }
    bool PrtCashDrw() const { return GetPrtCashDrw(); }
    TStation PrtSelectedStation() const { return GetSelectedStation(); }
    TSlipState PrtSlipState() const { return GetSlipState(); }
    bool PrtSlipLoadSensor() const { return GetPrtSlipLoadSensor(); }
    bool PrtSlipRmvSensor() const { return GetPrtSlipRmvSensor(); }
    bool PrtSlipValidSensor() const { return GetPrtSlipValidSensor(); }
    TRollState PrtJournalState() const { return GetPrtJournalState(); }
    TRollState PrtReceiptState() const { return GetPrtReceiptState(); }

    // ---- Events (owner's thread only; an empty one is skipped) --------------
    TFPNotifyEvent OnOpen;
    TFPNotifyEvent OnClose;
    TFPNotifyEvent OnAck;
    TFPNotifyEvent OnNack;
    TFPNotifyEvent OnIntermediateAnswer;
    TFPTextEvent OnWrite;   // the whole frame; or the single byte 0x06 / 0x15 the host sent
    TFPTextEvent OnRead;    // the final answer's raw bytes
    TFPNotifyEvent OnFinalAnswer;
    TFPNotifyEvent OnError;
    TFPTextEvent OnSendCommand;  // the whole frame handed to the line
    // The traffic log could not be written (value: the reason); raised once
    // until ClearLogWriteFailure. The link carries on regardless.
    TFPTextEvent OnLogWriteError;
    // A multi-step operation had one more of its data commands answered:
    // step of steps, or of 0 steps when the printer decides how many follow.
    TFPProgressEvent OnOperationProgress;

    bool LogWriteFailed() const { return log_.WriteFailed(); }
    std::string LogWriteError() const { return log_.WriteError(); }
    void ClearLogWriteFailure();

    // ---- Building commands and reading answers -------------------------------
    bool InitCommand(uint16_t code, uint16_t extension);
    bool SendEmptyCommand(uint16_t code, uint16_t extension);
    bool AddDataField(const std::string& text);
    bool AddOptionalLn(bool present, const std::string& text);
    // Texts are single bytes: a print field takes host text in Windows-1252,
    // whose sixteen Spanish letters and signs become the printer's code page
    // (850); a data field travels as it stands. From UTF-8, convert first with
    // Utf8ToPrinterText (control/printer_text.h); GetExtraPrintField gives host
    // text back, PrinterBytesToUtf8 of GetExtraField gives UTF-8.
    bool AddPrintField(const std::string& text);
    bool AddIntDataField(int16_t value);
    bool AddInt32DataField(int32_t value);
    bool AddIntDataField(int16_t value, int16_t width);
    bool AddBinDataField(int16_t value);
    bool AddBoolDataField(bool value);
    static uint16_t AddMask(uint16_t mask, uint16_t bits) { return mask | bits; }
    static uint16_t AddBoolMask(uint16_t mask, bool flag, uint16_t bits)
    {
        return flag ? static_cast<uint16_t>(mask | bits) : mask;
    }
    // The fields of the command being built.
    const TFieldList& CommandFields() const { return command_; }

    int32_t GetExtraFieldsCount() const { return static_cast<int32_t>(extras_.size()); }
    // Fields count from 1.
    std::string GetExtraField(int32_t n);
    std::string GetExtraPrintField(int32_t n);
    int32_t GetExtraInt32Field(int32_t n);
    int16_t GetExtraIntField(int32_t n);
    bool GetExtraBoolField(int32_t n);
    uint32_t GetExtraBinField(int32_t n);
    TDate GetExtraDateField(int32_t n);
    TCurrency GetExtraCurrField(int32_t n, int16_t decimals);
    const TFieldList& ExtraFields() const { return extras_; }

    // ---- Status words and messages ------------------------------------------
    virtual TFiscalMode GetFiscalMode() const;
    bool GetTechMode() const;
    TFiscalMemoryStatus GetFiscalMemoryStatus() const;
    bool GetSalesPeriod() const;
    bool GetPrtOnline() const;
    bool GetPrtError() const;
    bool GetPrtCoverOpen() const;
    bool GetPrtCashDrw() const;
    TStation GetSelectedStation() const;
    TSlipState GetSlipState() const;
    bool GetPrtSlipLoadSensor() const;
    bool GetPrtSlipRmvSensor() const;
    bool GetPrtSlipValidSensor() const;
    TRollState GetPrtJournalState() const;
    virtual TRollState GetPrtReceiptState() const;
    virtual TDocument GetDocument() const = 0;
    virtual TFiscalSubStates GetFiscalSubStates() const = 0;

    std::string GetReturnCodeMsg() const;
    std::string GetLastErrorMsg() const;
    uint16_t GetLastCommand() const;
    std::string GetLastCommandMsg() const;

    // ---- Commands every family has ------------------------------------------
    bool CmdGetStatus();
    bool CmdGetInitError();
    bool CmdGetIntProcError();
    bool CmdConfigBaudRate(TBaudRate rate);
    bool CmdPrtMechDiagDoc(TStation station);
    bool CmdRippleTest(TStation station, int16_t lines);
    bool CmdGetFiscalChars(bool flag);
    bool CmdGetSystemEvents();
    bool CmdGetDebugInfo();
    bool CmdGetBlockInfo();

    // ---- Host plumbing -------------------------------------------------------
    // The hidden window the link's threads post to. In async mode the owner's
    // event loop dispatches it (DispatchMessages, or SetPostNotifier on it).
    const TWindowHandle& Window() const { return window_; }
    // Handles every message already posted; returns how many.
    int DispatchMessages() { return window_->DispatchPending(); }
    // Called repeatedly while a sync-mode wait lasts; it must handle the
    // window's messages (and may run another event loop). The default blocks
    // on the window's queue for a short slice.
    void SetMessagePump(std::function<void()> pump);
    // One turn of the installed pump, for callers that wait on the control themselves.
    void PumpOnce() { pump_(); }
    TCommPortControl& Port() { return *port_; }
    // The family's class name ("TFPMirraHostControl"); the status monitor
    // leaves out the journal for one family.
    virtual const char* ClassName() const { return "TFPCustomControl"; }

    // The ports' devices as this control's settings file maps them (empty
    // where a port keeps its own, all empty when the file cannot be read).
    TDeviceMap ReadDeviceMap() const;
    TTlsMap ReadTlsMap() const;

protected:
    // Installed by the family's constructor; the tables must outlive the control.
    void SetReturnCodeTable(TMessageTable table) { returnCodeTable_ = table; }
    void SetCommandNameTable(TMessageTable table) { commandNameTable_ = table; }
    // A family's own refusal before anything is sent (an operation that could not prepare).
    void SetLastError(TErrorType error) { lastError_ = error; }

    virtual void WindowProc(uint32_t message);

private:
    class TEventScope;

    void ReadRegistry();
    void SaveRegistry();
    void SaveDeviceMap(const TDeviceMap& devices);
    void SaveTlsMap(const TTlsMap& files);
    bool FieldEncodes(const std::string& text);
    bool RaiseOrFail();
    void ShowMonitorIfCreated();
    void NotifyMonitor(TStatusMonitorEvent event);
    void PumpWhile(const std::function<bool()>& keepWaiting);
    void PumpWhileUntil(const std::function<bool()>& keepWaiting, std::chrono::milliseconds limit);
    void FinishEndedOperation();
    TErrorType OpenDevice();
    void CommError(const char* logText, TErrorType error, TEventScope& events);
    TErrorType SendRefusal() const;
    void SurfaceLogFailure();
    // A port, its speed and the device it opened.
    struct TLink {
        TCommPort port = Com1;
        TBaudRate baud = br1200;
        std::string device;
        bool operator==(const TLink&) const = default;
    };
    TLink LinkNow() const;

    TErrorType lastError_ = EFP_Success;
    TLineFailure lineFailure_;
    std::string registryKey_ = DefaultRegistryKey;
    TMessageTable returnCodeTable_;
    TMessageTable commandNameTable_;
    std::string storePath_;
    TWindowHandle window_;
    std::unique_ptr<TCommPortControl> port_;
    TFieldList extras_;
    bool closing_ = false;
    bool opening_ = false;  // the port's device is being opened off this thread
    TCommPort commPort_ = Com1;
    TBaudRate baudRate_ = br1200;
    TProtocolType protocol_ = protocol_Compatible;
    TComState state_ = EFP_S_Close;
    uint16_t fiscalStatus_ = 0;
    uint16_t printerStatus_ = 0;
    uint16_t returnCode_ = 0;
    bool statusAnswered_ = false;
    TLink answeredLink_;   // the link the status words came on
    bool logHostPort_ = false;
    bool syncMode_ = false;
    bool autoOpenPort_ = false;
    bool handleError_ = false;
    bool handleReturnCode_ = false;
    TLogFile log_;
    bool logFailureSurfaced_ = false;
    std::unique_ptr<IFPDialogs> dialogs_;
    std::unique_ptr<TOperationThread> opThread_;
    TFieldList command_;

    // An operation handed to the operation thread whose end has not been
    // handled yet: the next one waits for it, so a late end never takes it.
    bool operationPending_ = false;
    std::shared_ptr<TSentCommandRecord> sentCommand_;
    std::function<void()> pump_;
};

} // namespace kelt
