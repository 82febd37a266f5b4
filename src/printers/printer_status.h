#pragma once
// One printer at a glance: what a status query and a clock query found, read
// on the printer's own worker, and the columns of the bench's table made of
// it in the status monitor's words and tones. The workbench's window and
// kelt-cli show the same columns.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/control_types.h"
#include "control/status_rows.h"
#include "link/link_types.h"
#include "printers/printer_list.h"
#include "procedures/printer_clock.h"

namespace kelt {

class TPrinterSession;

struct TPrinterStatus {
    // The status words came in an answer; without it only the failure counts.
    bool answered = false;
    TErrorType lastError = EFP_Success;
    // Why the printer could not be read (Spanish), empty when it was.
    std::string failure;
    uint16_t printerStatus = 0;
    uint16_t fiscalStatus = 0;
    uint16_t returnCode = 0;
    std::string returnText;
    int iconState = 3;  // the status monitor's picture of the printer

    // Decoded as the family decodes them.
    TFiscalMode fiscalMode = fmBlockade;
    bool techMode = false;
    TFiscalMemoryStatus fiscalMemory = fmsOK;
    TDocument document = dctNothing;
    bool online = true;
    bool printerError = false;
    bool coverOpen = false;
    TRollState receipt = rllNormal;

    // The printer's clock, and this computer's when it was read.
    std::optional<TFPDateTime> printerClock;
    TFPDateTime computerClock;
    // When the printer was read (this computer's clock).
    TFPDateTime readAt;
};

// Asks the printer for its status and its clock, on the worker's thread. A
// refusal of the status query still brings the status words; a failure of
// the line is kept as the failure. A stop request passes through (EJobCancelled).
TPrinterStatus ReadPrinterStatus(TPrinterSession& session);

// The columns, in their order.
enum class TStatusColumn : uint8_t {
    Name, Port, State, Mode, FiscalMemory, Document, Receipt, Cover, Online, ReturnCode, Clock, ReadAt
};
constexpr int kStatusColumns = 12;

struct TStatusCell {
    std::string text;  // Spanish, UTF-8
    TRowTone tone = TRowTone::Plain;
};

// The column's heading and its key in JSON.
std::string StatusColumnTitle(TStatusColumn column);
const char* StatusColumnKey(TStatusColumn column);

// A printer's cell; status null: never read yet.
TStatusCell StatusCell(const TPrinterEntry& printer, const TPrinterStatus* status, TStatusColumn column);

// The printer's clock less this computer's, in seconds, when both are known.
std::optional<long long> ClockOffsetSeconds(const TPrinterStatus& status);

// "Caja 1 (rfc2217://...)": the port as the technician gave it.
std::string PortText(const TPrinterEntry& printer);

} // namespace kelt
