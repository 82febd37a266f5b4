/*
 * Turns each decoded status value into the text key and tone that a status row shows. Enumerated
 * values go through a linear lookup in small constant tables that pair each value with its look,
 * and a value that is not in its table gets a fallback. The fallback is Unknown for fiscal mode,
 * fiscal memory and station, and Reserved for sub-state, document, roll and slip. Boolean values
 * are handled by short functions. Caution and Alarm mark conditions that need attention, and the
 * indicator rows keep a fixed key while their tone switches between Lit and Dimmed.
 */
#include "control/status_rows.h"

#include <iterator>

namespace kelt {

namespace {

// The value is a plain int, so the enumerators of every table convert into it implicitly.
struct TValueRow {
    int value;
    TRowLook look;
};

// A value missing from its table reads as the table's fallback.
template <size_t N>
TRowLook Find(const TValueRow (&table)[N], int value, TRowLook fallback)
{
    // The search is linear and the first row whose value matches wins; the tables hold at most
    // fourteen rows.
    for (const TValueRow& row : table)
        if (row.value == value)
            return row.look;
    return fallback;
}

constexpr TRowLook kUnknown{"Unknown", TRowTone::Plain};
constexpr TRowLook kReserved{"Reserved", TRowTone::Plain};

constexpr TValueRow kFiscalModes[] = {
    {fmBlockade, {"Blocked", TRowTone::Plain}},
    {fmManufacture, {"Manufactured", TRowTone::Plain}},
    {fmTrainning, {"Training", TRowTone::Plain}},
    {fmFiscal, {"Fiscalized", TRowTone::Plain}},
};

// Almost full is only a caution, while a full or failed fiscal memory is an alarm.
constexpr TValueRow kFiscalMemory[] = {
    {fmsOK, {"Normal", TRowTone::Plain}},
    {fmsAlmostFull, {"Almost full", TRowTone::Caution}},
    {fmsFull, {"FULL", TRowTone::Alarm}},
    {fmsFailure, {"FAILURE", TRowTone::Alarm}},
};

constexpr TValueRow kSubStates[] = {
    {fsNothing, {"None", TRowTone::Plain}},
    {fsAuditPortSel, {"DGI Audit", TRowTone::Plain}},
    {fsScannerConfig, {"Scan", TRowTone::Plain}},
    {fsLogoConfig, {"Logo", TRowTone::Plain}},
    {fsAuditInProg, {"Audit", TRowTone::Plain}},
    {fsEJAuditInProg, {"EJAudit", TRowTone::Plain}},
};

constexpr TValueRow kDocuments[] = {
    {dctNothing, {"None", TRowTone::Plain}},
    {dctTicket, {"Ticket", TRowTone::Plain}},
    {dctTckInv, {"Ticket-invoice", TRowTone::Plain}},
    {dctCredNote, {"Credit note", TRowTone::Plain}},
    {dctAudit, {"Audit", TRowTone::Plain}},
    {dctNFH, {"Non fiscal approved", TRowTone::Plain}},
    {dctNFRoll, {"Non fiscal roll", TRowTone::Plain}},
    {dctNFSlip, {"Non fiscal slip", TRowTone::Plain}},
    {dctDebitNote, {"Debit note", TRowTone::Plain}},
    {dctCredDebit, {"Credit/Debit Note", TRowTone::Plain}},
    {dctRetCredDebit, {"Return Credit/Debit Note", TRowTone::Plain}},
    {dctGenReport, {"General report", TRowTone::Plain}},
    {dctDNF, {"Non fiscal", TRowTone::Plain}},
    {dctCheck, {"Check", TRowTone::Plain}},
};

// stRollSizeInSlip has a row, yet GetSelectedStation's table never produces it.
constexpr TValueRow kStations[] = {
    {stRoll, {"Roll", TRowTone::Plain}},
    {stSlip, {"Slip", TRowTone::Plain}},
    {stValid, {"Validation", TRowTone::Plain}},
    {stRollSizeInSlip, {"Roll size in slip", TRowTone::Plain}},
    {stMICR, {"MICR", TRowTone::Plain}},
};

// rllReserved has its own row, so a reserved pattern reads "Reserved" from the table rather than
// through the fallback, which has the same look.
constexpr TValueRow kRolls[] = {
    {rllNormal, {"Normal", TRowTone::Plain}},
    {rllNearEnd, {"Near end", TRowTone::Caution}},
    {rllNoPaper, {"NO PAPER", TRowTone::Alarm}},
    {rllReserved, {"Reserved", TRowTone::Plain}},
};

constexpr TValueRow kSlips[] = {
    {slpNormal, {"Normal", TRowTone::Plain}},
    {slpLoadWait, {"Load wait", TRowTone::Plain}},
    {slpRemoveWait, {"Remove wait", TRowTone::Plain}},
    {slpReserved, {"Reserved", TRowTone::Plain}},
};

// Only the sales period uses this; the tech mode has its own function because an active tech mode
// is a caution.
TRowLook Active(bool active)
{
    return {active ? "Active" : "Inactive", TRowTone::Plain};
}

} // namespace

TRowLook FiscalModeLook(TFiscalMode mode) { return Find(kFiscalModes, mode, kUnknown); }

TRowLook TechModeLook(bool active)
{
    return active ? TRowLook{"Active", TRowTone::Caution} : TRowLook{"Inactive", TRowTone::Plain};
}

TRowLook FiscalMemoryLook(TFiscalMemoryStatus status) { return Find(kFiscalMemory, status, kUnknown); }
TRowLook SalesPeriodLook(bool active) { return Active(active); }
TRowLook SubStateLook(TFiscalSubStates subState) { return Find(kSubStates, subState, kReserved); }
TRowLook DocumentLook(TDocument document) { return Find(kDocuments, document, kReserved); }

TRowLook OnlineLook(bool online)
{
    return online ? TRowLook{"Online", TRowTone::Plain} : TRowLook{"OFFLINE", TRowTone::Alarm};
}

TRowLook PrinterErrorLook(bool error)
{
    // No error yields an empty key, so the row shows no text at all.
    return error ? TRowLook{"ERROR", TRowTone::Alarm} : TRowLook{"", TRowTone::Plain};
}

// An open cover stops printing, so it also stands out in yellow.
TRowLook CoverLook(bool open)
{
    return {"Cover open", open ? TRowTone::Caution : TRowTone::Dimmed};
}

TRowLook CashDrawerLook(bool open)
{
    // As with the cover, the key never changes and only the tone tells open from closed.
    return {"Cash-Drawer open", open ? TRowTone::Lit : TRowTone::Dimmed};
}

TRowLook StationLook(TStation station) { return Find(kStations, station, kUnknown); }
TRowLook RollLook(TRollState state) { return Find(kRolls, state, kReserved); }
TRowLook SlipLook(TSlipState state) { return Find(kSlips, state, kReserved); }

// The look keeps the caller's pointer, so the key string must live as long as the look is used.
TRowLook SensorLook(const char* key, bool set)
{
    return {key, set ? TRowTone::Lit : TRowTone::Dimmed};
}

} // namespace kelt
