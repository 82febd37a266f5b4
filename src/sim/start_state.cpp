/*
 * Parses the start-state options into bits of the two status words or into a start document, and
 * opens that document once the emulator runs. Each status option owns a mask in one word; a value
 * clears that mask and sets its own bits. So options on different masks combine, and a repeated
 * option keeps its last value. The document is opened by dispatching the printer's own command
 * through the emulator's command table.
 */
#include "sim/start_state.h"

#include <cstdio>
#include <iterator>

#include "sim/mirra_command_set.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"

namespace kelt {

namespace {

struct TChoice {
    const char* value;
    uint16_t bits;
};

// One option: which bits of which status word its values set.
struct TWordOption {
    const char* name;
    bool fiscalWord;  // else the printer status word
    // The bits the option owns; every choice's bits lie within this mask, so clearing it first
    // leaves the word's other bits unchanged.
    uint16_t mask;
    const TChoice* choices;
    size_t count;
};

constexpr TChoice kCover[] = {{"closed", 0}, {"open", kPrinterCoverOpen}};
constexpr TChoice kReceipt[] = {{"normal", 0x0000}, {"near-end", 0x0001}, {"out", 0x0002}};
constexpr TChoice kMemory[] = {{"ok", 0x0000}, {"almost-full", 0x0400}, {"full", 0x0800}, {"failure", 0x0C00}};
constexpr TChoice kMode[] = {{"blocked", 0x0000}, {"manufacture", 0x4000}, {"training", 0x8000}, {"fiscal", 0xC000}};

constexpr TWordOption kWordOptions[] = {
    {"--cover", false, kPrinterCoverOpen, kCover, std::size(kCover)},
    {"--receipt", false, 0x0003, kReceipt, std::size(kReceipt)},
    {"--memory", true, 0x0C00, kMemory, std::size(kMemory)},
    {"--mode", true, 0xC000, kMode, std::size(kMode)},
};

constexpr const char* kDocumentOption = "--document";

struct TDocumentChoice {
    const char* value;
    TSimStartDocument document;
};

constexpr TDocumentChoice kDocuments[] = {
    {"none", TSimStartDocument::None},
    {"ticket", TSimStartDocument::Ticket},
    {"nonfiscal", TSimStartDocument::NonFiscal},
};

// Lists the values an option takes, comma-separated in table order, for its error message.
template <class Choice>
std::string Allowed(const Choice* choices, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ", ") + std::string(choices[i].value);
    return text;
}

} // namespace

bool IsStartStateOption(const std::string& name)
{
    if (name == kDocumentOption)
        return true;
    for (const TWordOption& option : kWordOptions)
        if (name == option.name)
            return true;
    return false;
}

bool ApplyStartStateOption(const std::string& name, const std::string& value, TSimOptions& options,
                           TSimStartDocument& document, std::string& error)
{
    if (name == kDocumentOption) {
        for (const TDocumentChoice& choice : kDocuments) {
            if (value == choice.value) {
                document = choice.document;
                return true;
            }
        }
        error = name + ": valor desconocido «" + value + "» (use " + Allowed(kDocuments, std::size(kDocuments)) + ")";
        return false;
    }
    for (const TWordOption& option : kWordOptions) {
        if (name != option.name)
            continue;
        for (size_t i = 0; i < option.count; ++i) {
            if (value != option.choices[i].value)
                continue;
            uint16_t& word = option.fiscalWord ? options.fiscalStatus : options.printerStatus;
            // Example: --memory full on a fiscal word 0xC400 gives (0xC400 & ~0x0C00) | 0x0800 =
            // 0xC800.
            word = static_cast<uint16_t>((word & ~option.mask) | option.choices[i].bits);
            return true;
        }
        error = name + ": valor desconocido «" + value + "» (use " + Allowed(option.choices, option.count) + ")";
        return false;
    }
    // Reached for a name no table knows; IsStartStateOption tells a caller this in advance.
    error = "opción desconocida «" + name + "»";
    return false;
}

bool OpenStartDocument(TSimulator& sim, TSimStartDocument document, std::string& error)
{
    uint16_t code = 0;
    const char* what = "";
    switch (document) {
    // Nothing to open: None succeeds without dispatching anything.
    case TSimStartDocument::None: return true;
    case TSimStartDocument::Ticket: code = 0x0A01; what = "un tique"; break;
    case TSimStartDocument::NonFiscal: code = 0x0E01; what = "un documento no fiscal"; break;
    }
    TSimCommand command;
    command.sequence = 0x81;
    command.code = code;
    command.codeValid = true;
    // The document was opened before the cover or the paper gave trouble.
    const uint16_t status = sim.PrinterStatus();
    // The status is zeroed only for the dispatch and restored at once, so the status the start
    // options chose stays in place for the host.
    sim.SetPrinterStatus(0);
    const TSimAnswer answer = sim.Commands().Dispatch(command);
    sim.SetPrinterStatus(status);
    // Any code other than kReturnOk fails the start, and the code is written as four hex digits,
    // e.g. 0x1A as 001A.
    if (answer.returnCode != kReturnOk) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", answer.returnCode);
        error = std::string("no se puede empezar con ") + what + " abierto en ese estado (código " + hex + ")";
        return false;
    }
    return true;
}

} // namespace kelt
