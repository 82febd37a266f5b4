#pragma once
// How the bench tells what ended a step on one of its printers: the printer
// refused (its return code and text), or the port or the line failed (the
// component's message and what to check, for this printer's port and speed).

#include <string>

namespace kelt {

class TPrinterSession;

enum class TStepOutcome : uint8_t { Ok, Refused, Failed, Cancelled, Skipped };

// "ok", "refused", "failed", "cancelled", "skipped": the report's words.
const char* OutcomeKey(TStepOutcome outcome);
// "correcto", "rechazado", "falló", "cancelado", "no se hizo".
const char* OutcomeText(TStepOutcome outcome);

struct TStepFailure {
    TStepOutcome outcome = TStepOutcome::Failed;
    std::string message;  // Spanish, UTF-8
};

// Right after a procedure threw EProcedureError with text: the printer's
// refusal, or the failure of the line with what to check.
TStepFailure DescribeFailure(TPrinterSession& session, const std::string& text);

} // namespace kelt
