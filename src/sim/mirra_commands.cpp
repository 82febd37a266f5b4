/*
 * Runs every Mirra command through one shared path and supplies the field checks and fiscal-day
 * helpers the command tables use. RegisterMirraCommands gathers the five tables and registers one
 * closure per row, and each call goes through Run. Run first takes on a fiscal status word set
 * from outside, then, inside the printer state, checks the row's conditions, runs the handler on a
 * TMirraContext and keeps its answer only on success. Afterwards the changed printer status word
 * and the new fiscal status word go back to the simulator. A shared value remembers the last
 * fiscal word published, so an outside change can be told apart.
 */
#include "mirra_commands.h"

#include <atomic>
#include <memory>

#include "mirra_command_set.h"
#include "mirra_return_codes.h"
#include "simulator.h"

namespace kelt {

namespace {

// Field returns a reference, so a missing field needs an empty string that outlives every call.
const std::string kNoField;

constexpr auto kDayLimit = std::chrono::hours(48);

// Field counts are checked before any state, so a command with the wrong count gets a field error
// even in blockade mode; the mechanism check comes last and returns MechanismReady's code
// directly.
uint16_t CheckConditions(const TMirraCommandDef& def, const TMirraContext& ctx)
{
    if (ctx.FieldCount() < def.minFields)
        return kReturnMissingFields;
    if (ctx.FieldCount() > def.maxFields)
        return kReturnExcessFields;
    if ((def.conditions & kNoBlockade) && ctx.d.mode == TSimMode::Blockade)
        return kReturnInvalidForState;
    if ((def.conditions & kNoDocument) && ctx.d.document.kind != TSimDocKind::None)
        return kReturnInvalidForState;
    if ((def.conditions & kOutsideDay) && ctx.d.day.open)
        return kReturnInsideDay;
    if (def.conditions & kPrints)
        return MechanismReady(ctx.printerStatus);
    return kReturnOk;
}

TSimAnswer Run(TSimulator& sim, TPrinterState& printer, const TMirraCommandDef& def, const TSimCommand& command,
               std::atomic<uint16_t>& published)
{
    const uint16_t outside = sim.FiscalStatus();
    // A fiscal word that differs from the one this code last published was set by someone else,
    // and is loaded into the printer data before the command sees it.
    if (outside != published.load())
        printer.AdoptFiscalStatus(outside);

    TSimAnswer answer;
    uint16_t printerStatus = sim.PrinterStatus();
    const uint16_t printerBefore = printerStatus;
    uint16_t fiscal = 0;
    printer.With([&](TPrinterData& d) {
        // The cashier has pushed the drawer shut since it sprang open.
        if (d.drawerJustOpened) {
            // Clearing the drawer bit on the command after OpenCashDrawer means the open drawer
            // shows in just one answer's status.
            printerStatus &= static_cast<uint16_t>(~kPrinterDrawerOpen);
            d.drawerJustOpened = false;
        }
        TMirraContext ctx{d, command, printerStatus, {}};
        answer.returnCode = CheckConditions(def, ctx);
        if (answer.returnCode == kReturnOk)
            answer.returnCode = def.handler(ctx);
        // A refused command answers no data.
        if (answer.returnCode == kReturnOk)
            answer.data = std::move(ctx.answer);
        // Status changes a handler made are kept even when the command is refused.
        printerStatus = ctx.printerStatus;
        fiscal = d.FiscalStatus();
    });
    if (printerStatus != printerBefore)
        sim.SetPrinterStatus(printerStatus);
    // Updated before the word is handed to the simulator, so the next command compares against
    // exactly this value.
    published = fiscal;
    sim.SetFiscalStatus(fiscal);
    return answer;
}

} // namespace

const std::string& TMirraContext::Field(size_t n) const
{
    return n < command.data.size() ? command.data[n] : kNoField;
}

uint16_t MechanismReady(uint16_t s)
{
    if (s & kPrinterOffline)
        return kReturnOffline;
    if (s & kPrinterError)
        return kReturnHardwareError;
    if (s & kPrinterCoverOpen)
        return kReturnPrintError;
    // Either roll out of paper stops the mechanism.
    if ((s & 0x0003) == 0x0002 || (s & 0x000C) == 0x0008)
        return kReturnNoPaper;
    return kReturnOk;
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<int64_t> Number(const std::string& text)
{
    // Fifteen digits keep stoll well inside int64_t; leading zeros are accepted, so "007" is 7.
    if (!AllDigits(text) || text.size() > 15)
        return std::nullopt;
    return std::stoll(text);
}

bool ValidCuit(const std::string& text)
{
    if (text.size() != 11 || !AllDigits(text))
        return false;
    static constexpr int kWeights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (size_t i = 0; i < 10; ++i)
        sum += (text[i] - '0') * kWeights[i];
    // Weighted check digit: for "2012345678?" the weighted sum is 148 and 148 % 11 is 5, so the
    // last digit must be 6; a remainder of 0 gives 11, taken as 0, and a result of 10 matches no
    // digit.
    int check = 11 - sum % 11;
    if (check == 11)
        check = 0;
    return check != 10 && check == text[10] - '0';
}

bool ValidDate(const std::string& ddmmyy)
{
    if (ddmmyy.size() != 6 || !AllDigits(ddmmyy))
        return false;
    const int day = std::stoi(ddmmyy.substr(0, 2));
    const int month = std::stoi(ddmmyy.substr(2, 2));
    // Two-digit years are read as 2000 to 2099, so "290224" is valid (2024 is leap) and "290223"
    // is not.
    const int year = 2000 + std::stoi(ddmmyy.substr(4, 2));
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool ValidTime(const std::string& hhnnss)
{
    if (hhnnss.size() != 6 || !AllDigits(hhnnss))
        return false;
    // Each pair is bounded only from above: "235959" passes, while "240000" and "126000" do not.
    return std::stoi(hhnnss.substr(0, 2)) < 24 && std::stoi(hhnnss.substr(2, 2)) < 60 &&
           std::stoi(hhnnss.substr(4, 2)) < 60;
}

uint16_t OpenDay(TPrinterData& d)
{
    if (d.day.open)
        return kReturnOk;
    if (d.memory == TSimMemory::Full || d.memory == TSimMemory::Failure)
        return kReturnMemoryFull;
    // The day record is replaced whole, so its totals, counts, first ticket and journal start from
    // their defaults for the new day.
    d.day = TSimDay{};
    d.day.open = true;
    d.day.openedAt = d.Now();
    return kReturnOk;
}

uint16_t CheckDayAge(const TPrinterData& d)
{
    // Only an open day ages, and exactly 48 hours still passes.
    if (d.day.open && d.Now() - d.day.openedAt > kDayLimit)
        return kReturnDayExpired;
    return kReturnOk;
}

void RegisterMirraCommands(TSimulator& sim, TPrinterState& printer)
{
    std::vector<TMirraCommandDef> all;
    for (auto part : {MirraSetupCommands, MirraDeviceCommands, MirraReportCommands, MirraDocumentCommands,
                      MirraHomologatedCommands}) {
        auto defs = part();
        all.insert(all.end(), defs.begin(), defs.end());
    }
    // The last published fiscal word lives in one shared atomic that every registered closure
    // holds, so it outlives this function and all commands compare against the same value.
    auto published = std::make_shared<std::atomic<uint16_t>>(sim.FiscalStatus());
    for (const auto& def : all) {
        // sim and printer are captured by reference and must outlive the registered commands; each
        // closure keeps its own copy of the row.
        sim.Commands().Register(def.code, [&sim, &printer, def, published](const TSimCommand& command) {
            return Run(sim, printer, def, command, *published);
        });
    }
}

} // namespace kelt
