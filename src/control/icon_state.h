#pragma once
// The small picture of the printer's condition that the status monitor and
// the workbench's status bar show, derived from the control's state alone.

#include <cstdint>

#include "control/control_types.h"
#include "link/link_types.h"

namespace kelt {

class TFPCustomControl;

enum TIconState : int {
    icsNormal, icsBusy, icsInProcess, icsOffline, icsError, icsWarning, icsSlip, icsTraining,
    icsTechMode, icsBlocked, icsFiscalMem, icsNoPaper
};

struct TIconStateInputs {
    TComState state = EFP_S_Close;
    TErrorType lastError = EFP_Success;
    uint16_t returnCode = 0;
    TFiscalMode fiscalMode = fmBlockade;
    bool techMode = false;
    TFiscalMemoryStatus fiscalMemory = fmsOK;
    bool online = true;
    bool printerError = false;
    bool coverOpen = false;
    TRollState receipt = rllNormal;
    TRollState journal = rllNormal;
    bool journalReported = true;  // false for the family whose journal state means nothing
    bool statusAnswered = true;   // false while no answer has brought status words
};

TIconStateInputs IconStateInputsOf(const TFPCustomControl& control);

// Each later rule overrides the earlier ones; the port's state has the last word.
TIconState ComputeIconState(const TIconStateInputs& inputs);

// The English catalogue key of a state's panel text; "Normal" for any other number.
const char* IconStateText(int state);

} // namespace kelt
