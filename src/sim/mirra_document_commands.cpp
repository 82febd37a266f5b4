// Tickets, ticket-invoices and debit notes, credit notes and non-fiscal
// documents: the document state machine with its phases, and the paper.

#include <algorithm>
#include <map>
#include <set>

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"
#include "paper.h"

namespace kelt {

namespace {

// Limits the information commands report as maxima.
constexpr size_t kMaxItems = 200;
// GetInfo answers each of these as a maximum, and all but kMaxDonations are also enforced when an
// item, adjustment, rate, payment or perception is added.
constexpr size_t kMaxAdjustments = 10;
constexpr size_t kMaxRates = 5;
constexpr size_t kMaxPayments = 10;
constexpr size_t kMaxDonations = 5;
constexpr size_t kMaxPerceptions = 5;
// Close refuses more than this many blank lines before a credit note's signature.
constexpr int kMaxSignatureLines = 10;
constexpr int64_t kMaxQuantity = 99999999999;   // 9 999 999,9999
// Caps an item's rounded amount before its sign is applied.
constexpr int64_t kMaxItemAmount = 9999999999;  // 99 999 999,99

// Preference bits (the set commands' extension bits).
constexpr uint16_t kPrefPayInfo = 0x0001;
constexpr uint16_t kPrefQtyByPrice = 0x0002;
constexpr uint16_t kPrefLineFeeds = 0x0004;
constexpr uint16_t kPrefTwoLineNumber = 0x0008;
constexpr uint16_t kPrefFinalConsumer = 0x0010;
constexpr uint16_t kPrefVatResp = 0x0020;
constexpr uint16_t kPrefCommercialAddress = 0x0040;
constexpr uint16_t kPrefFiscalAddress = 0x0080;
constexpr uint16_t kPrefGrossIncome = 0x0100;
constexpr uint16_t kPrefStartOfActivities = 0x0200;
constexpr uint16_t kPrefLogo = 0x0400;
constexpr uint16_t kPrefAutoPay = 0x0800;
constexpr uint16_t kPrefTotalFeeds = 0x1000;
constexpr uint16_t kPrefUnitQuantities = 0x2000;

// The preferences each kind of document has.
constexpr uint16_t kTicketPrefMask = 0x3FFF;
// SetPrefs keeps only the extension bits in the family's mask, so a preference outside it never
// takes effect for that family; the ticket mask spans all fourteen bits GetPrefs reports.
constexpr uint16_t kInvoicePrefMask = 0x3FC7;
constexpr uint16_t kCreditPrefMask = 0x37C6;

// On an invoice-family open, this extension bit opens a debit note instead of a ticket-invoice.
constexpr uint16_t kOpenDebitNote = 0x2000;

enum class TFamily { Ticket, Invoice, Credit };

// The command's high byte picks the family: 0x0B05 is Invoice, 0x0D02 is Credit, and any other
// high byte, 0x0A as well as 0x0E, is Ticket.
TFamily FamilyOf(uint16_t code)
{
    switch (code >> 8) {
    case 0x0B: return TFamily::Invoice;
    case 0x0D: return TFamily::Credit;
    default: return TFamily::Ticket;
    }
}

// The invoice family covers both ticket-invoices and debit notes, so their shared commands work on
// either.
bool Belongs(TSimDocKind kind, TFamily family)
{
    switch (family) {
    case TFamily::Ticket: return kind == TSimDocKind::Ticket;
    case TFamily::Invoice: return kind == TSimDocKind::TckInv || kind == TSimDocKind::DebitNote;
    case TFamily::Credit: return kind == TSimDocKind::CredNote;
    }
    return false;
}

bool IsNonFiscal(TSimDocKind kind)
{
    return kind == TSimDocKind::NFRoll || kind == TSimDocKind::NFSlip;
}

// 0 when the open document is of the kind a command works on, otherwise why
// the command is refused.
uint16_t OpenDocumentFits(TSimDocKind kind, bool fits)
{
    // With nothing open the command is out of state; with another kind open it is out of place for
    // that document.
    if (kind == TSimDocKind::None)
        return kReturnInvalidForState;
    return fits ? kReturnOk : kReturnInvalidForDocument;
}

// 0 when the family's document is open, otherwise why the command is refused.
uint16_t OpenDocumentOf(const TMirraContext& ctx, TFamily family)
{
    const TSimDocKind kind = ctx.d.document.kind;
    return OpenDocumentFits(kind, Belongs(kind, family));
}

// As OpenDocumentOf, and the document must already have an item.
uint16_t OpenDocumentWithItems(const TMirraContext& ctx, TFamily family)
{
    if (uint16_t code = OpenDocumentOf(ctx, family))
        return code;
    return ctx.d.document.items.empty() ? kReturnBeforeItem : kReturnOk;
}

// Items and adjustments come before perceptions and payments.
uint16_t BeforePerceptionsAndPayments(const TSimDocument& doc)
{
    // Perceptions are checked first, so a document with both perceptions and payments reports the
    // perceptions.
    if (!doc.perceptions.empty())
        return kReturnAfterPerceptions;
    return doc.phase == TSimPhase::Payment ? kReturnAfterPayment : kReturnOk;
}

uint16_t Prefs(const TPrinterData& d, TFamily family)
{
    switch (family) {
    case TFamily::Ticket: return d.tckPrefs;
    case TFamily::Invoice: return d.tckInvPrefs;
    case TFamily::Credit: return d.crNtPrefs;
    }
    return 0;
}

// Checked in this order: business name and CUIT, then the issuer's VAT status, then a standard
// rate, where a negative value counts as unset.
uint16_t FiscalDataReady(const TPrinterData& d)
{
    if (d.businessName.empty() || d.cuit.empty())
        return kReturnNoFiscalData;
    if (d.vatResp == 0)
        return kReturnNoVatResp;
    if (d.standardVatRate < 0)
        return kReturnNoStandardRate;
    return kReturnOk;
}

// Opening a document: the fiscal day must be young enough and open.
uint16_t StartDocument(TPrinterData& d)
{
    // The age check comes first: an open day over 48 hours old refuses every new document, because
    // OpenDay would accept it as already open.
    if (uint16_t code = CheckDayAge(d))
        return code;
    return OpenDay(d);
}

void AddBody(TSimDocument& doc, const TPaperDocument& lines)
{
    // The body holds rendered lines, so each item or adjustment is laid out once when added and
    // replayed unchanged when the document is printed.
    doc.body.insert(doc.body.end(), lines.Lines().begin(), lines.Lines().end());
}

void AddAmountLine(TSimDocument& doc, const std::string& text, int64_t amount)
{
    TPaperDocument lines;
    lines.LeftRight(text, Money(amount));
    AddBody(doc, lines);
}

// A fresh document of the kind, numbered by its counter.
TSimDocument& NewDocument(TMirraContext& ctx, TSimDocKind kind, uint32_t& counter)
{
    TSimDocument& doc = ctx.d.document;
    // Whatever the slot held is replaced; the counter is incremented first, so the first document
    // of a kind is number 1.
    doc = TSimDocument{};
    doc.kind = kind;
    doc.openExtension = ctx.Extension();
    doc.number = ++counter;
    return doc;
}

// The open document becomes the last one.
void FinishDocument(TPrinterData& d)
{
    d.lastDocument = std::move(d.document);
    // A moved-from document has unspecified contents, so the slot is reset explicitly to a
    // document of kind None.
    d.document = TSimDocument{};
}

// ---- rendering ----

std::string NumberLabel(const TSimDocument& doc)
{
    // Invoices and notes show their letter in the label; tickets use a fixed one.
    const std::string letter(1, doc.letter);
    switch (doc.kind) {
    case TSimDocKind::TckInv: return "Nro. T-F " + letter + " ";
    case TSimDocKind::DebitNote: return "Nro. T-ND " + letter + " ";
    case TSimDocKind::CredNote: return "Nro. T-NC " + letter + " ";
    default: return "Nro. T. ";
    }
}

std::string Title(const TSimDocument& doc)
{
    const std::string letter(1, doc.letter);
    switch (doc.kind) {
    case TSimDocKind::TckInv: return "TIQUE FACTURA " + letter;
    case TSimDocKind::DebitNote: return "TIQUE NOTA DE DEBITO " + letter;
    case TSimDocKind::CredNote: return "TIQUE NOTA DE CREDITO " + letter;
    // Tickets have no title, and FiscalHead prints one only for other kinds.
    default: return {};
    }
}

void FiscalHead(TPaperDocument& paper, const TPrinterData& d, const TDocumentLines& lines, const TSimDocument& doc,
                uint16_t prefs)
{
    const bool ticket = doc.kind == TSimDocKind::Ticket;
    if (prefs & kPrefLogo)
        LogoLines(paper, d);
    // The stored header lines are split around the issuer block: indices 0 to 5 go before it, and
    // 5 to 10 after the VAT and consumer lines.
    HeaderLines(paper, lines, 0, 5);
    IssuerLines(paper, d);
    ShopLines(paper, d, prefs & kPrefGrossIncome, prefs & kPrefCommercialAddress, prefs & kPrefFiscalAddress,
              prefs & kPrefStartOfActivities);
    // Invoices and notes always name the issuer's VAT situation.
    if (!ticket || (prefs & kPrefVatResp))
        paper.Line(VatRespText(d.vatResp));
    if (ticket && (prefs & kPrefFinalConsumer))
        paper.Line("A CONSUMIDOR FINAL");
    HeaderLines(paper, lines, 5, 10);
    if (!ticket)
        paper.Centered(Title(doc));
    // Point of sale padded to four digits, document number to eight.
    const std::string pos = "P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4);
    const std::string number = Padded(doc.number, 8);
    // Only tickets can split the number over two lines; invoices and notes put label and number on
    // one line with the point of sale.
    if (ticket && (prefs & kPrefTwoLineNumber)) {
        paper.Line(pos);
        paper.LeftRight("Nro. T.", number);
    } else {
        paper.LeftRight(pos, NumberLabel(doc) + number);
    }
    DateLine(paper, d);
    // Invoices and notes list the buyer as stored at opening, followed by a rule.
    if (!ticket) {
        const TSimBuyer& buyer = doc.buyer;
        paper.Line(buyer.name[0]);
        paper.Line(buyer.name[1]);
        paper.Line(std::string(DocTypeText(buyer.docType)) + ": " + buyer.docNumber);
        paper.Line(VatRespText(buyer.vatResp));
        for (const auto& line : buyer.address)
            paper.Line(line);
        for (const auto& line : buyer.lines)
            paper.Line(line);
        paper.Rule();
    }
    if (prefs & kPrefLineFeeds)
        paper.Blank();
}

std::map<int32_t, std::pair<int64_t, int64_t>> VatByRate(const TSimDocument& doc, int32_t standardRate)
{
    std::map<int32_t, std::pair<int64_t, int64_t>> rates;   // rate: amount, tax
    for (const auto& item : doc.items) {
        // An item with no rate of its own counts at the standard rate, so a key of 0 appears only
        // when the standard rate is 0.
        const int32_t rate = item.vatRate > 0 ? item.vatRate : standardRate;
        auto& [amount, tax] = rates[rate];
        amount += item.amount;
        // Tax is what the amount holds above its net, truncated: amount 12100 at rate 2100 has net
        // 12100*10000/12100 = 10000, so the tax is 2100.
        tax += item.amount - item.amount * 10000 / (10000 + rate);
    }
    return rates;
}

void FiscalTail(TPaperDocument& paper, const TPrinterData& d, const TDocumentLines& lines, const TSimDocument& doc,
                uint16_t prefs, const TPaperDocument& signature)
{
    // Only letter A documents break out VAT per rate.
    if (doc.letter == 'A') {
        for (const auto& [rate, amounts] : VatByRate(doc, d.standardVatRate))
            paper.LeftRight("IVA " + Money(rate) + "%", Money(amounts.second));
    }
    if (prefs & kPrefTotalFeeds)
        paper.Blank();
    paper.LeftRight("TOTAL", Money(doc.Total()));
    if (prefs & kPrefTotalFeeds)
        paper.Blank();
    // Each payment prints its extra line, then its description and amount.
    for (const auto& payment : doc.payments) {
        paper.Line(payment.extra);
        paper.LeftRight(payment.description, Money(payment.amount));
    }
    if ((prefs & kPrefPayInfo) && !doc.payments.empty()) {
        paper.LeftRight("Suma de sus pagos", Money(doc.Paid()));
        // The change is never negative: 900 paid against a total of 1000 shows 0.
        paper.LeftRight("Su vuelto", Money(std::max<int64_t>(doc.Paid() - doc.Total(), 0)));
    }
    // The signature block, empty except on credit notes that ask for it, comes before the trailer.
    paper.Append(signature);
    if (prefs & kPrefLineFeeds)
        paper.Blank();
    TrailerLines(paper, lines);
    ModeLines(paper, d);
}

void RenderFiscal(TPaperDocument& paper, const TPrinterData& d, const TDocumentLines& lines,
                  const TSimDocument& doc, uint16_t prefs)
{
    // Head and body only; Close adds FiscalTail and Cancel its own ending.
    FiscalHead(paper, d, lines, doc, prefs);
    for (const auto& line : doc.body)
        paper.Raw(line);
}

// ---- opening ----

uint16_t TicketOpen(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    // Fiscal data is checked before the day, and the counter moves only once both pass, so a
    // refused open uses no number.
    if (uint16_t code = FiscalDataReady(d))
        return code;
    if (uint16_t code = StartDocument(d))
        return code;
    const TSimDocument& doc = NewDocument(ctx, TSimDocKind::Ticket, d.counters.ticket);
    // A zero firstTicket marks a day with no ticket yet, so only the day's first ticket is
    // recorded.
    if (d.day.firstTicket == 0)
        d.day.firstTicket = doc.number;
    return kReturnOk;
}

bool ValidBuyerDocType(char c)
{
    // True when the character is one of the list; ValidBuyerVat works the same way with its own
    // list.
    return std::string("DLTCPVE").find(c) != std::string::npos;
}

bool ValidBuyerVat(char c)
{
    return std::string("INMEUFTCV").find(c) != std::string::npos;
}

uint16_t InvoiceOpen(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    // Used for both 0x0B01 and 0x0D01; the family decides between a credit note and the invoice
    // kinds.
    const TFamily family = FamilyOf(ctx.command.code);
    if (uint16_t code = FiscalDataReady(d))
        return code;
    TSimBuyer buyer;
    // Fields 0-1 are the name, 2-4 the address, 5 the document type, 6 the document number, 7 the
    // VAT status and 8-10 extra lines; the row guarantees all eleven.
    buyer.name = {ctx.Field(0), ctx.Field(1)};
    buyer.address = {ctx.Field(2), ctx.Field(3), ctx.Field(4)};
    const std::string& docType = ctx.Field(5);
    const std::string& vat = ctx.Field(7);
    if (docType.size() != 1 || !ValidBuyerDocType(docType[0]))
        return kReturnBuyerDocType;
    if (vat.size() != 1 || !ValidBuyerVat(vat[0]))
        return kReturnInvalidVatResp;
    buyer.docType = docType[0];
    buyer.vatResp = vat[0];
    buyer.docNumber = ctx.Field(6);
    buyer.lines = {ctx.Field(8), ctx.Field(9), ctx.Field(10)};
    // A name made only of print attributes counts as empty.
    if (StripAttributes(buyer.name[0]).empty())
        return kReturnFieldNotOptional;
    // Types T and L need an eleven-digit number with a valid check digit, D needs digits only, and
    // any other type just a non-empty number; an empty D number fails the digits test.
    if (buyer.docType == 'T' || buyer.docType == 'L') {
        if (!ValidCuit(buyer.docNumber))
            return kReturnBuyerCuit;
    } else if (!AllDigits(buyer.docNumber) && buyer.docType == 'D') {
        return kReturnInvalidDocNumber;
    } else if (buyer.docNumber.empty()) {
        return kReturnInvalidDocNumber;
    }
    // Letter A between registered taxpayers, B from a registered one to anyone
    // else, C from everybody else.
    char letter = 'C';
    if (d.vatResp == 'I')
        letter = buyer.vatResp == 'I' ? 'A' : 'B';
    // An A document names its buyer by tax number.
    if (letter == 'A' && buyer.docType != 'T')
        return kReturnBuyerDocType;
    // The day opens only after the buyer passes every check, so a refused buyer leaves a closed
    // day closed.
    if (uint16_t code = StartDocument(d))
        return code;

    TSimDocument doc;
    doc.openExtension = ctx.Extension();
    doc.letter = letter;
    doc.buyer = buyer;
    TSimCounters& n = d.counters;
    // A documents have their own counters, while B and C share one per kind, and only the counter
    // of the kind opened moves.
    if (family == TFamily::Credit) {
        doc.kind = TSimDocKind::CredNote;
        doc.number = letter == 'A' ? ++n.credNoteA : ++n.credNoteBC;
    } else if (ctx.Bit(kOpenDebitNote)) {
        doc.kind = TSimDocKind::DebitNote;
        doc.number = letter == 'A' ? ++n.debitA : ++n.debitBC;
    } else {
        doc.kind = TSimDocKind::TckInv;
        doc.number = letter == 'A' ? ++n.tckInvA : ++n.tckInvBC;
    }
    d.document = std::move(doc);
    return kReturnOk;
}

// ---- sales ----

uint16_t Item(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const TFamily family = FamilyOf(ctx.command.code);
    if (uint16_t code = OpenDocumentOf(ctx, family))
        return code;
    TSimDocument& doc = d.document;
    if (uint16_t code = BeforePerceptionsAndPayments(doc))
        return code;
    // Once an adjustment is made, no more items are taken.
    if (doc.phase == TSimPhase::Adjust)
        return kReturnAfterAdjustments;

    TSimItem item;
    // Fields 0-3 are extra lines printed above the item, 4 its description, 5 the quantity, 6 the
    // unit price and 7 an optional VAT rate; 8 and 9 must be digits when present but are not kept.
    item.extras = {ctx.Field(0), ctx.Field(1), ctx.Field(2), ctx.Field(3)};
    item.description = ctx.Field(4);
    if (StripAttributes(item.description).empty())
        return kReturnBlankDescription;
    auto quantity = Number(ctx.Field(5));
    auto price = Number(ctx.Field(6));
    // A zero quantity is refused, while a zero price is accepted.
    if (!quantity || !price || *quantity == 0)
        return kReturnInvalidNumeric;
    if (*quantity > kMaxQuantity)
        return kReturnQuantityTooBig;
    // An empty rate field leaves 0, which the totals read as the standard rate.
    int64_t rate = 0;
    if (!ctx.Field(7).empty()) {
        auto given = Number(ctx.Field(7));
        if (!given)
            return kReturnInvalidNumeric;
        rate = *given;
    }
    if (rate > 10000)
        return kReturnInvalidVatRate;
    for (size_t i = 8; i <= 9; ++i)
        if (!ctx.Field(i).empty() && !Number(ctx.Field(i)))
            return kReturnInvalidNumeric;
    item.quantity = *quantity;
    item.unitPrice = *price;
    item.vatRate = static_cast<int32_t>(rate);
    // Only extension bits 0 and 2 are kept, giving a plain sale (0), a return (1), a bonus (4) or
    // a bonus taken back (5).
    item.type = ctx.Extension() & 0x0005;
    // Quantity times price over 10000, rounded half up: quantity 15000 at price 1999 gives
    // (29985000 + 5000) / 10000 = 2999.
    const int64_t amount = (*quantity * *price + 5000) / 10000;
    if (amount > kMaxItemAmount)
        return kReturnItemTooBig;
    // A return or a bonus takes off; taking back a bonus adds again.
    item.amount = (item.type == 0x0001 || item.type == 0x0004) ? -amount : amount;
    // No item may bring the running total below zero, so a return larger than what was sold is
    // refused.
    if (doc.Total() + item.amount < 0)
        return kReturnNegativeQuantity;
    if (doc.items.size() >= kMaxItems)
        return kReturnTooManyItems;
    // Counts the distinct rates the document would have, with 0 mapped to the standard rate; a
    // sixth rate is refused.
    std::set<int32_t> rates;
    for (const auto& existing : doc.items)
        rates.insert(existing.vatRate > 0 ? existing.vatRate : d.standardVatRate);
    rates.insert(item.vatRate > 0 ? item.vatRate : d.standardVatRate);
    if (rates.size() > kMaxRates)
        return kReturnTooManyRates;
    // A ticket-invoice to a final consumer may not exceed the set maximum.
    if (family == TFamily::Invoice && doc.buyer.vatResp == 'F' && d.tckInvMax > 0 &&
        doc.Total() + item.amount > d.tckInvMax)
        return kReturnMaximumExceeded;

    const uint16_t prefs = Prefs(d, family);
    TPaperDocument lines;
    for (const auto& extra : item.extras)
        lines.Line(extra);
    // The quantity line prints when its preference is on, except for quantity 10000 (one unit, at
    // four decimals) unless unit quantities are also asked for.
    if ((prefs & kPrefQtyByPrice) && (item.quantity != 10000 || (prefs & kPrefUnitQuantities)))
        lines.Line(Quantity(item.quantity) + " x " + Money(item.unitPrice));
    switch (item.type) {
    case 0x0001: lines.Line("ANULACION"); break;
    case 0x0004: lines.Line("BONIFICACION"); break;
    case 0x0005: lines.Line("ANULACION BONIFICACION"); break;
    default: break;
    }
    lines.LeftRight(item.description, Money(item.amount));
    AddBody(doc, lines);
    doc.items.push_back(std::move(item));
    // Item only gets here when there are no perceptions, payments or adjustments, so the phase is
    // always moved forward from an earlier one.
    doc.phase = TSimPhase::Sale;
    return kReturnOk;
}

uint16_t Subtotal(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (uint16_t code = OpenDocumentWithItems(ctx, FamilyOf(ctx.command.code)))
        return code;
    TSimDocument& doc = d.document;
    // The subtotal prints unless the command asks only for the figures.
    if (!ctx.Bit(0x0001))
        AddAmountLine(doc, "SUBTOTAL", doc.Total());
    // Answers total, taxes at the standard rate, item count and amount paid, in that order.
    ctx.AnswerNumber(doc.Total());
    ctx.AnswerNumber(doc.Taxes(d.standardVatRate));
    ctx.AnswerNumber(static_cast<int64_t>(doc.items.size()));
    ctx.AnswerNumber(doc.Paid());
    return kReturnOk;
}

uint16_t Discount(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (uint16_t code = OpenDocumentWithItems(ctx, FamilyOf(ctx.command.code)))
        return code;
    TSimDocument& doc = d.document;
    if (uint16_t code = BeforePerceptionsAndPayments(doc))
        return code;
    // Extension 0 is a discount and 1 a surcharge; anything else is refused as a bad amount.
    if (ctx.Extension() > 1)
        return kReturnBadAdjustmentAmount;
    auto amount = Number(ctx.Field(1));
    if (!amount)
        return kReturnInvalidNumeric;
    const bool surcharge = ctx.Extension() == 1;
    // A discount may not exceed the current total, while a surcharge has no cap.
    if (*amount == 0 || (!surcharge && *amount > doc.Total()))
        return kReturnBadAdjustmentAmount;
    if (doc.adjustments.size() >= kMaxAdjustments)
        return kReturnTooManyAdjustments;
    TSimAdjustment adjustment{ctx.Field(0), surcharge ? *amount : -*amount};
    AddAmountLine(doc, adjustment.description.empty() ? (surcharge ? "Recargo" : "Descuento") : adjustment.description,
                  adjustment.amount);
    doc.adjustments.push_back(std::move(adjustment));
    // The adjustment phase stops further items, though more adjustments are still taken.
    doc.phase = TSimPhase::Adjust;
    return kReturnOk;
}

uint16_t Payment(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (uint16_t code = OpenDocumentWithItems(ctx, FamilyOf(ctx.command.code)))
        return code;
    TSimDocument& doc = d.document;
    // Payments need a positive total; a document of returns and bonuses can have a zero one.
    if (doc.Total() <= 0)
        return kReturnTotalNotPositive;
    auto amount = Number(ctx.Field(2));
    if (!amount)
        return kReturnInvalidNumeric;
    if (*amount == 0)
        return kReturnBadPaymentAmount;
    // Field 0 is an extra line, 1 the description and 2 the amount.
    TSimPayment payment{ctx.Field(0), ctx.Field(1), *amount};
    if (ctx.Bit(0x0001)) {
        // Taking back a payment made earlier in this document.
        auto it = std::find_if(doc.payments.begin(), doc.payments.end(), [&](const TSimPayment& p) {
            // A payment taken back must match an earlier one in description and amount, and the
            // first match is removed.
            return p.description == payment.description && p.amount == payment.amount;
        });
        if (it == doc.payments.end())
            return kReturnPaymentNotFound;
        doc.payments.erase(it);
    } else {
        // Payments are refused once the paid sum reaches the total, but the last one may
        // overshoot: with a total of 1000, payments of 600 and then 500 are both taken.
        if (doc.Paid() >= doc.Total())
            return kReturnPaymentDone;
        if (doc.payments.size() >= kMaxPayments)
            return kReturnTooManyPayments;
        doc.payments.push_back(payment);
    }
    doc.phase = TSimPhase::Payment;
    // Answers what remains to pay and the change, each floored at zero; the example above answers
    // 400 and 0, then 0 and 100.
    ctx.AnswerNumber(std::max<int64_t>(doc.Total() - doc.Paid(), 0));
    ctx.AnswerNumber(std::max<int64_t>(doc.Paid() - doc.Total(), 0));
    return kReturnOk;
}

uint16_t Perception(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (uint16_t code = OpenDocumentWithItems(ctx, FamilyOf(ctx.command.code)))
        return code;
    TSimDocument& doc = d.document;
    if (doc.phase == TSimPhase::Payment)
        return kReturnAfterPayment;
    // The perception type is the extension's high byte, up to 0x02.
    const uint16_t type = ctx.Extension() & 0xFF00;
    if (type > 0x0200)
        return kReturnPerceptionType;
    // The amount is the third value, or the second as a rate over the total.
    int64_t amount = 0;
    if (!ctx.Field(2).empty()) {
        auto given = Number(ctx.Field(2));
        if (!given)
            return kReturnInvalidNumeric;
        amount = *given;
    } else {
        auto rate = Number(ctx.Field(1));
        if (!rate)
            return kReturnInvalidNumeric;
        // A rate is applied to the current total and truncated: a total of 10000 at rate 300 gives
        // 300.
        amount = doc.Total() * *rate / 10000;
    }
    if (amount == 0)
        return kReturnZeroPerception;
    const std::string& description = ctx.Field(0);
    // Extension bit 0 removes the first perception with this description and prints minus the
    // amount computed in this call, which need not equal the amount removed.
    if (ctx.Bit(0x0001)) {
        auto it = std::find_if(doc.perceptions.begin(), doc.perceptions.end(),
                               [&](const TSimPerception& p) { return p.description == description; });
        if (it == doc.perceptions.end())
            return kReturnPerceptionNotFound;
        doc.perceptions.erase(it);
        AddAmountLine(doc, "Anula " + description, -amount);
        return kReturnOk;
    }
    if (doc.perceptions.size() >= kMaxPerceptions)
        return kReturnTooManyPerceptions;
    doc.perceptions.push_back({description, type, amount});
    AddAmountLine(doc, description.empty() ? "Percepcion" : description, amount);
    return kReturnOk;
}

// ---- closing and cancelling ----

void RecordInDay(TPrinterData& d, const TSimDocument& doc, const char* label)
{
    const int64_t total = doc.Total();
    const int64_t taxes = doc.Taxes(d.standardVatRate);
    // Credit notes go to their own day totals and count; every other document adds to sales.
    if (doc.kind == TSimDocKind::CredNote) {
        d.day.totalCreditNotes += total;
        d.day.totalCreditTaxes += taxes;
        ++d.day.countCreditNotes;
    } else {
        d.day.totalSales += total;
        d.day.totalTaxes += taxes;
        ++d.day.countDF;
    }
    // Each closed document leaves one journal line with its label, eight-digit number and total.
    d.day.journal.push_back(std::string(label) + " " + Padded(doc.number, 8) + " " + Money(total));
}

const char* JournalLabel(const TSimDocument& doc)
{
    switch (doc.kind) {
    case TSimDocKind::Ticket: return "Tique";
    case TSimDocKind::TckInv: return doc.letter == 'A' ? "Tique-Factura A" : "Tique-Factura B/C";
    case TSimDocKind::DebitNote: return doc.letter == 'A' ? "Nota de Debito A" : "Nota de Debito B/C";
    case TSimDocKind::CredNote: return doc.letter == 'A' ? "Nota de Credito A" : "Nota de Credito B/C";
    default: return "Documento";
    }
}

uint16_t Close(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const TFamily family = FamilyOf(ctx.command.code);
    if (uint16_t code = OpenDocumentWithItems(ctx, family))
        return code;
    TSimDocument& doc = d.document;
    // Unlike Item, Close needs a total above zero.
    if (doc.Total() <= 0)
        return kReturnTotalNotPositive;
    // The stored header and trailer lines, which ReadReplaceLines may change for this document
    // from the command's fields starting at index 0, or refuse.
    TDocumentLines lines = StoredLines(d);
    if (uint16_t code = ReadReplaceLines(ctx, 0, lines))
        return code;
    TPaperDocument signature;
    if (family == TFamily::Credit) {
        // Credit notes read field 6 as the number of blank lines before the signature, up to ten;
        // the signature is added only when extension bit 0x0002 asks for it.
        auto blank = Number(ctx.Field(6));
        if (!blank)
            return kReturnInvalidNumeric;
        if (*blank > kMaxSignatureLines)
            return kReturnSignatureLines;
        if (ctx.Bit(0x0002)) {
            for (int64_t i = 0; i < *blank; ++i)
                signature.Blank();
            signature.Line("Firma: ______________________________");
        }
    }
    const uint16_t prefs = Prefs(d, family);
    // With auto-pay on, an underpaid ticket or invoice gets one more payment for the rest,
    // described by the family's stored text or "Efectivo".
    if (family != TFamily::Credit && doc.Paid() < doc.Total() && (prefs & kPrefAutoPay)) {
        const std::string& text = family == TFamily::Ticket ? d.tckAutoPay : d.tckInvAutoPay;
        doc.payments.push_back({"", text.empty() ? "Efectivo" : text, doc.Total() - doc.Paid()});
    }
    // Marked final before rendering and recording, so each of those sees the closed document.
    doc.phase = TSimPhase::Final;

    TPaperDocument paper;
    RenderFiscal(paper, d, lines, doc, prefs);
    FiscalTail(paper, d, lines, doc, prefs, signature);
    // Extension bit 0x0001 is passed as the cut flag.
    PrintDocument(d, paper, ctx.Bit(0x0001));
    RecordInDay(d, doc, JournalLabel(doc));
    // The number is answered before FinishDocument moves the document away.
    ctx.AnswerNumber(doc.number);
    FinishDocument(d);
    return kReturnOk;
}

uint16_t Cancel(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const TFamily family = FamilyOf(ctx.command.code);
    // Cancel needs no items and no positive total, only an open document of the family.
    if (uint16_t code = OpenDocumentOf(ctx, family))
        return code;
    TSimDocument& doc = d.document;
    TPaperDocument paper;
    RenderFiscal(paper, d, StoredLines(d), doc, Prefs(d, family));
    paper.Centered("*** CANCELADO ***");
    ModeLines(paper, d);
    // A cancelled document always cuts and is counted apart; it adds nothing to the day's totals,
    // and its number stays used.
    PrintDocument(d, paper, true);
    ++d.day.countDFCancelled;
    d.day.journal.push_back(std::string(JournalLabel(doc)) + " " + Padded(doc.number, 8) + " CANCELADO");
    FinishDocument(d);
    return kReturnOk;
}

// ---- preferences ----

uint16_t SetPrefs(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    // Stores the family's masked preference bits; tickets and invoices also keep field 0 as the
    // auto-pay description, while credit notes take no field.
    switch (FamilyOf(ctx.command.code)) {
    case TFamily::Ticket:
        d.tckPrefs = ctx.Extension() & kTicketPrefMask;
        d.tckAutoPay = ctx.Field(0);
        break;
    case TFamily::Invoice:
        d.tckInvPrefs = ctx.Extension() & kInvoicePrefMask;
        d.tckInvAutoPay = ctx.Field(0);
        break;
    case TFamily::Credit:
        d.crNtPrefs = ctx.Extension() & kCreditPrefMask;
        break;
    }
    return kReturnOk;
}

uint16_t GetPrefs(TMirraContext& ctx)
{
    const TPrinterData& d = ctx.d;
    const TFamily family = FamilyOf(ctx.command.code);
    const uint16_t prefs = Prefs(d, family);
    // Fourteen S/N fields for bits 0 to 13, then two empty fields, then the auto-pay text, which
    // is empty for credit notes.
    for (int bit = 0; bit < 14; ++bit)
        ctx.AnswerBool((prefs >> bit) & 1);
    ctx.Answer("");
    ctx.Answer("");
    ctx.Answer(family == TFamily::Ticket ? d.tckAutoPay : family == TFamily::Invoice ? d.tckInvAutoPay : "");
    return kReturnOk;
}

// ---- information ----

// The family's open document, or its last one once closed.
const TSimDocument* InfoDocument(const TPrinterData& d, TFamily family)
{
    // Returns null when the family has no document open.
    if (Belongs(d.document.kind, family))
        return &d.document;
    return nullptr;
}

uint32_t LastNumber(const TPrinterData& d, TFamily family)
{
    // Without a last document of the family, the counters give the number: the ticket counter, or
    // the B/C counter for invoices and credit notes.
    if (Belongs(d.lastDocument.kind, family))
        return d.lastDocument.number;
    switch (family) {
    case TFamily::Ticket: return d.counters.ticket;
    case TFamily::Invoice: return d.counters.tckInvBC;
    case TFamily::Credit: return d.counters.credNoteBC;
    }
    return 0;
}

const TSimDocument& Shown(const TPrinterData& d, TFamily family)
{
    // A default document, so callers always get a reference and report an empty document's figures
    // when none is open.
    static const TSimDocument none;
    const TSimDocument* doc = InfoDocument(d, family);
    return doc ? *doc : none;
}

uint16_t GetInfo(TMirraContext& ctx)
{
    const TPrinterData& d = ctx.d;
    const TFamily family = FamilyOf(ctx.command.code);
    const TSimDocument* doc = InfoDocument(d, family);
    const TSimDocument& shown = Shown(d, family);
    const auto rates = VatByRate(shown, d.standardVatRate);
    int64_t exempt = 0;
    // Exempt is the amount under rate 0, which VatByRate produces only when the standard rate is
    // 0.
    for (const auto& [rate, amounts] : rates)
        if (rate == 0)
            exempt += amounts.first;
    // Fifteen fields: number, total, then count and maximum for items, adjustments, rates,
    // payments and donations, then the phase, the exempt amount and the rest of the total.
    ctx.AnswerNumber(doc ? doc->number : LastNumber(d, family));
    ctx.AnswerNumber(shown.Total());
    ctx.AnswerNumber(static_cast<int64_t>(shown.items.size()));
    ctx.AnswerNumber(kMaxItems);
    ctx.AnswerNumber(static_cast<int64_t>(shown.adjustments.size()));
    ctx.AnswerNumber(kMaxAdjustments);
    ctx.AnswerNumber(static_cast<int64_t>(rates.size()));
    ctx.AnswerNumber(kMaxRates);
    ctx.AnswerNumber(static_cast<int64_t>(shown.payments.size()));
    ctx.AnswerNumber(kMaxPayments);
    // Donations are never kept, so their count is always 0.
    ctx.AnswerNumber(0);
    ctx.AnswerNumber(kMaxDonations);
    ctx.AnswerNumber(static_cast<int64_t>(shown.phase));
    ctx.AnswerNumber(exempt);
    ctx.AnswerNumber(shown.Total() - exempt);
    return kReturnOk;
}

uint16_t GetVatInfo(TMirraContext& ctx)
{
    const TSimDocument& doc = Shown(ctx.d, FamilyOf(ctx.command.code));
    const auto rates = VatByRate(doc, ctx.d.standardVatRate);
    // Answers the count of rates, then rate, amount and tax for each.
    ctx.AnswerNumber(static_cast<int64_t>(rates.size()));
    for (const auto& [rate, amounts] : rates) {
        ctx.AnswerNumber(rate);
        ctx.AnswerNumber(amounts.first);
        ctx.AnswerNumber(amounts.second);
    }
    return kReturnOk;
}

uint16_t GetPayInfo(TMirraContext& ctx)
{
    const TSimDocument& doc = Shown(ctx.d, FamilyOf(ctx.command.code));
    // Count, each payment's description and amount, then the sum paid and the change.
    ctx.AnswerNumber(static_cast<int64_t>(doc.payments.size()));
    for (const auto& payment : doc.payments) {
        ctx.Answer(payment.description);
        ctx.AnswerNumber(payment.amount);
    }
    ctx.AnswerNumber(doc.Paid());
    ctx.AnswerNumber(std::max<int64_t>(doc.Paid() - doc.Total(), 0));
    return kReturnOk;
}

uint16_t GetSalesInfo(TMirraContext& ctx)
{
    const TSimDocument& doc = Shown(ctx.d, FamilyOf(ctx.command.code));
    ctx.AnswerNumber(doc.Total());
    ctx.AnswerNumber(doc.Taxes(ctx.d.standardVatRate));
    ctx.AnswerNumber(static_cast<int64_t>(doc.items.size()));
    return kReturnOk;
}

uint16_t GetIntTaxesInfo(TMirraContext& ctx)
{
    // No internal taxes are kept apart.
    ctx.AnswerNumber(0);
    return kReturnOk;
}

uint16_t GetPercepInfo(TMirraContext& ctx)
{
    const TSimDocument& doc = Shown(ctx.d, FamilyOf(ctx.command.code));
    ctx.AnswerNumber(static_cast<int64_t>(doc.perceptions.size()));
    for (const auto& perception : doc.perceptions) {
        ctx.Answer(perception.description);
        ctx.AnswerNumber(perception.amount);
    }
    return kReturnOk;
}

// ---- the one-command ticket ----

// Runs one step of a one-command document as the command it stands for.
uint16_t Step(TMirraContext& ctx, TMirraHandler handler, uint16_t code, uint16_t extension, TFieldList data)
{
    // The step copies the outer command, so everything but code, extension and data stays as sent,
    // and it calls the handler directly, skipping the row's checks.
    TSimCommand step = ctx.command;
    step.code = code;
    step.extension = extension;
    step.data = std::move(data);
    TMirraContext inner{ctx.d, step, ctx.printerStatus, {}};
    uint16_t result = handler(inner);
    ctx.printerStatus = inner.printerStatus;
    // Each step's answer replaces the last, so the whole command answers what its final step
    // answered.
    ctx.answer = std::move(inner.answer);
    return result;
}

uint16_t TicketUnique(TMirraContext& ctx)
{
    // Nothing of a refused one-command ticket stays.
    TPrinterData backup = ctx.d;
    // Fields 0-9 make the item, 10 and 11 the payment description and amount, and 12-17 the six
    // close fields.
    const auto& f = ctx.command.data;
    uint16_t code = Step(ctx, TicketOpen, 0x0A01, 0, {});
    if (code == kReturnOk)
        code = Step(ctx, Item, 0x0A02, 0, TFieldList(f.begin(), f.begin() + 10));
    // The payment step runs only when field 11 holds an amount.
    if (code == kReturnOk && !f[11].empty())
        code = Step(ctx, Payment, 0x0A05, 0, {"", f[10], f[11]});
    if (code == kReturnOk)
        code = Step(ctx, Close, 0x0A06, static_cast<uint16_t>(ctx.Extension() & 0x0002),
                    TFieldList(f.begin() + 12, f.end()));
    // The copy taken before the first step restores counters, day and document alike, so a failing
    // step also undoes the ticket number and any day it opened.
    if (code != kReturnOk)
        ctx.d = std::move(backup);
    return code;
}

// ---- non-fiscal documents ----

uint16_t NonFiscalStation(const TMirraContext& ctx, TSimDocKind& kind)
{
    // The low two extension bits choose the station: 0 the roll, 1 or 2 the slip, and 3 is
    // refused.
    const uint16_t station = ctx.Extension() & 0x0003;
    if (station == 3)
        return kReturnUnsupported;
    kind = station == 0 ? TSimDocKind::NFRoll : TSimDocKind::NFSlip;
    // Printing on the slip needs a slip in its station.
    if (kind == TSimDocKind::NFSlip && ctx.d.slipStation != 0)
        return kReturnPaperLoadError;
    return kReturnOk;
}

// What ends every non-fiscal document, printed and counted in the day.
void PrintNonFiscal(TPrinterData& d, TPaperDocument& paper, const TDocumentLines& lines, uint32_t number,
                    bool trailer, bool cut)
{
    // The trailer lines are optional; the rule and the not-valid-as-invoice line always print.
    paper.Rule();
    if (trailer)
        TrailerLines(paper, lines);
    paper.Centered("DOCUMENTO NO VALIDO COMO FACTURA");
    PrintDocument(d, paper, cut);
    ++d.day.countDNF;
    d.day.journal.push_back("Documento no fiscal " + Padded(number, 8));
}

void NonFiscalHead(TPaperDocument& paper, const TPrinterData& d, const TDocumentLines& lines, uint32_t number,
                   bool header)
{
    // Logo and establishment lines follow the non-fiscal preferences, and the stored header lines
    // print only when asked, all ten at once.
    if (d.nfLogo)
        LogoLines(paper, d);
    if (header)
        HeaderLines(paper, lines, 0, 10);
    IssuerLines(paper, d);
    if (d.nfShopLines)
        AllShopLines(paper, d);
    paper.Centered("DOCUMENTO NO FISCAL");
    paper.LeftRight("P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4), "Nro. " + Padded(number, 8));
    DateLine(paper, d);
    paper.Rule();
}

uint16_t NonFiscalOpen(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    TSimDocKind kind{};
    if (uint16_t code = NonFiscalStation(ctx, kind))
        return code;
    if (uint16_t code = StartDocument(d))
        return code;
    TSimDocument& doc = NewDocument(ctx, kind, d.counters.nonFiscal);
    // Extension bit 0x0400 leaves out the header lines when the document closes.
    doc.printHeader = !ctx.Bit(0x0400);
    doc.phase = TSimPhase::Sale;
    return kReturnOk;
}

uint16_t OpenNonFiscal(const TMirraContext& ctx)
{
    const TSimDocKind kind = ctx.d.document.kind;
    return OpenDocumentFits(kind, IsNonFiscal(kind));
}

uint16_t NonFiscalText(TMirraContext& ctx)
{
    if (uint16_t code = OpenNonFiscal(ctx))
        return code;
    TPaperDocument lines;
    lines.Line(ctx.Field(0));
    // An empty text still takes a line, as a blank one, and every call counts toward nfLines.
    if (lines.Empty())
        lines.Blank();
    AddBody(ctx.d.document, lines);
    ++ctx.d.document.nfLines;
    return kReturnOk;
}

uint16_t NonFiscalClose(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    if (uint16_t code = OpenNonFiscal(ctx))
        return code;
    TDocumentLines lines = StoredLines(d);
    if (uint16_t code = ReadReplaceLines(ctx, 0, lines))
        return code;
    TSimDocument& doc = d.document;
    TPaperDocument paper;
    NonFiscalHead(paper, d, lines, doc.number, doc.printHeader);
    for (const auto& line : doc.body)
        paper.Raw(line);
    // Extension bit 0x0400 leaves out the trailer, and bit 0x0001 is the cut flag.
    PrintNonFiscal(d, paper, lines, doc.number, !ctx.Bit(0x0400), ctx.Bit(0x0001));
    ctx.AnswerNumber(doc.number);
    doc.phase = TSimPhase::Final;
    FinishDocument(d);
    return kReturnOk;
}

uint16_t NonFiscalSetPrefs(TMirraContext& ctx)
{
    // Bit 0x0400 turns the logo on.
    ctx.d.nfLogo = ctx.Bit(0x0400);
    // The establishment-lines bit asks to leave them out.
    ctx.d.nfShopLines = !ctx.Bit(0x0800);
    return kReturnOk;
}

uint16_t NonFiscalGetPrefs(TMirraContext& ctx)
{
    // Fourteen S/N fields, all N except field 11 for the logo and field 12 for the establishment
    // lines.
    for (int field = 1; field <= 14; ++field)
        ctx.AnswerBool(field == 11 ? ctx.d.nfLogo : field == 12 ? ctx.d.nfShopLines : false);
    return kReturnOk;
}

uint16_t NonFiscalGetInfo(TMirraContext& ctx)
{
    const TPrinterData& d = ctx.d;
    // While a non-fiscal document is open, its number and lines so far; otherwise the counter, and
    // the line count of the last document when that was non-fiscal.
    if (IsNonFiscal(d.document.kind)) {
        ctx.AnswerNumber(d.document.number);
        ctx.AnswerNumber(d.document.nfLines);
    } else {
        ctx.AnswerNumber(d.counters.nonFiscal);
        ctx.AnswerNumber(IsNonFiscal(d.lastDocument.kind) ? d.lastDocument.nfLines : 0);
    }
    return kReturnOk;
}

uint16_t NonFiscalUnique(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    TSimDocKind kind{};
    if (uint16_t code = NonFiscalStation(ctx, kind))
        return code;
    TDocumentLines lines = StoredLines(d);
    // Fields 0-29 are text lines and 30-35 the replacement header and trailer lines.
    if (uint16_t code = ReadReplaceLines(ctx, 30, lines))
        return code;
    if (uint16_t code = StartDocument(d))
        return code;
    // The number moves only after the station, lines and day have all passed.
    const uint32_t number = ++d.counters.nonFiscal;
    const bool headers = !ctx.Bit(0x0400);
    TPaperDocument paper;
    NonFiscalHead(paper, d, lines, number, headers);
    size_t last = 30;
    // Trailing empty fields are dropped: with text only in fields 0 and 2, last becomes 3, three
    // lines print and field 1 prints as a blank.
    while (last > 0 && ctx.Field(last - 1).empty())
        --last;
    uint32_t printed = 0;
    for (size_t i = 0; i < last; ++i, ++printed) {
        TPaperDocument line;
        line.Line(ctx.Field(i));
        if (line.Empty())
            paper.Blank();
        paper.Append(line);
    }
    // Here the cut flag is extension bit 0x0004, and bit 0x0400 leaves out both header and
    // trailer.
    PrintNonFiscal(d, paper, lines, number, headers, ctx.Bit(0x0004));
    // No document is ever opened; the finished one is written straight into lastDocument so
    // NonFiscalGetInfo can report its lines.
    TSimDocument done;
    done.kind = kind;
    done.number = number;
    done.nfLines = printed;
    done.phase = TSimPhase::Final;
    d.lastDocument = std::move(done);
    ctx.AnswerNumber(number);
    return kReturnOk;
}

} // namespace

std::vector<TMirraCommandDef> MirraDocumentCommands()
{
    // kOpen rows need no open document, kStep rows work inside one, and preference rows may not
    // change mid-document; every opening, step and preference row refuses blockade mode, while the
    // information rows and Cancel do not.
    constexpr uint8_t kOpen = kNoBlockade | kNoDocument | kPrints;
    constexpr uint8_t kStep = kNoBlockade | kPrints;
    constexpr uint8_t kPrefsSet = kNoBlockade | kNoDocument;
    // The one-command rows check their whole field count here (18 and 36), which Step does not
    // repeat for each step.
    std::vector<TMirraCommandDef> defs = {
        {0x0A01, 0, 0, kOpen, TicketOpen},
        {0x0A08, 1, 1, kPrefsSet, SetPrefs},
        {0x0A30, 18, 18, kOpen, TicketUnique},
        {0x0B01, 11, 11, kOpen, InvoiceOpen},
        {0x0B08, 1, 1, kPrefsSet, SetPrefs},
        {0x0D01, 11, 11, kOpen, InvoiceOpen},
        {0x0D08, 0, 0, kPrefsSet, SetPrefs},
        {0x0B20, 3, 3, kStep, Perception},
        {0x0D20, 3, 3, kStep, Perception},
        {0x0B0F, 0, 0, 0, GetPercepInfo},
        {0x0D0F, 0, 0, 0, GetPercepInfo},
        {0x0E01, 0, 0, kOpen, NonFiscalOpen},
        {0x0E02, 1, 1, kStep, NonFiscalText},
        {0x0E06, 6, 6, kStep, NonFiscalClose},
        {0x0E08, 0, 0, kPrefsSet, NonFiscalSetPrefs},
        {0x0E09, 0, 0, 0, NonFiscalGetPrefs},
        {0x0E0A, 0, 0, 0, NonFiscalGetInfo},
        {0x0E30, 36, 36, kOpen, NonFiscalUnique},
    };
    // The steps every sales family shares, at the same low byte.
    for (uint16_t group : {0x0A00, 0x0B00, 0x0D00}) {
        // Each family gets the same twelve steps at the same low bytes, so 0x0A02, 0x0B02 and
        // 0x0D02 all run Item and tell their family apart with FamilyOf.
        const uint16_t g = group;
        // The credit-note close takes a seventh field, the signature's blank lines.
        const uint8_t closeFields = g == 0x0D00 ? 7 : 6;
        defs.push_back({static_cast<uint16_t>(g | 0x02), 10, 10, kStep, Item});
        defs.push_back({static_cast<uint16_t>(g | 0x03), 0, 0, kNoBlockade, Subtotal});
        defs.push_back({static_cast<uint16_t>(g | 0x04), 2, 2, kStep, Discount});
        defs.push_back({static_cast<uint16_t>(g | 0x05), 3, 3, kStep, Payment});
        defs.push_back({static_cast<uint16_t>(g | 0x06), closeFields, closeFields, kStep, Close});
        // Cancel refuses only when the mechanism cannot print, so it works even in blockade mode.
        defs.push_back({static_cast<uint16_t>(g | 0x07), 0, 0, kPrints, Cancel});
        defs.push_back({static_cast<uint16_t>(g | 0x09), 0, 0, 0, GetPrefs});
        defs.push_back({static_cast<uint16_t>(g | 0x0A), 0, 0, 0, GetInfo});
        defs.push_back({static_cast<uint16_t>(g | 0x0B), 0, 0, 0, GetVatInfo});
        defs.push_back({static_cast<uint16_t>(g | 0x0C), 0, 0, 0, GetPayInfo});
        defs.push_back({static_cast<uint16_t>(g | 0x0D), 0, 0, 0, GetSalesInfo});
        defs.push_back({static_cast<uint16_t>(g | 0x0E), 0, 0, 0, GetIntTaxesInfo});
    }
    return defs;
}

} // namespace kelt
