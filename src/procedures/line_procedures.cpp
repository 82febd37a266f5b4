/*
 * Sends and reads single configuration lines. Each function maps the flat index onto the printer's
 * header, trailer or establishment-line command and converts markup to or from printer text. Each
 * command runs as one TPrinterSteps step. The group functions walk a group's ten indices in order.
 */
#include "procedures/line_procedures.h"

#include <stdexcept>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/rt_format_tools.h"

namespace kelt {

namespace {

constexpr int kShopFirst = 20;

void CheckIndex(int index)
{
    // Rejects an index outside 0 to 29 before any command is built, so a bad index never reaches
    // the printer.
    if (index < 0 || index >= kConfigLineCount)
        throw std::out_of_range("line index " + std::to_string(index));
}

} // namespace

int FirstLineIndex(TLineGroup group)
{
    switch (group) {
    case TLineGroup::lgHeaders:
        return 0;
    case TLineGroup::lgTrailers:
        return 10;
    case TLineGroup::lgShopLines:
        break;
    }
    // Establishment lines, and any value outside the enum, start at 20.
    return kShopFirst;
}

int LineCount(TLineGroup)
{
    // Every group has ten lines, whichever group is asked for.
    return 10;
}

void SendLine(TPrinterSteps& steps, int index, const std::string& markup)
{
    CheckIndex(index);
    const std::string line = TKELTRTFormatTools().ToPrinterText(markup);
    TFPMirraHostControl& fp = steps.FP();
    if (index < 10)
        steps.Run([&] { return fp.CmdSetHeaderLine(static_cast<int16_t>(index + 1), line); });
    else if (index < kShopFirst)
        steps.Run([&] { return fp.CmdSetTrailerLine(static_cast<int16_t>(index - 9), line); });
    else
        steps.Run([&] { return fp.CmdSetShopInfoLine(static_cast<TShopInfoLine>(index - kShopFirst), line); });
}

std::string ReceiveLine(TPrinterSteps& steps, int index)
{
    CheckIndex(index);
    TFPMirraHostControl& fp = steps.FP();
    if (index < 10)
        steps.Run([&] { return fp.CmdGetHeaderLine(static_cast<int16_t>(index + 1)); });
    else if (index < kShopFirst)
        steps.Run([&] { return fp.CmdGetTrailerLine(static_cast<int16_t>(index - 9)); });
    else
        steps.Run([&] { return fp.CmdGetShopInfoLine(static_cast<TShopInfoLine>(index - kShopFirst)); });
    // The line's text comes back in the first extra print field, whichever of the three commands
    // ran.
    return TKELTRTFormatTools().FromPrinterText(fp.GetExtraPrintField(1));
}

void SendLines(TPrinterSteps& steps, TLineGroup group, const std::function<std::string(int index)>& markupOf)
{
    const int first = FirstLineIndex(group);
    // markupOf is called just before its line is sent, so a throw from either one stops the loop
    // at that index.
    for (int index = first; index < first + LineCount(group); ++index)
        SendLine(steps, index, markupOf(index));
}

void ReceiveLines(TPrinterSteps& steps, TLineGroup group,
                  const std::function<void(int index, const std::string& markup)>& received)
{
    const int first = FirstLineIndex(group);
    for (int index = first; index < first + LineCount(group); ++index)
        received(index, ReceiveLine(steps, index));
}

} // namespace kelt
