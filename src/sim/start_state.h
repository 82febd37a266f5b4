#pragma once
// The condition an emulated printer starts in, as a technician would find a
// printer on the bench: cover open, receipt roll near its end or out, fiscal
// memory almost full, another fiscal mode, a document left open. The start
// options of kelt-sim set it; tests and training use the same.
//
// Options, each taking one value:
//   --cover open|closed
//   --receipt normal|near-end|out
//   --memory ok|almost-full|full|failure
//   --mode fiscal|training|manufacture|blocked
//   --document none|ticket|nonfiscal

#include <cstdint>
#include <string>

namespace kelt {

struct TSimOptions;
class TSimulator;

// A document the printer was left in, as a point of sale that went down
// halfway through a sale leaves it.
enum class TSimStartDocument : uint8_t { None, Ticket, NonFiscal };

// True when name is one of the options above.
bool IsStartStateOption(const std::string& name);
// Applies one option with its value to the options' status words or to the
// start document; false, with the reason (Spanish), for a value it does not take.
bool ApplyStartStateOption(const std::string& name, const std::string& value, TSimOptions& options,
                           TSimStartDocument& document, std::string& error);

// Opens the start document through the printer's own commands, so that it is
// numbered and printed as one the host had opened; once the emulator has
// started. False, with the reason, when the printer's state refuses it (a
// blocked printer opens nothing).
bool OpenStartDocument(TSimulator& sim, TSimStartDocument document, std::string& error);

} // namespace kelt
