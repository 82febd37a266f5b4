/*
 * Adds printed test documents to three command handlers already on the simulator's command table:
 * the mechanism diagnostic, the ripple test and the fiscal characteristics. Wrap replaces each
 * handler with one that runs the old handler first. Only when that answer is ok and the command
 * asks for paper does it check the mechanism status. It then takes the printer lock through With
 * and lays out a TPaperDocument with one of the TPrint functions. A refusal from the mechanism
 * check or from the printing function replaces the whole answer with one that carries only that
 * return code. RegisterMirraTestDocuments must run after the base handlers are registered, because
 * a code with no handler is skipped.
 */
#include "mirra_test_documents.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"
#include "simulator.h"

namespace kelt {

namespace {

constexpr uint16_t kCmdPrtMechDiagDoc = 0x0201;
constexpr uint16_t kCmdRippleTest = 0x0204;
constexpr uint16_t kCmdGetFiscalChars = 0x020A;
constexpr uint16_t kPrintFiscalChars = 0x0001;

// The fields of the fiscal characteristics' answer.
enum TFiscalChar { fcVersion, fcCountry, fcMajor, fcMinor, fcBuild, fcMechId, fcMechName, fcFiscalMemory,
                   // Positions in a fiscal characteristics field list, in answer order; fcCount is
                   // only the number of fields.
                   fcJournalMemory, fcWorkMemory, fcJumper, fcDipSwitches, fcCount };

// The printable characters of the roll, from the space to the tilde.
constexpr char kFirstPrintable = 0x20;
// 95 characters, 0x20 through 0x7E; the diagnostic's character line and the ripple pattern both
// cycle over this range.
constexpr int kPrintables = 0x7F - kFirstPrintable;

using TPrint = uint16_t (*)(TPrinterData& d, const TSimCommand& command, const TSimAnswer& answer,
                            uint16_t printerStatus, const TFieldList& chars, TPaperDocument& paper);

// An out-of-range field reads as an empty string, so a short answer prints blanks instead of
// failing; the empty string must be static because the result is returned by reference.
const std::string& Char(const TFieldList& chars, TFiscalChar which)
{
    static const std::string none;
    return static_cast<size_t>(which) < chars.size() ? chars[which] : none;
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        // Two uppercase hex digits per byte plus the terminator fill pair exactly: a field "AB"
        // yields "4142", and an empty field yields an empty text.
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

const char* RollText(uint16_t bits)
{
    // Only the two low bits count, so callers shift the status to reach the other roll.
    switch (bits & 0x0003) {
    case 0: return "normal";
    case 1: return "poco papel";
    case 2: return "sin papel";
    default: return "reservado";
    }
}

// The model and the date every test document starts with.
void Head(TPaperDocument& paper, const TPrinterData& d, const TFieldList& chars, const std::string& title)
{
    paper.Centered(title);
    paper.Line(Char(chars, fcVersion));
    if (!d.serial.empty())
        paper.Line("Reg.: " + d.serial);
    DateLine(paper, d);
    paper.Rule();
}

// Roll (0) or slip (1), as the command asked; both go on the paper.
const char* Station(const TSimCommand& command)
{
    // Any extension other than 1, including 0 and unknown values, is reported as the roll.
    return command.extension == 1 ? "slip" : "rollo";
}

uint16_t MechanismDocument(TPrinterData& d, const TSimCommand& command, const TSimAnswer&, uint16_t status,
                           const TFieldList& chars, TPaperDocument& paper)
{
    Head(paper, d, chars, "DIAGNOSTICO DEL MECANISMO");
    paper.LeftRight("Mecanismo", Char(chars, fcMechId) + " - " + Char(chars, fcMechName));
    paper.LeftRight("Estacion", Station(command));
    paper.LeftRight("Tapa", "cerrada");
    paper.LeftRight("Papel rollo recibo", RollText(status));
    // The journal roll's bits sit two above the receipt roll's: status 0x0006 prints "sin papel"
    // for the receipt and "poco papel" for the journal.
    paper.LeftRight("Papel rollo diario", RollText(static_cast<uint16_t>(status >> 2)));
    paper.LeftRight("Cajon de dinero", (status & kPrinterDrawerOpen) ? "abierto" : "cerrado");
    paper.Rule();
    std::string all;
    // One line holding every printable character in order; at 95 characters it is longer than
    // kPaperColumns, so Line wraps it.
    for (int i = 0; i < kPrintables; ++i)
        all.push_back(static_cast<char>(kFirstPrintable + i));
    paper.Line(all);
    // Accented letters and symbols of the printer's code page.
    paper.Line("\xA0\x82\xA1\xA2\xA3\xA4\xA5\x81\x9A\xA8\xAD\xA6\xA7\xF8\x9C");
    paper.Rule();
    paper.Centered("FIN DEL DIAGNOSTICO");
    PrintDocument(d, paper, true);
    return kReturnOk;
}

uint16_t RippleTest(TPrinterData& d, const TSimCommand& command, const TSimAnswer&, uint16_t,
                    const TFieldList& chars, TPaperDocument& paper)
{
    // A missing first field becomes an empty text, which from_chars rejects, so the command then
    // fails as an invalid numeric value.
    const std::string& text = command.data.empty() ? std::string() : command.data[0];
    int lines = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lines);
    // The whole field must parse and fit a signed 16-bit value; "12x" or "40000" is refused before
    // anything is laid out.
    if (ec != std::errc() || end != text.data() + text.size() || lines < -32768 || lines > 32767)
        return kReturnInvalidNumeric;
    Head(paper, d, chars, "RIPPLE TEST");
    // A negative count passes validation but prints no ripple lines, so the header shows it as 0.
    paper.LeftRight(std::string("Estacion ") + Station(command), "Lineas " + std::to_string(std::max(lines, 0)));
    paper.Rule();
    for (int line = 0; line < lines; ++line) {
        std::string ripple;
        for (size_t column = 0; column < kPaperColumns; ++column)
            ripple.push_back(static_cast<char>(kFirstPrintable + (line + static_cast<int>(column)) % kPrintables));
        // Raw keeps each 42-column line exactly as built, with no wrapping.
        paper.Raw(ripple);
    }
    paper.Rule();
    PrintDocument(d, paper, true);
    return kReturnOk;
}

uint16_t FiscalCharacteristics(TPrinterData& d, const TSimCommand&, const TSimAnswer& answer, uint16_t,
                               const TFieldList&, TPaperDocument& paper)
{
    // The fields come from this command's own answer, not from the diagnostics list passed in, so
    // the paper matches what the command returned.
    const TFieldList& c = answer.data;
    Head(paper, d, c, "CARACTERISTICAS FISCALES");
    paper.LeftRight("Pais", Char(c, fcCountry));
    paper.LeftRight("Firmware", Char(c, fcMajor) + "." + Char(c, fcMinor) + "." + Char(c, fcBuild));
    paper.LeftRight("Mecanismo", Char(c, fcMechId) + " - " + Char(c, fcMechName));
    paper.LeftRight("Memoria fiscal", Char(c, fcFiscalMemory));
    paper.LeftRight("Memoria de transacciones", Char(c, fcJournalMemory));
    paper.LeftRight("Memoria de trabajo", Char(c, fcWorkMemory));
    paper.LeftRight("Jumper de servicio", Char(c, fcJumper) == "S" ? "conectado" : "desconectado");
    paper.LeftRight("Dip-switches", Hex(Char(c, fcDipSwitches)));
    paper.Rule();
    PrintDocument(d, paper, true);
    return kReturnOk;
}

void Wrap(TSimulator& sim, TPrinterState& printer, uint16_t code, bool (*prints)(const TSimCommand&), TPrint print)
{
    // The existing handler is captured by value and called first; when the code has no handler,
    // nothing is wrapped.
    TCommandHandler answer = sim.Commands().Handler(code);
    if (!answer)
        return;
    // sim and printer are captured by reference, so both must outlive the command table.
    sim.Commands().Register(code, [&sim, &printer, answer, prints, print](const TSimCommand& command) {
        TSimAnswer result = answer(command);
        // A failed answer, or a command that does not ask for paper, passes through unchanged with
        // nothing printed.
        if (result.returnCode != kReturnOk || !prints(command))
            return result;
        const uint16_t status = sim.PrinterStatus();
        uint16_t refusal = MechanismReady(status);
        if (refusal == kReturnOk) {
            // The characteristics are read before With, so the printer lock is held only while the
            // document is laid out and printed.
            const TFieldList chars = sim.Diagnostics().FiscalChars();
            refusal = printer.With([&](TPrinterData& d) {
                TPaperDocument paper;
                return print(d, command, result, status, chars, paper);
            });
        }
        // A refusal replaces the answer entirely: the command's data fields are dropped and only
        // the return code goes back.
        if (refusal != kReturnOk) {
            TSimAnswer refused;
            refused.returnCode = refusal;
            return refused;
        }
        return result;
    });
}

} // namespace

void RegisterMirraTestDocuments(TSimulator& sim, TPrinterState& printer)
{
    // The diagnostic and the ripple test print every time they succeed; the characteristics print
    // only when extension bit 0x0001 is set.
    Wrap(sim, printer, kCmdPrtMechDiagDoc, [](const TSimCommand&) { return true; }, MechanismDocument);
    Wrap(sim, printer, kCmdRippleTest, [](const TSimCommand&) { return true; }, RippleTest);
    Wrap(sim, printer, kCmdGetFiscalChars,
         [](const TSimCommand& command) { return (command.extension & kPrintFiscalChars) != 0; },
         FiscalCharacteristics);
}

} // namespace kelt
