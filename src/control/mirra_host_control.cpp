// The Mirra host control itself: defaults, the status bits only this family
// gives a meaning to, the field builders its command table uses, replace
// lines and the multi-step operations the cancel commands look for.

#include "control/mirra_host_control.h"

#include <cstring>
#include <exception>

#include "control/mirra_commands.h"
#include "control/mirra_messages.h"
#include "link/link_messages.h"

namespace kelt {

namespace {

// Keeps a token alive for exactly as long as the operation object exists.
class TNamedOperation final : public TBaseOperation {
public:
    TNamedOperation(std::unique_ptr<TBaseOperation> inner, std::shared_ptr<const char> token)
        : inner_(std::move(inner)), token_(std::move(token))
    {
    }
    bool HasNextCommand() override { return inner_->HasNextCommand(); }
    const TFieldList& GetNextCommand() override { return inner_->GetNextCommand(); }
    bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                       const TFieldList& extras) override
    {
        return inner_->ProcessAnswer(returnCode, fiscalStatus, printerStatus, extras);
    }

private:
    std::unique_ptr<TBaseOperation> inner_;
    std::shared_ptr<const char> token_;
};

} // namespace

TFPMirraHostControl::TFPMirraHostControl(std::string storePath) : TFPCustomControl(std::move(storePath))
{
    SetProtocolType(protocol_Extended);
    SetReturnCodeTable(MirraReturnCodeTable());
    SetCommandNameTable(MirraCommandNameTable());
}

TFPMirraHostControl::~TFPMirraHostControl() = default;

TDocument TFPMirraHostControl::GetDocument() const
{
    switch (FiscalStatus() & 0x000F) {
    case 0: return dctNothing;
    case 1: return dctTicket;
    case 2: return dctTckInv;
    case 3: return dctCredNote;
    case 4: return dctDebitNote;
    case 6: return dctAudit;
    case 7: return dctNFH;
    case 8: return dctNFRoll;
    case 9: return dctNFSlip;
    default: return dctReserved;
    }
}

TFiscalSubStates TFPMirraHostControl::GetFiscalSubStates() const
{
    switch ((FiscalStatus() >> 4) & 0x0007) {
    case 0: return fsNothing;
    case 1: return fsAuditPortSel;
    case 2: return fsScannerConfig;
    case 3: return fsLogoConfig;
    case 4: return fsAuditInProg;
    default: return fsReserved;
    }
}

bool TFPMirraHostControl::AddArgField(char kind, const std::string& value)
{
    switch (kind) {
    case 'P': return AddPrintField(value);
    case 'D': return AddDataField(value);
    default: return false;
    }
}

bool TFPMirraHostControl::AddArgField(char kind, int16_t value)
{
    switch (kind) {
    case 'I': return AddIntDataField(value);
    case '4': return AddIntDataField(value, 4);
    case 'B': return AddBinDataField(value);
    case 'X': return AddDataField(WordLiteral(static_cast<uint16_t>(value)));
    default: return false;
    }
}

bool TFPMirraHostControl::AddArgField(char kind, bool value)
{
    return kind == 'L' && AddBoolDataField(value);
}

bool TFPMirraHostControl::RejectArgument()
{
    SetLastError(EFP_E_InvalidDataInField);
    return false;
}

// ---- Replace lines ---------------------------------------------------------

void TFPMirraHostControl::SetNextReplaceLns(int16_t line1, const std::string& text1, int16_t line2,
                                            const std::string& text2, int16_t line3, const std::string& text3)
{
    replaceSlots_ = {TReplaceSlot{line1, text1}, TReplaceSlot{line2, text2}, TReplaceSlot{line3, text3}};
    replaceLnsPending_ = true;
}

bool TFPMirraHostControl::AddReplaceLn(int16_t line, const std::string& text)
{
    // Line 0 names no line: the pair keeps its place empty.
    if (replaceLnsPending_ && line != 0)
        return AddIntDataField(line) && AddPrintField(text);
    return AddDataField({}) && AddDataField({});
}

bool TFPMirraHostControl::AddReplaceLnsFlds()
{
    for (const TReplaceSlot& slot : replaceSlots_)
        if (!AddReplaceLn(slot.line, slot.text))
            return false;
    replaceLnsPending_ = false;
    return true;
}

// ---- Multi-step operations ---------------------------------------------------

bool TFPMirraHostControl::StartNamedOperation(const char* className, std::unique_ptr<TBaseOperation> operation)
{
    auto token = std::make_shared<const char>('\0');
    // The name is compared as text, as the class names of the operations are.
    auto named = std::shared_ptr<const char>(token, className);
    namedOperation_ = named;
    return StartOperation(std::make_unique<TNamedOperation>(std::move(operation), std::move(named)));
}

bool TFPMirraHostControl::RunningOperationIs(const char* className) const
{
    if (State() != EFP_S_Busy)
        return false;
    const std::shared_ptr<const char> running = namedOperation_.lock();
    return running && std::strcmp(running.get(), className) == 0;
}

void TFPMirraHostControl::CancelRunningOperation(const char* className)
{
    if (RunningOperationIs(className))
        CancelOperation();
}

bool TFPMirraHostControl::StartReportingOperation(const char* className, std::unique_ptr<TBaseOperation> operation,
                                                  uint16_t dataCode, int steps)
{
    progress_ = TProgressPlan{className, dataCode, steps, 0};
    return StartNamedOperation(className, std::move(operation));
}

void TFPMirraHostControl::WindowProc(uint32_t message)
{
    // The command answered, read before the answer releases the operation
    // thread: that thread may hand over its next command at once.
    const uint16_t answered = message == WM_FP_COMMAND_END ? GetLastCommand() : 0;
    // An event handler that threw still lets the answer count; its error goes on afterwards.
    std::exception_ptr failure;
    try {
        TFPCustomControl::WindowProc(message);
    } catch (...) {
        failure = std::current_exception();
    }
    if (message == WM_FP_COMMAND_END)
        ReportProgress(answered);
    if (failure)
        std::rethrow_exception(failure);
}

// Runs on the owner's thread right after the answer was stored, so the last
// command and its return code are the ones just answered.
void TFPMirraHostControl::ReportProgress(uint16_t answered)
{
    if (!progress_.className || !RunningOperationIs(progress_.className))
        return;
    if (LastError() != EFP_Success || ReturnCode() != 0 || answered != progress_.dataCode)
        return;
    ++progress_.step;
    if (OnOperationProgress)
        OnOperationProgress(*this, progress_.step, progress_.steps);
}

} // namespace kelt
