#include "audit_summary_commands.h"

#include <vector>

#include "audit_commands.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"
#include "simulator.h"
#include "state_handler.h"

namespace kelt {

namespace {

constexpr uint16_t kSummaryFlag = 0x0001;
constexpr uint16_t kSummaryBadExtension = 0x0211;

struct TSummaryDef {
    uint16_t code;
    bool byDate;
    bool counter;
};

constexpr TSummaryDef kSummaries[] = {
    {0x0810, true, false},
    {0x0811, false, false},
    {0x0820, true, true},
    {0x0821, false, true},
};

constexpr uint16_t kCounterInfo = 0x0830;

// ddmmyy as the roll shows a date.
std::string RangeDate(const std::string& ddmmyy)
{
    if (ddmmyy.size() != 6)
        return ddmmyy;
    return ddmmyy.substr(0, 2) + "/" + ddmmyy.substr(2, 2) + "/" + ddmmyy.substr(4, 2);
}

void SummaryPaper(TPaperDocument& paper, const TPrinterData& d, const TSummaryDef& def, const TFieldList& range,
                  const std::vector<TSimZClosing>& closings)
{
    IssuerLines(paper, d);
    paper.Line(VatRespText(d.vatResp));
    paper.Line("P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4));
    DateLine(paper, d);
    paper.Centered(def.counter ? "AUDITORIA RESUMIDA (CONTADOR)" : "AUDITORIA RESUMIDA");
    paper.Rule();
    if (def.byDate) {
        paper.LeftRight("Desde fecha:", RangeDate(range[0]));
        paper.LeftRight("Hasta fecha:", RangeDate(range[1]));
    } else {
        // The range as asked; the closings found inside it follow.
        paper.LeftRight("Desde Z:", Padded(std::stoull(range[0]), 4));
        paper.LeftRight("Hasta Z:", Padded(std::stoull(range[1]), 4));
    }
    paper.LeftRight("Cierres Z:", std::to_string(closings.size()));
    paper.LeftRight("Primer Z:", Padded(closings.front().number, 4) + " " + RangeDate(closings.front().date));
    paper.LeftRight("Ultimo Z:", Padded(closings.back().number, 4) + " " + RangeDate(closings.back().date));
    paper.Rule();

    const TSimZClosing sum = AuditTotals(closings);
    paper.LeftRight("Total ventas", Money(sum.totalSales));
    paper.LeftRight("Total IVA", Money(sum.totalTaxes));
    paper.LeftRight("Total notas de credito", Money(sum.totalCreditNotes));
    paper.LeftRight("IVA notas de credito", Money(sum.totalCreditTaxes));
    paper.LeftRight("Ultimo tique-factura A", Padded(sum.lastTckInvA, 8));
    paper.LeftRight("Ultimo tique-factura B/C", Padded(sum.lastTckInvBC, 8));
    paper.LeftRight("Ultima nota de credito A", Padded(sum.lastCredNoteA, 8));
    paper.LeftRight("Ultima nota de credito B/C", Padded(sum.lastCredNoteBC, 8));
    paper.LeftRight("Ultimo remito", Padded(sum.lastRemito, 8));
    paper.LeftRight("Documentos fiscales", std::to_string(sum.countDF));
    paper.LeftRight("Notas de credito", std::to_string(sum.countCreditNotes));
    paper.LeftRight("Documentos no fiscales", std::to_string(sum.countDNF));
    paper.LeftRight("Doc. no fiscales homologados", std::to_string(sum.countDNFH));
    paper.LeftRight("Documentos cancelados", std::to_string(sum.countDFCancelled));
    paper.LeftRight("Bloqueos", std::to_string(sum.countBlocks));
    paper.Rule();
    ModeLines(paper, d);
}

// The same checks as the detailed audits' start, in the family's order (the
// fields, the state, the mechanism, then what the fields say), and the report
// printed at once: nothing is left open in the printer.
uint16_t Summary(const TSummaryDef& def, uint16_t printerStatus, TPrinterData& d, const TSimCommand& command)
{
    if ((command.extension & ~kSummaryFlag) != 0)
        return kSummaryBadExtension;
    if (command.data.size() < 2)
        return kReturnMissingFields;
    if (command.data.size() > 2)
        return kReturnExcessFields;
    if (d.mode == TSimMode::Blockade || d.document.kind != TSimDocKind::None ||
        d.subState == TSimSubState::AuditInProg)
        return kReturnInvalidForState;
    if (const uint16_t notReady = MechanismReady(printerStatus); notReady != kReturnOk)
        return notReady;

    std::vector<TSimZClosing> closings;
    if (const uint16_t refused = AuditedClosings(d, def.byDate, command.data, closings); refused != kReturnOk)
        return refused;

    TPaperDocument paper;
    SummaryPaper(paper, d, def, command.data, closings);
    PrintDocument(d, paper, true);
    return kReturnOk;
}

// The printer's document counters, one number per field:
//  1 last Z closing            2 last ticket
//  3 last tique-factura A      4 last tique-factura B/C
//  5 last debit note A         6 last debit note B/C
//  7 last credit note A        8 last credit note B/C
//  9 last non-fiscal document 10 last homologated non-fiscal document
// 11 X reports                12 fiscalizations
// 13 fiscal data changes      14 VAT condition changes
uint16_t CounterInfo(const TPrinterData& d, const TSimCommand& command, TFieldList& answer)
{
    if (command.extension != 0)
        return kSummaryBadExtension;
    if (!command.data.empty())
        return kReturnExcessFields;
    const TSimCounters& c = d.counters;
    for (uint64_t value : {uint64_t{c.zReports}, uint64_t{c.ticket}, uint64_t{c.tckInvA}, uint64_t{c.tckInvBC},
                           uint64_t{c.debitA}, uint64_t{c.debitBC}, uint64_t{c.credNoteA}, uint64_t{c.credNoteBC},
                           uint64_t{c.nonFiscal}, uint64_t{c.homologated}, uint64_t{c.xReports},
                           uint64_t{c.fiscalizations}, uint64_t{c.fiscalDataChanges}, uint64_t{c.vatChanges}})
        answer.push_back(std::to_string(value));
    return kReturnOk;
}

} // namespace

void RegisterAuditSummaryCommands(TSimulator& sim, TPrinterState& printer)
{
    for (const TSummaryDef& def : kSummaries) {
        const TSummaryDef* s = &def;
        sim.Commands().Register(
            def.code, StateCommand(sim, printer, [&sim, s](TPrinterData& d, const TSimCommand& command, TFieldList&) {
                return Summary(*s, sim.PrinterStatus(), d, command);
            }));
    }
    sim.Commands().Register(kCounterInfo, StateCommand(sim, printer, CounterInfo));
}

} // namespace kelt
