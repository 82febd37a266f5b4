/*
 * Emulates the printer's detailed audits: a start command checks its fields and the printer's
 * state, picks the journal's closings in the range and turns them into fixed-width records,
 * continue commands hand those out a few at a time, and end prints the report once every record is
 * out, while cancel drops it unprinted. Both command sets share one TAuditRun behind a mutex, so
 * one audit runs at a time and each set's continue, end and cancel act only on an audit its own
 * start began. While it runs, d.audit and d.subState show it in the status.
 */
#include "audit_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "mirra_printing.h"
#include "printer_state.h"
#include "simulator.h"
#include "state_handler.h"

namespace kelt {

namespace {

constexpr uint16_t kAuditForState = 0x0101;
constexpr uint16_t kAuditExcessFields = 0x0203;
constexpr uint16_t kAuditMissingFields = 0x0204;
constexpr uint16_t kAuditBadNumber = 0x0208;
constexpr uint16_t kAuditBadDate = 0x020C;
constexpr uint16_t kAuditBadExtension = 0x0211;
constexpr uint16_t kAuditNoData = 0x0807;
constexpr uint16_t kAuditBadRange = 0x0808;
constexpr uint16_t kAuditDataLeft = 0x0809;

// One set's five codes; counter selects the odd record kinds, the counter title on the report and
// the NFH kind in the status.
struct TAuditSet {
    uint16_t startByDate, startByZ, continueCode, endCode, cancelCode;
    bool counter;
};

// Entry 0 is the fiscal set, entry 1 the counter set; the handlers keep pointers to these entries,
// which static storage keeps valid.
constexpr TAuditSet kAuditSets[] = {
    {0x0812, 0x0813, 0x0814, 0x0815, 0x0816, false},
    {0x0822, 0x0823, 0x0824, 0x0825, 0x0826, true},
};

// The audit being handed out; one at a time, whichever set started it.
struct TAuditRun {
    std::mutex lock;
    bool active = false;
    // Points into kAuditSets; Continue and End compare it with their own set to refuse the other
    // set's audit.
    const TAuditSet* set = nullptr;
    std::vector<std::string> records;
    size_t next = 0;
    // What the report printed at the end shows.
    bool byDate = false;
    // The start command's two fields as received, already accepted by AuditedClosings, so
    // DetailPaper can parse them.
    TFieldList range;
    std::vector<TSimZClosing> closings;
};

// ddmmyy as the roll shows a date.
std::string RollDate(const std::string& ddmmyy)
{
    // Any other length is shown unchanged; 150324 becomes 15/03/24.
    if (ddmmyy.size() != 6)
        return ddmmyy;
    return ddmmyy.substr(0, 2) + "/" + ddmmyy.substr(2, 2) + "/" + ddmmyy.substr(4, 2);
}

// The report the printer prints of a detailed audit it has handed out whole:
// the range, one block per daily closing, the totals.
void DetailPaper(TPaperDocument& paper, const TPrinterData& d, const TAuditRun& run)
{
    IssuerLines(paper, d);
    paper.Line(VatRespText(d.vatResp));
    paper.Line("P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4));
    DateLine(paper, d);
    paper.Centered(run.set->counter ? "AUDITORIA DETALLADA (CONTADOR)" : "AUDITORIA DETALLADA");
    paper.Rule();
    if (run.byDate) {
        paper.LeftRight("Desde fecha:", RollDate(run.range[0]));
        paper.LeftRight("Hasta fecha:", RollDate(run.range[1]));
    } else {
        // In Z mode the fields passed ZNumber at start, so they are plain digits and stoull has
        // something to parse.
        paper.LeftRight("Desde Z:", Padded(std::stoull(run.range[0]), 4));
        paper.LeftRight("Hasta Z:", Padded(std::stoull(run.range[1]), 4));
    }
    paper.LeftRight("Cierres Z:", std::to_string(run.closings.size()));
    for (const TSimZClosing& z : run.closings) {
        paper.Rule();
        paper.LeftRight("Z " + Padded(z.number, 4), RollDate(z.date));
        paper.LeftRight("Ventas", Money(z.totalSales));
        paper.LeftRight("IVA", Money(z.totalTaxes));
        paper.LeftRight("Notas de credito", Money(z.totalCreditNotes));
        paper.LeftRight("IVA notas de credito", Money(z.totalCreditTaxes));
        paper.LeftRight("Documentos fiscales", std::to_string(z.countDF));
        paper.LeftRight("Documentos cancelados", std::to_string(z.countDFCancelled));
    }
    paper.Rule();
    const TSimZClosing sum = AuditTotals(run.closings);
    paper.LeftRight("Total ventas", Money(sum.totalSales));
    paper.LeftRight("Total IVA", Money(sum.totalTaxes));
    paper.LeftRight("Total notas de credito", Money(sum.totalCreditNotes));
    paper.LeftRight("IVA notas de credito", Money(sum.totalCreditTaxes));
    paper.Rule();
    ModeLines(paper, d);
}

// Right-aligned digits of a fixed width; a larger value keeps its last digits.
std::string Digits(int64_t value, int width)
{
    // The sign is dropped; 12345 at width 4 gives 2345, and 7 gives 0007.
    std::string text = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(text.size()) > width)
        return text.substr(text.size() - static_cast<size_t>(width));
    return std::string(static_cast<size_t>(width) - text.size(), '0') + text;
}

// Left-aligned text of a fixed width.
std::string Text(const std::string& value, int width)
{
    // Truncates or pads with spaces: "ABC" at width 5 gives "ABC  ".
    std::string text = value.substr(0, static_cast<size_t>(width));
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

bool OnlyDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidAuditDate(const std::string& ddmmyy)
{
    // Only length, digits, month 1 to 12 and day 1 to 31 are checked, whatever the month.
    if (ddmmyy.size() != 6 || !OnlyDigits(ddmmyy))
        return false;
    const int day = std::stoi(ddmmyy.substr(0, 2));
    const int month = std::stoi(ddmmyy.substr(2, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// ddmmyy as yymmdd, which orders like the dates.
std::string Sortable(const std::string& ddmmyy)
{
    // 150324 gives 240315; these compare as strings, year first, then month, then day.
    return ddmmyy.substr(4, 2) + ddmmyy.substr(2, 2) + ddmmyy.substr(0, 2);
}

std::optional<int32_t> ZNumber(const std::string& text)
{
    // Five digits at most keeps stoi well inside int; an empty or signed field is refused.
    if (!OnlyDigits(text) || text.size() > 5)
        return std::nullopt;
    return std::stoi(text);
}

uint16_t Start(TAuditRun& run, const TAuditSet& set, bool byDate, TPrinterData& d, const TSimCommand& command)
{
    // Only bit 0 of the extension may be set. The checks run extension, field count, state, then
    // range, so a malformed command is refused before the state is looked at.
    if ((command.extension & ~0x0001) != 0)
        return kAuditBadExtension;
    if (command.data.size() < 2)
        return kAuditMissingFields;
    if (command.data.size() > 2)
        return kAuditExcessFields;
    // An audit already running, of either set, blocks a new one, as do blockade mode and an open
    // document.
    if (run.active || d.mode == TSimMode::Blockade || d.document.kind != TSimDocKind::None)
        return kAuditForState;

    std::vector<TSimZClosing> chosen;
    if (const uint16_t refused = AuditedClosings(d, byDate, command.data, chosen); refused != kReturnOk)
        return refused;

    // The run is filled only after every check passed, so a refused start leaves the run and the
    // printer data unchanged.
    run.active = true;
    run.set = &set;
    run.records = AuditRecords(d, chosen, set.counter);
    run.next = 0;
    run.byDate = byDate;
    run.range = command.data;
    run.closings = std::move(chosen);
    // The status shows the audit as the host decodes it: the fiscal set as
    // a document of its own, the counter set as a homologated document in
    // the audit substate; either way the host knows what cancels it.
    d.audit = set.counter ? TSimDocKind::NFH : TSimDocKind::Audit;
    d.subState = TSimSubState::AuditInProg;
    return kReturnOk;
}

uint16_t Continue(TAuditRun& run, const TAuditSet& set, const TSimCommand& command, TFieldList& answer)
{
    if (command.extension != 0)
        return kAuditBadExtension;
    if (!command.data.empty())
        return kAuditExcessFields;
    if (!run.active || run.set != &set)
        return kAuditForState;
    std::string text;
    // Up to kAuditRecordsPerAnswer records are joined in one field, then "S" while records remain
    // or "N" after the last. Five closings give seven records: answers of 3 ("S"), 3 ("S") and 1
    // ("N"); another continue then returns an empty field and "N".
    const size_t last = std::min(run.records.size(), run.next + kAuditRecordsPerAnswer);
    for (; run.next < last; ++run.next)
        text += run.records[run.next];
    answer.push_back(text);
    answer.emplace_back(run.next < run.records.size() ? "S" : "N");
    return kReturnOk;
}

uint16_t End(TAuditRun& run, const TAuditSet& set, TPrinterData& d, const TSimCommand& command, bool cancel)
{
    if (command.extension != 0)
        return kAuditBadExtension;
    if (!command.data.empty())
        return kAuditExcessFields;
    if (!run.active || run.set != &set)
        return kAuditForState;
    // End refuses while records remain; cancel skips both this check and the printing.
    if (!cancel && run.next < run.records.size())
        return kAuditDataLeft;
    if (!cancel) {
        TPaperDocument paper;
        DetailPaper(paper, d, run);
        PrintDocument(d, paper, true);
    }
    run.active = false;
    run.records.clear();
    run.closings.clear();
    d.audit = TSimDocKind::None;
    d.subState = TSimSubState::Nothing;
    return kReturnOk;
}

} // namespace

// chosen is cleared first, so it is empty after any refusal. Closings keep d.zClosings' order, and
// AuditRecords takes the header's first and last closing from its front and back.
uint16_t AuditedClosings(const TPrinterData& d, bool byDate, const TFieldList& range,
                         std::vector<TSimZClosing>& chosen)
{
    chosen.clear();
    if (range.size() < 2)
        return kAuditMissingFields;
    if (byDate) {
        const std::string& from = range[0];
        const std::string& to = range[1];
        if (!ValidAuditDate(from) || !ValidAuditDate(to))
            return kAuditBadDate;
        if (Sortable(from) > Sortable(to))
            return kAuditBadRange;
        for (const TSimZClosing& z : d.zClosings)
            if (z.date.size() == 6 && Sortable(z.date) >= Sortable(from) && Sortable(z.date) <= Sortable(to))
                chosen.push_back(z);
    } else {
        const auto from = ZNumber(range[0]);
        const auto to = ZNumber(range[1]);
        if (!from || !to)
            return kAuditBadNumber;
        // Z number 0 is refused as a bad range, as is a range that runs backwards; a valid range
        // with no closing inside gives kAuditNoData.
        if (*from == 0 || *from > *to)
            return kAuditBadRange;
        for (const TSimZClosing& z : d.zClosings)
            if (z.number >= *from && z.number <= *to)
                chosen.push_back(z);
    }
    if (chosen.empty())
        return kAuditNoData;
    return kReturnOk;
}

TSimZClosing AuditTotals(const std::vector<TSimZClosing>& closings)
{
    // Amounts and counts are added to a default-built TSimZClosing; last-document numbers take the
    // maximum instead.
    TSimZClosing sum;
    for (const TSimZClosing& z : closings) {
        sum.totalSales += z.totalSales;
        sum.totalTaxes += z.totalTaxes;
        sum.totalCreditNotes += z.totalCreditNotes;
        sum.totalCreditTaxes += z.totalCreditTaxes;
        sum.lastTckInvBC = std::max(sum.lastTckInvBC, z.lastTckInvBC);
        sum.lastTckInvA = std::max(sum.lastTckInvA, z.lastTckInvA);
        sum.lastCredNoteBC = std::max(sum.lastCredNoteBC, z.lastCredNoteBC);
        sum.lastCredNoteA = std::max(sum.lastCredNoteA, z.lastCredNoteA);
        sum.lastRemito = std::max(sum.lastRemito, z.lastRemito);
        sum.countDF += z.countDF;
        sum.countDNFH += z.countDNFH;
        sum.countDNF += z.countDNF;
        sum.countCreditNotes += z.countCreditNotes;
        sum.countDFCancelled += z.countDFCancelled;
        sum.countBlocks += z.countBlocks;
    }
    return sum;
}

std::vector<std::string> AuditRecords(const TPrinterData& d, const std::vector<TSimZClosing>& closings,
                                      bool counterSet)
{
    // odd adds one to each kind character: '0', '2', '7' for the fiscal set, '1', '3', '8' for the
    // counter set.
    const char odd = counterSet ? 1 : 0;
    std::vector<std::string> records;
    if (closings.empty())
        return records;

    // Header, 92 characters: kind, CUIT 11, business name 40, serial 10, today's date 6, point of
    // sale 4, then the first and last closing's number 4 and date 6 each.
    std::string header(1, static_cast<char>('0' + odd));
    header += Text(d.cuit, 11) + Text(d.businessName, 40) + Text(d.serial, 10) + Text(DateField(d.Now()), 6);
    header += Digits(d.pointOfSale, 4);
    header += Digits(closings.front().number, 4) + Text(closings.front().date, 6);
    header += Digits(closings.back().number, 4) + Text(closings.back().date, 6);
    records.push_back(header);

    for (const TSimZClosing& z : closings) {
        // One record per closing, 131 characters: amounts take 9 digits, document numbers and
        // counts 8, blocks 4.
        std::string r(1, static_cast<char>('2' + odd));
        r += Text(z.date, 6) + Digits(z.number, 4) + Digits(z.totalSales, 9) + Digits(z.totalTaxes, 9);
        r += Digits(z.lastTckInvBC, 8) + Digits(z.lastTckInvA, 8);
        r += Digits(z.totalCreditNotes, 9) + Digits(z.totalCreditTaxes, 9);
        r += Digits(z.lastCredNoteBC, 8) + Digits(z.lastCredNoteA, 8) + Digits(z.lastRemito, 8);
        r += Digits(z.countDF, 8) + Digits(z.countDNFH, 8) + Digits(z.countDNF, 8);
        r += Digits(z.countCreditNotes, 8) + Digits(z.countDFCancelled, 8) + Digits(z.countBlocks, 4);
        records.push_back(r);
    }

    const TSimZClosing sum = AuditTotals(closings);
    // Summary, 161 characters: the amount totals widen to 18 digits and the block count to 8.
    std::string s(1, static_cast<char>('7' + odd));
    s += Digits(sum.totalSales, 18) + Digits(sum.totalTaxes, 18);
    s += Digits(sum.lastTckInvBC, 8) + Digits(sum.lastTckInvA, 8);
    s += Digits(sum.totalCreditNotes, 18) + Digits(sum.totalCreditTaxes, 18);
    s += Digits(sum.lastCredNoteBC, 8) + Digits(sum.lastCredNoteA, 8) + Digits(sum.lastRemito, 8);
    s += Digits(sum.countDF, 8) + Digits(sum.countDNFH, 8) + Digits(sum.countDNF, 8);
    s += Digits(sum.countCreditNotes, 8) + Digits(sum.countDFCancelled, 8) + Digits(sum.countBlocks, 8);
    records.push_back(s);
    return records;
}

void RegisterAuditCommands(TSimulator& sim, TPrinterState& printer)
{
    // All ten handlers capture this shared_ptr, so the run lives as long as they do.
    auto run = std::make_shared<TAuditRun>();
    auto on = [&](uint16_t code, TStateHandler handler) {
        sim.Commands().Register(code, StateCommand(sim, printer, std::move(handler)));
    };
    for (const TAuditSet& set : kAuditSets) {
        const TAuditSet* s = &set;
        for (bool byDate : {true, false})
            on(byDate ? set.startByDate : set.startByZ,
               [run, s, byDate](TPrinterData& d, const TSimCommand& command, TFieldList&) {
                   // Each handler holds the run's lock for its whole call, so no start, continue
                   // or end sees another's half-updated run.
                   std::lock_guard guard(run->lock);
                   return Start(*run, *s, byDate, d, command);
               });
        on(set.continueCode, [run, s](TPrinterData&, const TSimCommand& command, TFieldList& answer) {
            std::lock_guard guard(run->lock);
            return Continue(*run, *s, command, answer);
        });
        on(set.endCode, [run, s](TPrinterData& d, const TSimCommand& command, TFieldList&) {
            std::lock_guard guard(run->lock);
            return End(*run, *s, d, command, false);
        });
        on(set.cancelCode, [run, s](TPrinterData& d, const TSimCommand& command, TFieldList&) {
            std::lock_guard guard(run->lock);
            return End(*run, *s, d, command, true);
        });
    }
}

} // namespace kelt
