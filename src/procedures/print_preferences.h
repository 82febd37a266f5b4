#pragma once
// The printer's print preferences per document kind: which optional lines each
// kind prints, and the automatic-payment text of the two ticket kinds.
//
// A kind's preferences are one bit per answer field of its query: bit n is
// field n + 1 (0x0001 pays info ... 0x2000 unit quantities), which is also the
// extension bit the set command carries. The non-fiscal document has two:
// its logo (0x0400, field 11) and its establishment lines (0x0800, field 12).

#include <array>
#include <cstdint>
#include <string>

namespace kelt {

class TPrinterSteps;

enum class TPrefDocKind : uint8_t { Ticket, TckInv, CrNt, NonFiscal };

using TPrefBits = uint16_t;

inline constexpr std::array<TPrefDocKind, 4> kPrefDocKinds = {TPrefDocKind::Ticket, TPrefDocKind::TckInv,
                                                              TPrefDocKind::CrNt, TPrefDocKind::NonFiscal};

// The preferences a kind has; the others are never sent nor read.
TPrefBits PrefMask(TPrefDocKind kind);
// Whether the kind carries the automatic-payment text.
bool HasAutoPayText(TPrefDocKind kind);

struct TPrintPreferences {
    std::array<TPrefBits, 4> bits{};   // by TPrefDocKind
    // The automatic-payment text in line markup ("^e" and so on), host code page.
    std::string autoPayText;

    TPrefBits& Of(TPrefDocKind kind) { return bits[static_cast<size_t>(kind)]; }
    TPrefBits Of(TPrefDocKind kind) const { return bits[static_cast<size_t>(kind)]; }
};

// Sends one kind's preferences (the bits outside its mask are ignored); the
// markup text goes, in its printer form, with the two ticket kinds only.
// Throws EProcedureError.
void SendPrintPrefs(TPrinterSteps& steps, TPrefDocKind kind, TPrefBits bits, const std::string& autoPayText);
// Reads one kind's preferences; its automatic-payment text, for the two ticket
// kinds, into *autoPayText when given, as markup. Throws EProcedureError.
TPrefBits GetPrintPrefs(TPrinterSteps& steps, TPrefDocKind kind, std::string* autoPayText = nullptr);

// The four kinds in order: ticket, ticket-invoice, credit note, non-fiscal.
// A failure ends the run; the kinds after it are not sent.
void SendPrintPreferences(TPrinterSteps& steps, const TPrintPreferences& prefs);
// The four kinds in order, each stored into prefs as soon as it is read, so a
// failure leaves the kinds read before it in place. The text ends as the
// ticket-invoice's, the last kind that has one.
void ReceivePrintPreferences(TPrinterSteps& steps, TPrintPreferences& prefs);

} // namespace kelt
