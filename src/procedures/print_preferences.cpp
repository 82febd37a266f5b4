/*
 * Sends and reads print preferences for the four document kinds, each held as a 14-bit set where
 * bit n stands for answer field n + 1. Sending masks the bits to the kind and spreads them as
 * booleans over that kind's set command. Reading runs the kind's query and rebuilds the bits from
 * the answer's boolean fields under the same mask. The ticket kinds also carry the
 * automatic-payment text, converted from markup on send and back on read.
 */
#include "procedures/print_preferences.h"

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/rt_format_tools.h"

namespace kelt {

namespace {

constexpr TPrefBits kLogo = 0x0400;
constexpr TPrefBits kShopLines = 0x0800;   // the non-fiscal document's; the tickets' automatic payment
constexpr int32_t kAutoPayField = 17;

bool Bit(TPrefBits bits, int position)
{
    // Example: bits 0x0401 are true at positions 0 and 10 and false elsewhere.
    return (bits >> position) & 1;
}

} // namespace

TPrefBits PrefMask(TPrefDocKind kind)
{
    switch (kind) {
    case TPrefDocKind::Ticket: return 0x3FFF;
    // 0x3FC7 is bits 0-2 and 6-13, the eleven flags CmdTckInvSetPref takes, so bits 3-5 are
    // dropped.
    case TPrefDocKind::TckInv: return 0x3FC7;
    // 0x37C6 is bits 1, 2, 6-10, 12 and 13, the nine flags CmdCrNtSetPref takes.
    case TPrefDocKind::CrNt: return 0x37C6;
    case TPrefDocKind::NonFiscal: return kLogo | kShopLines;
    }
    // Reached only for a value outside the enum, which then has no preferences.
    return 0;
}

bool HasAutoPayText(TPrefDocKind kind)
{
    return kind == TPrefDocKind::Ticket || kind == TPrefDocKind::TckInv;
}

void SendPrintPrefs(TPrinterSteps& steps, TPrefDocKind kind, TPrefBits bits, const std::string& autoPayText)
{
    TFPMirraHostControl& fp = steps.FP();
    const TPrefBits b = bits & PrefMask(kind);
    // Converted only for the two ticket kinds. The other set commands take no text.
    const std::string printerText = HasAutoPayText(kind) ? TKELTRTFormatTools().ToPrinterText(autoPayText) : "";
    switch (kind) {
    case TPrefDocKind::Ticket:
        steps.Run([&] {
            return fp.CmdTckSetPref(Bit(b, 0), Bit(b, 1), Bit(b, 2), Bit(b, 3), Bit(b, 4), Bit(b, 5), Bit(b, 6),
                                    Bit(b, 7), Bit(b, 8), Bit(b, 9), Bit(b, 10), Bit(b, 11), Bit(b, 12), Bit(b, 13),
                                    printerText);
        });
        break;
    case TPrefDocKind::TckInv:
        steps.Run([&] {
            return fp.CmdTckInvSetPref(Bit(b, 0), Bit(b, 1), Bit(b, 2), Bit(b, 6), Bit(b, 7), Bit(b, 8), Bit(b, 9),
                                       Bit(b, 10), Bit(b, 11), Bit(b, 12), Bit(b, 13), printerText);
        });
        break;
    case TPrefDocKind::CrNt:
        steps.Run([&] {
            return fp.CmdCrNtSetPref(Bit(b, 1), Bit(b, 2), Bit(b, 6), Bit(b, 7), Bit(b, 8), Bit(b, 9), Bit(b, 10),
                                     Bit(b, 12), Bit(b, 13));
        });
        break;
    case TPrefDocKind::NonFiscal:
        // The component inverts the establishment-lines bit on the wire.
        steps.Run([&] { return fp.CmdNFSetPref((b & kLogo) != 0, (b & kShopLines) != 0); });
        break;
    }
}

TPrefBits GetPrintPrefs(TPrinterSteps& steps, TPrefDocKind kind, std::string* autoPayText)
{
    TFPMirraHostControl& fp = steps.FP();
    switch (kind) {
    case TPrefDocKind::Ticket: steps.Run([&] { return fp.CmdTckGetPref(); }); break;
    case TPrefDocKind::TckInv: steps.Run([&] { return fp.CmdTckInvGetPref(); }); break;
    case TPrefDocKind::CrNt: steps.Run([&] { return fp.CmdCrNtGetPref(); }); break;
    case TPrefDocKind::NonFiscal: steps.Run([&] { return fp.CmdNFGetPref(); }); break;
    }
    const TPrefBits mask = PrefMask(kind);
    TPrefBits bits = 0;
    // Example: for the non-fiscal kind only positions 10 and 11 pass the mask, so only fields 11
    // and 12 are read, giving at most 0x0C00.
    for (int position = 0; position < 14; ++position)
        if (Bit(mask, position) && fp.GetExtraBoolField(position + 1))
            bits |= static_cast<TPrefBits>(1u << position);
    if (autoPayText && HasAutoPayText(kind))
        *autoPayText = TKELTRTFormatTools().FromPrinterText(fp.GetExtraPrintField(kAutoPayField));
    return bits;
}

void SendPrintPreferences(TPrinterSteps& steps, const TPrintPreferences& prefs)
{
    for (TPrefDocKind kind : kPrefDocKinds)
        SendPrintPrefs(steps, kind, prefs.Of(kind), prefs.autoPayText);
}

void ReceivePrintPreferences(TPrinterSteps& steps, TPrintPreferences& prefs)
{
    for (TPrefDocKind kind : kPrefDocKinds)
        prefs.Of(kind) = GetPrintPrefs(steps, kind, &prefs.autoPayText);
}

} // namespace kelt
