/*
 * Runs each printer command as one step: open the port if it is closed, send the command, then
 * pump the component until it is idle, and turn refusals and line failures into EProcedureError
 * with text for the user. Status text and the failure hook go out through the optional callbacks
 * before any throw. SyncFP builds on Run to cancel whatever document the component reports as
 * open.
 */
#include "procedures/printer_steps.h"

#include "control/message_table.h"
#include "control/mirra_host_control.h"
#include "procedures/line_advice.h"
#include "procedures/line_failure_texts.h"
#include "procedures/procedure_error.h"

namespace kelt {

bool TPrinterSteps::WaitForIdle()
{
    // Pumps the component one event at a time; a port that drops to closed while waiting ends the
    // loop with false instead of waiting forever.
    while (fp_.State() != EFP_S_Idle) {
        if (fp_.State() == EFP_S_Close)
            return false;
        fp_.PumpOnce();
    }
    return true;
}

void TPrinterSteps::ShowStatus(const std::string& text)
{
    if (OnStatusText)
        OnStatusText(text);
}

void TPrinterSteps::Fail(const std::string& text, bool printerFailure)
{
    if (printerFailure && OnPrinterFailure)
        OnPrinterFailure();
    throw EProcedureError(text);
}

std::string TPrinterSteps::DeviceTried() const
{
    // The device the port control tried, which a resolver may have chosen.
    std::string device = fp_.Port().DevicePath();
    return device.empty() ? PortDevicePath(fp_.CommPort()) : device;
}

std::string TPrinterSteps::FailureText(const std::string& componentText) const
{
    const std::string headline = LineFailureText(fp_.LastLineFailure(), DeviceTried()).headline;
    return headline.empty() ? componentText : headline;
}

std::string TPrinterSteps::WithAdvice(const std::string& text, TErrorType error) const
{
    const std::string advice =
        LineFailureAdvice(error, fp_.CommPort(), fp_.BaudRate(), DeviceTried(), fp_.LastLineFailure());
    return advice.empty() ? text : text + "\n\n" + advice;
}

void TPrinterSteps::OpenFPPort()
{
    if (fp_.State() != EFP_S_Close)
        return;
    // A port that opens but never reaches idle is treated like one that fails to open, and this
    // failure does not call OnPrinterFailure.
    if (!fp_.OpenPort() || !WaitForIdle())
        Fail(WithAdvice(FailureText(fp_.GetLastErrorMsg()), fp_.LastError()), false);
}

bool TPrinterSteps::CheckAnswer(bool result, bool quiet)
{
    // A port closed during the command ends the wait and counts as a failure.
    const bool idle = WaitForIdle();
    if (idle && result && fp_.LastError() == EFP_Success) {
        ShowStatus("Ultimo comando - " + fp_.GetLastCommandMsg());
        // A non-zero return code is the printer's refusal: quiet callers get false, while others
        // throw after the failure hook.
        if (fp_.ReturnCode() == 0)
            return true;
        const std::string refusal = fp_.GetReturnCodeMsg();
        ShowStatus(refusal);
        if (quiet)
            return false;
        Fail(refusal, true);
    }
    // A false result or a closed port with no recorded error is reported as a closed-port error,
    // so the user still gets a message and advice for the line.
    const TErrorType error = fp_.LastError() == EFP_Success ? EFP_E_ComClose : fp_.LastError();
    std::string failure = fp_.GetLastErrorMsg();
    if (fp_.LastError() == EFP_Success)
        failure = LookupMessage(EFP_E_ComClose, LastErrorTable(), kUnknownError);
    failure = FailureText(failure);
    ShowStatus(failure);
    Fail(WithAdvice(failure, error), true);
}

bool TPrinterSteps::SyncFP()
{
    // Status is queried quietly so a refusal does not stop the sync; the document and substate
    // read below are taken from the component after this query.
    RunQuiet([this] { return fp_.CmdGetStatus(); });

    switch (fp_.Document()) {
    case dctTicket:
        Run([this] { return fp_.CmdTckCancel(); });
        break;
    case dctTckInv:
    case dctDebitNote:
        Run([this] { return fp_.CmdTckInvCancel(); });
        break;
    case dctCredNote:
        Run([this] { return fp_.CmdCrNtCancel(); });
        break;
    case dctAudit:
        Run([this] { return fp_.CmdCancelDetailAudit(); });
        break;
    case dctNFH:
        // An NFH document is cancelled only while an account audit is in progress; other NFH
        // states are left as they are.
        if (fp_.FiscalSubStates() == fsAuditInProg)
            Run([this] { return fp_.CmdCancelDetailAcntAudit(); });
        break;
    case dctNFRoll:
        Run([this] { return fp_.CmdNFClose(true); });
        break;
    default:
        break;
    }

    if (fp_.FiscalSubStates() == fsLogoConfig)
        return RunQuiet([this] { return fp_.CmdCancelLogoLoad(); });
    return true;
}

} // namespace kelt
