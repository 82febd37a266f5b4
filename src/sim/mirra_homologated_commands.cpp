// The eleven homologated non-fiscal documents: one command each, carrying
// every line of the document.

#include <initializer_list>

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"

namespace kelt {

namespace {

// Bits of the command extension: kCut asks for a cut line after most documents and
// kServicePaymentCut after the service-payment ticket; the other two add the stored header and
// trailer lines and the establishment lines.
constexpr uint16_t kCut = 0x0001;
constexpr uint16_t kServicePaymentCut = 0x0004;
constexpr uint16_t kPrintHeadersTrailers = 0x0400;
constexpr uint16_t kPrintShopLines = 0x0800;

// How one field of a document prints: after its label, or alone when the
// label is empty; amounts in hundredths.
enum class TShow : uint8_t { Text, Amount, BuyerDoc, BuyerNumber, BuyerVat };

// One printed field; its position in TNFHDef::fields is the index of the data field it reads, so
// the order of the list matters.
struct TNFHField {
    const char* label;
    TShow show = TShow::Text;
};

// One document: code is the command code Find matches, title the default heading, and replaceLines
// whether six replace-line fields follow the document's own fields.
struct TNFHDef {
    uint16_t code;
    const char* title;
    std::vector<TNFHField> fields;
    bool replaceLines = true;
};

// Blank-label fields print their value alone, as the free text lines that close most documents.
std::vector<TNFHField> Free(size_t count)
{
    return std::vector<TNFHField>(count, TNFHField{""});
}

// Concatenates in order, so field indices run on across the parts; for PAGARE the first Free(9)
// block takes indices 13 to 21.
std::vector<TNFHField> Join(std::initializer_list<std::vector<TNFHField>> parts)
{
    std::vector<TNFHField> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Built once on first use; MirraHomologatedCommands registers one command per entry, so the codes
// that reach Homologated come from this list.
const std::vector<TNFHDef>& Documents()
{
    static const std::vector<TNFHDef> kDocs = {
        {0x0F01, "TARJETA DE CREDITO",
         Join({{{"Tarjeta:"}, {"Nro. tarjeta:"}, {"Cliente:"}, {"Fecha:"}, {"Establecimiento:"}, {"Cupon:"},
                {"Comprobante:"}, {"Autorizacion:"}, {"Operacion:"}, {"Importe:"}, {"Cuotas:"}, {"Moneda:"},
                {"Terminal:"}, {"Lote:"}, {"T.P.V.:"}, {"Sucursal:"}, {"Operador:"}, {"Doc. de referencia:"}},
               Free(6)})},
        {0x0F02, "DOCUMENTO DE FARMACIA",
         Join({{{"Obra social:"}, {"Coseguro:"}, {"Coseguro:"}, {"Coseguro:"}, {"Fecha:"}, {"Afiliado:"},
                {"Nro. afiliado:"}, {"Domicilio:"}, {""}, {"Establecimiento:"}, {"Cupon:"}, {""}, {""}},
               Free(6)})},
        {0x0F03, "TALON DE ESTACIONAMIENTO",
         {{"Patente:"}, {"Fecha:"}, {"Hora:"}, {""}, {""}, {"Codigo:"}}},
        {0x0F04, "TALON DE REPARTO", Join({{{"Domicilio:"}}, Free(6)})},
        {0x0F05, "COBRO DE SERVICIOS",
         Join({{{""}, {"Fecha:"}, {""}, {"Importe:", TShow::Amount}}, Free(9)}), false},
        {0x0F06, "INGRESO DE DINERO", Join({{{"Importe:", TShow::Amount}}, Free(6)})},
        {0x0F07, "TALON DE CAMBIO", Free(4)},
        {0x0F08, "TALON DE CUENTA CORRIENTE", Free(3)},
        {0x0F09, "PAGARE",
         Join({{{"Nro.:"}, {"Importe:"}, {""}, {""}, {""}, {"Vencimiento:"}, {""}, {""}, {"A la orden de:"},
                {"Moneda:"}, {"La suma de:"}, {""}, {""}},
               Free(9),
               {{"Firmante:"}, {"Documento:"}, {"Domicilio:"}, {"Localidad:"}, {"Telefono:"}, {"Fecha:"},
                {"Cuotas:"}, {"Importe cuota:"}},
               Free(4)})},
        {0x0F0A, "RECIBO X",
         Join({{{"Nro.:"}, {"Recibimos de:"}, {""}, {"Domicilio:"}, {""}, {"", TShow::BuyerDoc},
                {"", TShow::BuyerNumber}, {"", TShow::BuyerVat}, {"Comprobante:"}, {"La suma de:"}, {""}, {""},
                {"En concepto de:"}, {""}, {""}, {""}, {"Importe:", TShow::Amount}},
               Free(3)})},
        {0x0F0B, "AVISO DE OPERACION DE CREDITO",
         Join({{{"Nro.:"}, {"Cuenta:"}, {""}, {""}, {""}, {"Importe:", TShow::Amount}, {"Cuotas:"},
                {"Importe cuota:", TShow::Amount}, {"Fecha:"}, {"Sucursal:"}, {"Nro. interno:"}},
               Free(4), {{"Nombre:"}, {"Documento:"}}})},
    };
    return kDocs;
}

const TNFHDef& Find(uint16_t code)
{
    for (const auto& def : Documents())
        if (def.code == code)
            return def;
    // An unknown code falls back to the first document instead of failing.
    return Documents().front();
}

std::string Title(const TNFHDef& def, const TMirraContext& ctx)
{
    switch (def.code) {
    // Bits 8 and 9 of the extension choose the card title: extension 0x0100 gives index 1, the
    // debit title; both bits set is refused in Validate, so the index stays 0 to 2.
    case 0x0F01: {
        static const char* const kCards[] = {"TARJETA DE CREDITO", "TARJETA DE DEBITO", "TALON PROMOCIONAL"};
        return kCards[(ctx.Extension() >> 8) & 0x3];
    }
    case 0x0F05:
        // The service-payment title comes from data field 0 when given, which is why Body skips
        // that field.
        return ctx.Field(0).empty() ? def.title : ctx.Field(0);
    case 0x0F06:
        return ctx.Bit(0x0100) ? "RETIRO DE DINERO" : def.title;
    default:
        return def.title;
    }
}

// The station of the service-payment ticket: 0 slip, 1 validation, 2 roll
// size in slip, 3 roll.
uint16_t ServiceStation(const TMirraContext& ctx)
{
    // Stations 0 and 2 need slipStation 0, station 1 needs slipStation 1, and roll (3) is accepted
    // whatever slipStation holds.
    const uint16_t station = ctx.Extension() & 0x0003;
    if (station == 3)
        return kReturnOk;
    const int needed = station == 1 ? 1 : 0;
    return ctx.d.slipStation == needed ? kReturnOk : kReturnPaperLoadError;
}

uint16_t Validate(const TNFHDef& def, const TMirraContext& ctx)
{
    // Both selection bits together give no title for the card document and no protest mark for
    // PAGARE.
    if (def.code == 0x0F01 && (ctx.Extension() & 0x0300) == 0x0300)
        return kReturnUnsupported;
    if (def.code == 0x0F09 && (ctx.Extension() & 0x0300) == 0x0300)
        return kReturnUnsupported;
    if (def.code == 0x0F05)
        if (uint16_t code = ServiceStation(ctx))
            return code;
    // Checks only the fields Body parses, so Body can dereference Number and read value[0] without
    // further tests; Text and BuyerNumber fields take any value.
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const std::string& value = ctx.Field(i);
        switch (def.fields[i].show) {
        case TShow::Amount:
            if (!Number(value))
                return kReturnInvalidNumeric;
            break;
        case TShow::BuyerDoc:
            // These letters are exactly the ones DocTypeText names.
            if (value.size() != 1 || std::string("DLTCPVE").find(value[0]) == std::string::npos)
                return kReturnBuyerDocType;
            break;
        case TShow::BuyerVat:
            // These letters are exactly the ones VatRespText names, buyer-only ones included.
            if (value.size() != 1 || std::string("INMEUFTCV").find(value[0]) == std::string::npos)
                return kReturnInvalidVatResp;
            break;
        default:
            break;
        }
    }
    return kReturnOk;
}

void Body(TPaperDocument& paper, const TNFHDef& def, const TMirraContext& ctx)
{
    for (size_t i = 0; i < def.fields.size(); ++i) {
        const TNFHField& field = def.fields[i];
        const std::string& value = ctx.Field(i);
        // The service-payment title heads the document instead.
        if (def.code == 0x0F05 && i == 0)
            continue;
        switch (field.show) {
        case TShow::Amount:
            // Validate has already checked the value parses; 123450 prints as 1234,50.
            paper.LeftRight(field.label, Money(*Number(value)));
            break;
        case TShow::BuyerDoc:
            // Type and number share one line, which relies on the BuyerNumber field coming right
            // after BuyerDoc in the definition.
            paper.Line(std::string(DocTypeText(value[0])) + ": " + ctx.Field(i + 1));
            break;
        case TShow::BuyerNumber:
            break;
        case TShow::BuyerVat:
            paper.Line(VatRespText(value[0]));
            break;
        case TShow::Text:
            if (value.empty())
                break;
            // A blank label prints the value alone, without a leading space.
            paper.Line(*field.label ? std::string(field.label) + " " + value : value);
            break;
        }
    }
}

uint16_t Homologated(TMirraContext& ctx)
{
    TPrinterData& d = ctx.d;
    const TNFHDef& def = Find(ctx.command.code);
    if (uint16_t code = Validate(def, ctx))
        return code;
    // A copy of the stored lines: replace lines change only this document's print, never the
    // printer's stored header and trailer.
    TDocumentLines lines = StoredLines(d);
    // The replace-line pairs start right after the document's own fields, matching the six extra
    // fields counted in MirraHomologatedCommands.
    if (def.replaceLines)
        if (uint16_t code = ReadReplaceLines(ctx, def.fields.size(), lines))
            return code;
    if (uint16_t code = CheckDayAge(d))
        return code;
    if (uint16_t code = OpenDay(d))
        return code;

    // The number is taken only after every refusal above has passed, so a refused command leaves
    // the counter alone.
    const uint32_t number = ++d.counters.homologated;
    const bool headers = ctx.Bit(kPrintHeadersTrailers);
    TPaperDocument paper;
    if (headers)
        HeaderLines(paper, lines, 0, 10);
    IssuerLines(paper, d);
    if (ctx.Bit(kPrintShopLines))
        AllShopLines(paper, d);
    paper.Line(VatRespText(d.vatResp));
    paper.Centered(Title(def, ctx));
    paper.LeftRight("P.V. Nro.: " + Padded(static_cast<uint64_t>(d.pointOfSale), 4), "Nro. " + Padded(number, 8));
    DateLine(paper, d);
    paper.Rule();
    Body(paper, def, ctx);
    // PAGARE with bit 0x0100 prints SIN PROTESTO, with 0x0200 alone CON PROTESTO; with neither bit
    // it prints no mark.
    if (def.code == 0x0F09 && (ctx.Extension() & 0x0300) != 0)
        paper.Centered(ctx.Bit(0x0100) ? "SIN PROTESTO" : "CON PROTESTO");
    paper.Rule();
    if (headers)
        TrailerLines(paper, lines);
    paper.Centered("DOCUMENTO NO VALIDO COMO FACTURA");
    // The service-payment ticket takes its cut from a different extension bit than the other
    // documents.
    PrintDocument(d, paper, ctx.Bit(def.code == 0x0F05 ? kServicePaymentCut : kCut));

    // The day count feeds the X and Z figures through DayFigures and AnswerDay; the journal line
    // is what the journal and X reports list.
    ++d.day.countDNFH;
    d.day.journal.push_back("Doc. no fiscal homologado " + Padded(number, 8));
    ctx.AnswerNumber(number);
    return kReturnOk;
}

} // namespace

std::vector<TMirraCommandDef> MirraHomologatedCommands()
{
    std::vector<TMirraCommandDef> defs;
    for (const auto& doc : Documents()) {
        // Six extra fields for the three line-number and text pairs ReadReplaceLines reads; TALON
        // DE CAMBIO has Free(4), so 4 + 6 = 10, used as both field counts.
        const auto count = static_cast<uint8_t>(doc.fields.size() + (doc.replaceLines ? 6 : 0));
        defs.push_back({doc.code, count, count, kNoBlockade | kNoDocument | kPrints, Homologated});
    }
    return defs;
}

} // namespace kelt
