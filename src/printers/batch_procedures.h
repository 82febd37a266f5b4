#pragma once
// The work a bench does on many printers at once: only procedures that are
// safe to repeat on a printer (setting its clock, its lines, its logo, the
// full test, a sample ticket, an X report). A Z closing and fiscalization
// change the fiscal memory for good and are never among them.
//
// A batch runs its procedures in order on each printer's own worker; each
// gives one record for the report. After a line failure the printer's later
// procedures are not tried (they could only wait out the same silence); after
// a refusal they are. A stop request ends the running procedure at its next
// safe point, and any document left open in the printer is cancelled.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "control/mirra_types.h"
#include "printers/printer_failure.h"
#include "printers/printer_list.h"
#include "procedures/line_procedures.h"
#include "procedures/printer_clock.h"

namespace kelt {

class TPrinterSession;

enum class TBatchProcedure : uint8_t { Clock, Lines, Logo, FullTest, SampleTicket, XReport };

struct TBatchProcedureDef {
    TBatchProcedure procedure;
    const char* key;   // the command line's and the report's name: "clock"
    const char* name;  // what the technician reads: "Fecha y hora de la PC"
    const char* shortName;  // where room is short (a progress bar): "Reloj"
};

std::span<const TBatchProcedureDef> BatchProcedures();
const TBatchProcedureDef& BatchProcedureDef(TBatchProcedure procedure);
std::optional<TBatchProcedure> BatchProcedureByKey(const std::string& key);

// What the procedures need besides the printer.
struct TBatchInputs {
    // The header, trailer and establishment lines of a line configuration, in
    // markup (host code page), index as in a configuration; all thirty are sent.
    std::array<std::string, kConfigLineCount> lines{};
    // A bitmap file and its print resolution (0 "180 x 180 dpi" .. 5).
    std::string logoFile;
    TLogoQlty logoQuality = 0;
    // The full test writes its XML into a folder of each printer's own below this one.
    std::string diagDir;
    bool printFiscalCharsDoc = true;
    // The computer's clock; tests give their own.
    std::function<TFPDateTime()> now = LocalDateTimeNow;
};

// What one procedure did on one printer. Times are this computer's.
struct TBatchRecord {
    std::string printer;
    std::string port;
    TBatchProcedure procedure = TBatchProcedure::Clock;
    TFPDateTime start;
    TFPDateTime end;
    TStepOutcome outcome = TStepOutcome::Skipped;
    uint16_t returnCode = 0;
    std::string returnText;
    std::string message;                   // what happened, in Spanish
    std::vector<std::string> documents;    // numbers of the documents printed
    std::vector<std::string> files;        // paths written, whole
};

// Progress of one printer: the procedure (index into the batch's list) and,
// for those made of many commands, step of steps (0 steps: no count).
using TBatchProgress = std::function<void(size_t procedure, int step, int steps)>;

// Runs the procedures on the session's printer; one record each, in order.
// Called on the printer's worker.
std::vector<TBatchRecord> RunBatchOnPrinter(TPrinterSession& session, const std::vector<TBatchProcedure>& procedures,
                                            const TBatchInputs& inputs, const TBatchProgress& progress = {});

// What keeps the batch from starting, in Spanish (a logo file that is no
// bitmap, a procedure without what it needs); empty when nothing does. Checked
// before any printer is spoken to.
std::string BatchInputsProblem(const std::vector<TBatchProcedure>& procedures, const TBatchInputs& inputs);

// A folder name for a printer: letters, digits, "-", "_" and spaces kept,
// anything else "_".
std::string FolderNameFor(const std::string& printerName);

} // namespace kelt
