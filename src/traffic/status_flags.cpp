/*
 * Turns the two 16-bit status words of an answer into named flags by matching them against tables
 * of bit groups. Each row is one state of one group, and a word shows the row when its bits under
 * the mask equal the row's value. Printer rows are matched in table order by Collect, which leaves
 * out rows whose value is zero. Fiscal rows are matched in two passes so that the mode comes
 * first, and document numbers past the table are added last. StatusFlags joins both lists, and
 * FlagsText turns any list into one line.
 */
#include "traffic/status_flags.h"

#include "platform/message_catalog.h"

namespace kelt {

namespace {

// A bit group of a status word in a given state. The text is a catalogue key,
// shown after the label's key when there is one.
struct TFlagRow {
    // The bits of the group; for a one-bit flag, mask and value are equal.
    uint16_t mask;
    uint16_t value;
    // Stable name handed out unchanged as TStatusFlag::id; it is never translated.
    const char* id;
    const char* label;
    const char* key;
};

// Example: word 0x0203 gives only station_slip, since 0x0203 & 0x0600 is 0x0200 and the receipt
// group reads 3, which no row names.
constexpr TFlagRow kPrinterRows[] = {
    {0x8000, 0x8000, "offline", nullptr, "Offline"},
    {0x4000, 0x4000, "printer_error", nullptr, "Printer error"},
    {0x2000, 0x2000, "cover_open", nullptr, "Cover open"},
    {0x1000, 0x1000, "drawer_open", nullptr, "Cash-Drawer open"},
    {0x0600, 0x0200, "station_slip", "Active station :", "Slip"},
    {0x0600, 0x0400, "station_validation", "Active station :", "Validation"},
    {0x0600, 0x0600, "station_micr", "Active station :", "MICR"},
    {0x0180, 0x0080, "slip_load_wait", "Slip : Status :", "Load wait"},
    {0x0180, 0x0100, "slip_remove_wait", "Slip : Status :", "Remove wait"},
    {0x0180, 0x0180, "slip_reserved", "Slip : Status :", "Reserved"},
    {0x0040, 0x0040, "slip_load_sensor", nullptr, "Slip load sensor"},
    {0x0020, 0x0020, "slip_remove_sensor", nullptr, "Slip remove sensor"},
    {0x0010, 0x0010, "slip_validation_sensor", nullptr, "Slip validation sensor"},
    {0x000C, 0x0004, "journal_near_end", nullptr, "Journal near end"},
    {0x000C, 0x0008, "journal_no_paper", nullptr, "Journal out of paper"},
    {0x0003, 0x0001, "receipt_near_end", nullptr, "Receipt near end"},
    {0x0003, 0x0002, "receipt_no_paper", nullptr, "Receipt out of paper"},
};

// Kept apart so that FiscalStatusFlags can report documents 10 to 15 with the same id and text as
// document 5.
constexpr TFlagRow kReservedDocument{0x000F, 0x0005, "document_reserved", "Doc. in progress :", "Reserved"};

constexpr TFlagRow kFiscalRows[] = {
    {0xC000, 0x0000, "mode_blocked", "Mode :", "Blocked"},
    {0xC000, 0x4000, "mode_manufacture", "Mode :", "Manufactured"},
    {0xC000, 0x8000, "mode_training", "Mode :", "Training"},
    {0xC000, 0xC000, "mode_fiscal", "Mode :", "Fiscalized"},
    {0x1000, 0x1000, "tech_mode", nullptr, "Tech Mode"},
    {0x0C00, 0x0400, "memory_almost_full", "Fiscal memory :", "Almost full"},
    {0x0C00, 0x0800, "memory_full", "Fiscal memory :", "FULL"},
    {0x0C00, 0x0C00, "memory_failure", "Fiscal memory :", "FAILURE"},
    {0x0080, 0x0080, "sales_period", nullptr, "Sales period open"},
    {0x000F, 0x0001, "document_ticket", "Doc. in progress :", "Ticket"},
    {0x000F, 0x0002, "document_ticket_invoice", "Doc. in progress :", "Ticket-invoice"},
    {0x000F, 0x0003, "document_credit_note", "Doc. in progress :", "Credit note"},
    {0x000F, 0x0004, "document_debit_note", "Doc. in progress :", "Debit note"},
    kReservedDocument,
    {0x000F, 0x0006, "document_audit", "Doc. in progress :", "Audit"},
    {0x000F, 0x0007, "document_nonfiscal_approved", "Doc. in progress :", "Non fiscal approved"},
    {0x000F, 0x0008, "document_nonfiscal_roll", "Doc. in progress :", "Non fiscal roll"},
    {0x000F, 0x0009, "document_nonfiscal_slip", "Doc. in progress :", "Non fiscal slip"},
    {0x0070, 0x0010, "substate_audit_port", "Substate :", "DGI Audit"},
    {0x0070, 0x0020, "substate_scanner", "Substate :", "Scanner setup"},
    {0x0070, 0x0030, "substate_logo", "Substate :", "Logo setup"},
    {0x0070, 0x0040, "substate_audit", "Substate :", "Audit"},
    {0x0070, 0x0050, "substate_reserved", "Substate :", "Reserved"},
    {0x0070, 0x0060, "substate_reserved", "Substate :", "Reserved"},
    {0x0070, 0x0070, "substate_reserved", "Substate :", "Reserved"},
};

// Documents 10 to 15 are reserved as well.
bool ReservedDocument(uint16_t word) { return (word & 0x000F) >= 10; }

std::string Text(const TFlagRow& row)
{
    // A flag that stands alone is just its translated key.
    if (!row.label)
        return Tr(row.key);
    std::string label = Tr(row.label);
    // Catalogue labels end in " :" for the status monitor's columns.
    while (!label.empty() && (label.back() == ' ' || label.back() == ':'))
        label.pop_back();
    // If the catalogue returns the label as is, "Doc. in progress :" and "Ticket" give "Doc. in
    // progress: Ticket".
    return label + ": " + Tr(row.key);
}

template <size_t N>
void Collect(const TFlagRow (&rows)[N], uint16_t word, std::vector<TStatusFlag>& flags)
{
    // A zero value is skipped, so a group at rest, which reads 0, adds nothing.
    for (const TFlagRow& row : rows)
        if ((word & row.mask) == row.value && row.value != 0)
            flags.push_back({row.id, Text(row)});
}

} // namespace

std::vector<TStatusFlag> PrinterStatusFlags(uint16_t word)
{
    std::vector<TStatusFlag> flags;
    Collect(kPrinterRows, word, flags);
    return flags;
}

std::vector<TStatusFlag> FiscalStatusFlags(uint16_t word)
{
    std::vector<TStatusFlag> flags;
    // The mode has no "at rest" state worth hiding: a blocked printer reads 00.
    for (const TFlagRow& row : kFiscalRows)
        if (row.mask == 0xC000 && (word & row.mask) == row.value)
            flags.push_back({row.id, Text(row)});
    // Second pass: everything but the mode, in table order; a zero document or substate matches no
    // row here.
    for (const TFlagRow& row : kFiscalRows)
        if (row.mask != 0xC000 && row.value != 0 && (word & row.mask) == row.value)
            flags.push_back({row.id, Text(row)});
    // Values 10 to 15 have no row of their own, so word 0xC00C reads Fiscalized and then
    // document_reserved, last.
    if (ReservedDocument(word))
        flags.push_back({"document_reserved", Text(kReservedDocument)});
    return flags;
}

std::vector<TStatusFlag> StatusFlags(uint16_t printerStatus, uint16_t fiscalStatus)
{
    // Printer flags come first, and the fiscal ones are appended after them.
    std::vector<TStatusFlag> flags = PrinterStatusFlags(printerStatus);
    std::vector<TStatusFlag> fiscal = FiscalStatusFlags(fiscalStatus);
    flags.insert(flags.end(), fiscal.begin(), fiscal.end());
    return flags;
}

std::string FlagsText(const std::vector<TStatusFlag>& flags)
{
    std::string text;
    for (const TStatusFlag& flag : flags) {
        // The separator goes only between texts: one flag gives its text alone, and none gives an
        // empty string.
        if (!text.empty())
            text += ", ";
        text += flag.text;
    }
    return text;
}

} // namespace kelt
