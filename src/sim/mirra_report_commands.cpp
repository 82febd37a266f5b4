// The X report, the daily Z closing, the journal report and the electronic
// journal information of the fiscal day in course.

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"

namespace kelt {

namespace {

// Same extension bits as the homologated documents, read here from the raw extension value.
constexpr uint16_t kPrintHeadersTrailers = 0x0400;
constexpr uint16_t kPrintShopLines = 0x0800;

void ReportHead(TPaperDocument& paper, const TPrinterData& d, uint16_t extension, const std::string& title)
{
    // Reports print the stored lines as they are; no replace lines apply.
    const TDocumentLines lines = StoredLines(d);
    if (extension & kPrintHeadersTrailers)
        HeaderLines(paper, lines, 0, 10);
    IssuerLines(paper, d);
    if (extension & kPrintShopLines)
        AllShopLines(paper, d);
    paper.Line(VatRespText(d.vatResp));
    paper.Line("P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4));
    DateLine(paper, d);
    paper.Centered(title);
    paper.Rule();
}

void ReportTail(TPaperDocument& paper, const TPrinterData& d, uint16_t extension)
{
    paper.Rule();
    if (extension & kPrintHeadersTrailers)
        TrailerLines(paper, StoredLines(d));
    // Ends every report with the fiscal footer or the training or unfiscalized mark.
    ModeLines(paper, d);
}

// Amounts are in hundredths and go through Money; the order here is the printed order.
void DayFigures(TPaperDocument& paper, const TSimDay& day)
{
    paper.LeftRight("Total ventas", Money(day.totalSales));
    paper.LeftRight("Total IVA", Money(day.totalTaxes));
    paper.LeftRight("Total notas de credito", Money(day.totalCreditNotes));
    paper.LeftRight("IVA notas de credito", Money(day.totalCreditTaxes));
    paper.LeftRight("Documentos fiscales", std::to_string(day.countDF));
    paper.LeftRight("Notas de credito", std::to_string(day.countCreditNotes));
    paper.LeftRight("Documentos no fiscales", std::to_string(day.countDNF));
    paper.LeftRight("Doc. no fiscales homologados", std::to_string(day.countDNFH));
    paper.LeftRight("Documentos cancelados", std::to_string(day.countDFCancelled));
    paper.LeftRight("Bloqueos", std::to_string(day.countBlocks));
}

// The answer order differs from DayFigures: credit-note taxes and blocks are not answered, and
// homologated documents come before non-fiscal ones.
void AnswerDay(TMirraContext& ctx, int64_t number)
{
    const TSimDay& day = ctx.d.day;
    ctx.AnswerNumber(number);
    ctx.AnswerNumber(day.totalSales);
    ctx.AnswerNumber(day.totalTaxes);
    ctx.AnswerNumber(day.totalCreditNotes);
    ctx.AnswerNumber(day.countDF);
    ctx.AnswerNumber(day.countDNFH);
    ctx.AnswerNumber(day.countDNF);
    ctx.AnswerNumber(day.countCreditNotes);
    ctx.AnswerNumber(day.countDFCancelled);
}

uint16_t ZReport(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const TSimDay& day = d.day;
    TSimZClosing z;
    // The next number after the last closing; it is stored in counters only after printing, so
    // everything printed reads the day before the reset.
    z.number = static_cast<uint16_t>(d.counters.zReports + 1);
    z.date = DateField(d.Now());
    z.totalSales = day.totalSales;
    z.totalTaxes = day.totalTaxes;
    z.lastTckInvBC = d.counters.tckInvBC;
    z.lastTckInvA = d.counters.tckInvA;
    z.totalCreditNotes = day.totalCreditNotes;
    z.totalCreditTaxes = day.totalCreditTaxes;
    z.lastCredNoteBC = d.counters.credNoteBC;
    z.lastCredNoteA = d.counters.credNoteA;
    z.countDF = day.countDF;
    z.countDNFH = day.countDNFH;
    z.countDNF = day.countDNF;
    z.countCreditNotes = day.countCreditNotes;
    z.countDFCancelled = day.countDFCancelled;
    z.countBlocks = day.countBlocks;

    TPaperDocument paper;
    ReportHead(paper, d, ctx.Extension(), "CIERRE DIARIO Z");
    paper.LeftRight("Nro. Z:", Padded(z.number, 4));
    // A day that never opened still gets a Z closing, marked as without movements.
    if (!day.open)
        paper.Centered("JORNADA SIN MOVIMIENTOS");
    DayFigures(paper, day);
    paper.LeftRight("Ultimo tique", Padded(d.counters.ticket, 8));
    paper.LeftRight("Ultimo tique-factura A", Padded(z.lastTckInvA, 8));
    paper.LeftRight("Ultimo tique-factura B/C", Padded(z.lastTckInvBC, 8));
    paper.LeftRight("Ultima nota de credito A", Padded(z.lastCredNoteA, 8));
    paper.LeftRight("Ultima nota de credito B/C", Padded(z.lastCredNoteBC, 8));
    ReportTail(paper, d, ctx.Extension());
    PrintDocument(d, paper, true);

    // Answers come from the day before the reset below.
    AnswerDay(ctx, z.number);
    d.zClosings.push_back(z);
    d.counters.zReports = z.number;
    // Replaces the day with a default-built TSimDay, dropping its journal; d.counters, ticket
    // numbers and zReports included, is untouched.
    d.day = TSimDay{};
    return kReturnOk;
}

uint16_t XReport(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    // X reports have their own counter and leave the day as it is, so several can be taken between
    // closings.
    const uint32_t number = ++d.counters.xReports;
    TPaperDocument paper;
    ReportHead(paper, d, ctx.Extension(), "INFORME X");
    paper.LeftRight("Nro. X:", Padded(number, 4));
    DayFigures(paper, d.day);
    // With its flag the report lists the day's documents too.
    if (ctx.Bit(0x0001)) {
        paper.Rule();
        for (const auto& line : d.day.journal)
            paper.Line(line);
    }
    ReportTail(paper, d, ctx.Extension());
    PrintDocument(d, paper, true);
    AnswerDay(ctx, number);
    return kReturnOk;
}

uint16_t JournalReport(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    TPaperDocument paper;
    ReportHead(paper, d, ctx.Extension(), "INFORME DE JORNADA");
    // Prints whether a day is open and the last Z number, then every journal line whatever the
    // extension.
    paper.LeftRight("Jornada:", d.day.open ? "ABIERTA" : "CERRADA");
    paper.LeftRight("Ultimo cierre Z:", Padded(d.counters.zReports, 4));
    for (const auto& line : d.day.journal)
        paper.Line(line);
    paper.Rule();
    DayFigures(paper, d.day);
    ReportTail(paper, d, ctx.Extension());
    PrintDocument(d, paper, true);
    return kReturnOk;
}

uint16_t JournalGeneralInfo(TMirraContext& ctx)
{
    if (!ctx.d.day.open)
        return kReturnOutsideDay;
    // The day in course is numbered as the Z closing that will end it.
    AnswerDay(ctx, ctx.d.counters.zReports + 1);
    return kReturnOk;
}

uint16_t JournalTaxInfo(TMirraContext& ctx)
{
    if (!ctx.d.day.open)
        return kReturnOutsideDay;
    // 0x080D answers credit-note taxes and 0x080B sales taxes, each as one rate at the standard
    // VAT rate.
    const bool credit = ctx.command.code == 0x080D;
    ctx.AnswerNumber(1);
    ctx.AnswerNumber(ctx.d.standardVatRate);
    ctx.AnswerNumber(credit ? ctx.d.day.totalCreditTaxes : ctx.d.day.totalTaxes);
    return kReturnOk;
}

uint16_t JournalPerceptionInfo(TMirraContext& ctx)
{
    if (!ctx.d.day.open)
        return kReturnOutsideDay;
    // Answers a single zero.
    ctx.AnswerNumber(0);
    return kReturnOk;
}

} // namespace

std::vector<TMirraCommandDef> MirraReportCommands()
{
    // Printing reports carry kPrints; the information commands only answer, and none of these take
    // data fields.
    constexpr uint8_t kReport = kNoBlockade | kNoDocument | kPrints;
    return {
        {0x0801, 0, 0, kReport, ZReport},
        {0x0802, 0, 0, kReport, XReport},
        {0x0803, 0, 0, kReport, JournalReport},
        {0x080A, 0, 0, kNoBlockade, JournalGeneralInfo},
        {0x080B, 0, 0, kNoBlockade, JournalTaxInfo},
        {0x080C, 0, 0, kNoBlockade, JournalPerceptionInfo},
        {0x080D, 0, 0, kNoBlockade, JournalTaxInfo},
        {0x080E, 0, 0, kNoBlockade, JournalPerceptionInfo},
    };
}

} // namespace kelt
