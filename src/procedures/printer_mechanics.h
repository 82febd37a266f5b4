#pragma once
// Paper on the three stations, the cash drawers and the printer's host-port
// speed: one command each. Every function throws EProcedureError.

#include <cstdint>

#include "control/control_types.h"
#include "link/link_types.h"

namespace kelt {

class TPrinterSteps;

// Lines 1 to 32767 (the command's count is a 16-bit number); other counts are
// refused before anything is sent.
void FeedPaper(TPrinterSteps& steps, TStation station, int lines);
void CutPaper(TPrinterSteps& steps);
void LoadPaper(TPrinterSteps& steps, TStation station);
void EjectPaper(TPrinterSteps& steps, TStation station, bool reverse);
// Ends the wait for a slip or validation paper (one command for both).
void CancelPaperWait(TPrinterSteps& steps);
// Drawer 1 or 2.
void OpenCashDrawer(TPrinterSteps& steps, int drawer);

struct TDipSwitchCheck {
    uint32_t value = 0;             // the dip-switch state, answer field 12
    bool baudChangeAllowed = false; // neither bit 0 nor bit 1 set
};
// Reads the printer's fiscal characteristics without printing them.
TDipSwitchCheck CheckDipSwitches(TPrinterSteps& steps);
// The printer takes the new speed once switched off and on.
void ConfigBaudRate(TPrinterSteps& steps, TBaudRate rate);

} // namespace kelt
