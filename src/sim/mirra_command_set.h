#pragma once
// The Mirra command set of the emulator as data: one row per command with the
// fields it takes, the conditions checked before its handler runs, and the
// handler that changes the printer's state and fills the answer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/link_types.h"
#include "printer_state.h"
#include "sim_command.h"

namespace kelt {

// Printer status word bits the printer itself changes.
constexpr uint16_t kPrinterOffline = 0x8000;
constexpr uint16_t kPrinterError = 0x4000;
constexpr uint16_t kPrinterCoverOpen = 0x2000;
constexpr uint16_t kPrinterDrawerOpen = 0x1000;
constexpr uint16_t kPrinterStationMask = 0x0600;
constexpr uint16_t kPrinterSlipStateMask = 0x0180;
constexpr uint16_t kPrinterSlipLoadSensor = 0x0040;

struct TMirraContext {
    TPrinterData& d;
    const TSimCommand& command;
    uint16_t printerStatus;     // as answered; handlers may change device bits
    TFieldList answer;

    // The n-th data field after the code and the extension (from 0); empty
    // when the command has fewer.
    const std::string& Field(size_t n) const;
    size_t FieldCount() const { return command.data.size(); }
    uint16_t Extension() const { return command.extension; }
    bool Bit(uint16_t mask) const { return (command.extension & mask) != 0; }
    void Answer(std::string field) { answer.push_back(std::move(field)); }
    void AnswerBool(bool value) { answer.emplace_back(value ? "S" : "N"); }
    void AnswerNumber(int64_t value) { answer.push_back(std::to_string(value)); }
};

using TMirraHandler = uint16_t (*)(TMirraContext&);

// Conditions checked, in this order, before the handler runs.
enum TMirraCondition : uint8_t {
    kNoBlockade = 0x01,     // refused in blockade mode
    kNoDocument = 0x02,     // refused while any document is open
    kOutsideDay = 0x04,     // refused inside the fiscal day
    kPrints = 0x08,         // needs the mechanism online, closed and with paper
};

struct TMirraCommandDef {
    uint16_t code;
    uint8_t minFields;
    uint8_t maxFields;
    uint8_t conditions;
    TMirraHandler handler;
};

std::vector<TMirraCommandDef> MirraSetupCommands();
std::vector<TMirraCommandDef> MirraDeviceCommands();
std::vector<TMirraCommandDef> MirraReportCommands();
std::vector<TMirraCommandDef> MirraDocumentCommands();
std::vector<TMirraCommandDef> MirraHomologatedCommands();

// ---- field reading ----

bool AllDigits(const std::string& text);
// A decimal number of digits only; nullopt otherwise (also when empty).
std::optional<int64_t> Number(const std::string& text);
bool ValidCuit(const std::string& text);
// Valid day, month and two-digit year.
bool ValidDate(const std::string& ddmmyy);
bool ValidTime(const std::string& hhnnss);

// 0 when the mechanism can print, or why it cannot.
uint16_t MechanismReady(uint16_t printerStatus);

// ---- the fiscal day ----

// Opens the fiscal day when it is closed; 0 or the refusal.
uint16_t OpenDay(TPrinterData& d);
// 0x0804 when the open day is older than 48 hours.
uint16_t CheckDayAge(const TPrinterData& d);

} // namespace kelt
