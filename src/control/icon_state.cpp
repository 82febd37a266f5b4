/*
 * Collects the control's port state, errors and status words into one record, then turns that
 * record into an icon state through rules where later ones win. ComputeIconState reads only the
 * record, so it gives the same answer for hand-built inputs as for live ones. IconStateText turns
 * an icon state number into its panel key.
 */
#include "icon_state.h"

#include <iterator>
#include <string>

#include "custom_control.h"

namespace kelt {

TIconStateInputs IconStateInputsOf(const TFPCustomControl& control)
{
    TIconStateInputs in;
    in.state = control.State();
    in.lastError = control.LastError();
    in.returnCode = control.ReturnCode();
    in.fiscalMode = control.GetFiscalMode();
    in.techMode = control.GetTechMode();
    in.fiscalMemory = control.GetFiscalMemoryStatus();
    in.online = control.GetPrtOnline();
    in.printerError = control.GetPrtError();
    in.coverOpen = control.GetPrtCoverOpen();
    in.receipt = control.GetPrtReceiptState();
    in.journal = control.GetPrtJournalState();
    // Only the TFPSelvoHostControl family has its journal roll state ignored, and it is recognised
    // by its class name.
    in.journalReported = control.ClassName() != std::string("TFPSelvoHostControl");
    in.statusAnswered = control.StatusAnswered();
    return in;
}

namespace {

// What the status words say, over what the error said. Only words a printer
// has sent count: before any answer they are zeros, which read as blocked.
TIconState StatusWordsIcon(const TIconStateInputs& in, TIconState icon)
{
    switch (in.fiscalMode) {
    case fmBlockade: icon = icsBlocked; break;
    case fmManufacture: icon = icsTechMode; break;
    case fmTrainning: icon = icsTraining; break;
    case fmFiscal: break;
    }
    if (in.techMode)
        icon = icsTechMode;
    if (in.fiscalMemory != fmsOK)
        icon = icsFiscalMem;
    // A near-end receipt only warns. A missing receipt then overrides the warning on the next
    // line.
    if (!in.online || in.printerError || in.coverOpen || in.receipt == rllNearEnd)
        icon = icsWarning;
    if (in.receipt == rllNoPaper)
        icon = icsNoPaper;
    if (in.journalReported) {
        if (in.journal == rllNearEnd)
            icon = icsWarning;
        if (in.journal == rllNoPaper)
            icon = icsNoPaper;
    }
    return icon;
}

} // namespace

TIconState ComputeIconState(const TIconStateInputs& in)
{
    TIconState icon = icsNormal;
    // Any component error or any non-zero printer return code starts the icon at error.
    if (in.lastError != EFP_Success || in.returnCode != 0)
        icon = icsError;
    // Without status words the icon is offline unless an error was already seen. For example, a
    // read time-out before any answer shows error, not offline.
    if (in.statusAnswered)
        icon = StatusWordsIcon(in, icon);
    else if (icon != icsError)
        icon = icsOffline;
    // A closed port beats everything, an error included. Busy beats every rule except a closed
    // port.
    if (in.state == EFP_S_Close)
        icon = icsOffline;
    else if (in.state == EFP_S_Busy)
        icon = icsBusy;
    return icon;
}

const char* IconStateText(int state)
{
    static const char* const texts[] = {
        "Normal", "Busy", "In Process", "Offline", "Error", "Warning", "Slip", "Training",
        "Tech Mode", "Blocked", "Fiscal Mem.", "No paper",
    };
    // A negative number or any number past the table gives the Normal key.
    if (state < 0 || state >= static_cast<int>(std::size(texts)))
        return "Normal";
    return texts[state];
}

} // namespace kelt
