/*
 * Wraps single printer commands for paper, cash drawers, dip switches and port speed. Each one
 * goes through TPrinterSteps::Run, so the port is opened when closed and the answer is checked
 * before the function returns, and any refusal or line failure ends it with EProcedureError.
 */
#include "procedures/printer_mechanics.h"

#include <limits>
#include <string>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

constexpr int32_t kDipSwitchField = 12;

} // namespace

void FeedPaper(TPrinterSteps& steps, TStation station, int lines)
{
    // 32767 is the largest 16-bit count, so the cast below never wraps.
    constexpr int kMaxLines = std::numeric_limits<int16_t>::max();
    if (lines < 1 || lines > kMaxLines)
        throw EProcedureError("La cantidad de líneas debe estar entre 1 y " + std::to_string(kMaxLines));
    steps.Run([&] { return steps.FP().CmdPaperFwd(station, static_cast<int16_t>(lines)); });
}

void CutPaper(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdPaperCut(); });
}

void LoadPaper(TPrinterSteps& steps, TStation station)
{
    steps.Run([&] { return steps.FP().CmdPaperLoad(station); });
}

void EjectPaper(TPrinterSteps& steps, TStation station, bool reverse)
{
    steps.Run([&] { return steps.FP().CmdPaperEject(station, reverse); });
}

void CancelPaperWait(TPrinterSteps& steps)
{
    steps.Run([&] { return steps.FP().CmdPaperCancelLoadWait(); });
}

void OpenCashDrawer(TPrinterSteps& steps, int drawer)
{
    steps.Run([&] { return steps.FP().CmdOpenCashDrawer(static_cast<int16_t>(drawer)); });
}

TDipSwitchCheck CheckDipSwitches(TPrinterSteps& steps)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.Run([&] { return fp.CmdGetFiscalChars(false); });
    TDipSwitchCheck check;
    // Field 12 is read from the component only after the fiscal-characteristics query above has
    // succeeded, so the read must follow the Run.
    check.value = fp.GetExtraBinField(kDipSwitchField);
    // Bits 0 and 1 must both be clear: a value of 0x04 allows a speed change, while 0x01 or 0x02
    // does not.
    check.baudChangeAllowed = (check.value & 3) == 0;
    return check;
}

void ConfigBaudRate(TPrinterSteps& steps, TBaudRate rate)
{
    steps.Run([&] { return steps.FP().CmdConfigBaudRate(rate); });
}

} // namespace kelt
