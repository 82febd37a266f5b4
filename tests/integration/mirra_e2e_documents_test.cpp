// The workbench's sample documents, sent by the host control to the emulated
// printer over a pty: every command answered with 0, named by LastCommandMsg,
// and the document on the paper as the 42-column roll shows it.

#include <gtest/gtest.h>

#include "mirra_e2e_samples.h"

namespace kelt::testing {
namespace {

// One sample document. `before` runs ahead of MarkPaper, so its printout is not checked. `open` is
// compared only after the first of several steps. `dayOpenAfter` is compared with SalesPeriod
// after the last step; it defaults to true and is false only for the Z reports.
struct TDocumentCase {
    const char* name;
    std::vector<THostStep> before;     // what the fiscal day already holds
    std::vector<THostStep> steps;
    TDocument open;                    // what the control reads after the first step
    // Each entry is checked on its own with HasLine, so the order of the entries is not tested.
    std::vector<std::string> lines;    // each a whole line of the new paper
    std::vector<std::string> absent;   // lines that must not be printed
    bool dayOpenAfter = true;
};

// Lets GoogleTest print a case by its name.
void PrintTo(const TDocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Returns `a` followed by `b`. `a` is taken by value, so neither argument changes, and the result
// can be nested as Fiscal does.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What every document with header, trailer and establishment lines carries.
// Fiscal and homologated documents add the issuer's VAT responsibility.
const std::vector<std::string> kFrame{"EMULADOR KELT",          "EMULADOR KELT S.A.",
                                      "CUIT Nro.: 30-71234567-1", "Av. Siempreviva 742",
                                      "Ingresos Brutos: 901-123456-7",
                                      "Fecha 15/05/24               Hora 10:30:00", "Gracias por su compra"};
// The cut line that closes a document on the roll.
const std::string kCut = "- - - - - - - - - - - - - - - - - - - - -";
// Footer of fiscal documents and of the X, Z and journal reports. The non-fiscal case lists it as
// absent.
const std::string kFiscalFooter = LR("CF", "Reg.: EMK0000001");
// Closing line of non-fiscal and homologated documents.
const std::string kNotAnInvoice = Center("DOCUMENTO NO VALIDO COMO FACTURA");
// Printed by fiscal and homologated documents only; the non-fiscal case checks it is missing.
const std::string kIssuerVat = "IVA RESPONSABLE INSCRIPTO";

// Frame, issuer VAT, fiscal footer and cut, plus the document's own lines. Every fiscal sample is
// checked against this set.
std::vector<std::string> Fiscal(const std::vector<std::string>& lines)
{
    return Join(Join(kFrame, {kIssuerVat, kFiscalFooter, kCut}), lines);
}

// Homologated documents carry their own number instead of the fiscal footer. It is always
// 00000001, because each test instance starts a new emulator in SetUp.
std::vector<std::string> Homologated(const std::vector<std::string>& lines)
{
    return Join(Join(kFrame, {kIssuerVat, LR("P.V. Nro.: 0001", "Nro. 00000001"), kNotAnInvoice, kCut}), lines);
}

// Lines that every complete variant of a fiscal document prints: extra descriptions, voids,
// bonuses, surcharge, discount, subtotal, total and a payment with its extra line.
const std::vector<std::string> kCompleteTail{
    "descripcion extra #1",           "descripcion extra #4",
    "ANULACION",                      "BONIFICACION",
    "ANULACION BONIFICACION",         LR("SUBTOTAL", "1,00"),
    LR("descripcion recargo", "0,50"), LR("descripcion descuento", "-0,50"),
    LR("TOTAL", "1,00"),              "descripcion extra pago",
    LR("descripcion pago", "0,02")};

class MirraSampleDocument : public MirraEndToEnd, public ::testing::WithParamInterface<TDocumentCase> {};

// Runs the case's steps one by one, each through Run, then checks the document state and the
// paper.
TEST_P(MirraSampleDocument, EveryCommandAnswersZeroAndTheDocumentIsPrinted)
{
    const TDocumentCase& c = GetParam();
    ASSERT_TRUE(RunAll(c.before));
    MarkPaper();
    // The loop index goes into the failure message, so a failing step can be found in the case's
    // list.
    for (size_t i = 0; i < c.steps.size(); ++i) {
        ASSERT_TRUE(Run(c.steps[i])) << "step " << i;
        // Skipped for a single step, where the document would already be closed before it could be
        // read. The homologated cases expect dctNothing here.
        if (i == 0 && c.steps.size() > 1) {
            EXPECT_EQ(Control().Document(), c.open);
        }
    }
    // After the last step no document may be left open.
    EXPECT_EQ(Control().Document(), dctNothing);
    // True unless the steps closed the fiscal day.
    EXPECT_EQ(Control().SalesPeriod(), c.dayOpenAfter);

    const std::string paper = NewPaper();
    for (const auto& line : c.lines)
        EXPECT_TRUE(HasLine(paper, line)) << "missing: [" << line << "]\n" << paper;
    for (const auto& line : c.absent)
        EXPECT_FALSE(HasLine(paper, line)) << "printed: [" << line << "]\n" << paper;
    // Every line of the new paper must fit the 42-column roll.
    EXPECT_TRUE(Fits42Columns(paper));
}

// Simple variants list, as absent, lines their complete variant adds. SimpleTicket must not print
// "descripcion extra #1" or a SUBTOTAL, SimpleDebitNote must not print the invoice title, and
// SimpleCreditNote must not print the second remito line. NonFiscal prints the frame but neither
// the fiscal footer nor the issuer's VAT line.
INSTANTIATE_TEST_SUITE_P(
    Fiscal, MirraSampleDocument,
    ::testing::Values(
        TDocumentCase{"SimpleTicket", {}, TicketSteps(false), dctTicket,
                      Fiscal({LR("P.V. Nro.: 0001", "Nro. T. 00000001"), LR("descripcion", "1,00"),
                              LR("TOTAL", "1,00"), LR("Efectivo", "1,00")}),
                      {"descripcion extra #1", LR("SUBTOTAL", "1,00")}},
        TDocumentCase{"CompleteTicket", {}, TicketSteps(true), dctTicket,
                      Fiscal(Join(kCompleteTail, {LR("descripcion", "-1,00"), LR("Efectivo", "0,98")})),
                      {}},
        TDocumentCase{"SimpleTicketInvoice", {}, InvoiceSteps(false, false), dctTckInv,
                      Fiscal({Center("TIQUE FACTURA B"), LR("P.V. Nro.: 0001", "Nro. T-F B 00000001"),
                              "Nombre del Comprador 1", "Domicilio del comprador 1", "DNI: 12345678",
                              "CONSUMIDOR FINAL", LR("TOTAL", "1,00")}),
                      {"Nombre del Comprador 2", "Linea de cheque de reintegro para turista"}},
        TDocumentCase{"CompleteTicketInvoice", {}, InvoiceSteps(true, false), dctTckInv,
                      Fiscal(Join(kCompleteTail,
                                  {Center("TIQUE FACTURA B"), "Nombre del Comprador 2", "Domicilio del comprador 3",
                                   "Linea de remitos asociados 1", "Linea de remitos asociados 2",
                                   "Linea de cheque de reintegro para turista"})),
                      {}},
        TDocumentCase{"SimpleDebitNote", {}, InvoiceSteps(false, true), dctDebitNote,
                      Fiscal({Center("TIQUE NOTA DE DEBITO B"), LR("P.V. Nro.: 0001", "Nro. T-ND B 00000001"),
                              "Nombre del Comprador 1", LR("TOTAL", "1,00")}),
                      {Center("TIQUE FACTURA B")}},
        TDocumentCase{"CompleteDebitNote", {}, InvoiceSteps(true, true), dctDebitNote,
                      Fiscal(Join(kCompleteTail, {Center("TIQUE NOTA DE DEBITO B"),
                                                  "Linea de cheque de reintegro para turista"})),
                      {}},
        TDocumentCase{"SimpleCreditNote", {}, CreditNoteSteps(false), dctCredNote,
                      Fiscal({Center("TIQUE NOTA DE CREDITO B"), LR("P.V. Nro.: 0001", "Nro. T-NC B 00000001"),
                              "Nombre del Comprador 1", "Linea de remitos asociados 1", "comprobante de origen",
                              LR("TOTAL", "1,00")}),
                      {"Linea de remitos asociados 2"}},
        TDocumentCase{"CompleteCreditNote", {}, CreditNoteSteps(true), dctCredNote,
                      Fiscal(Join(kCompleteTail, {Center("TIQUE NOTA DE CREDITO B"), "Linea de remitos asociados 2",
                                                  "comprobante de origen"})),
                      {}},
        TDocumentCase{"NonFiscal", {}, NonFiscalSteps(), dctNFRoll,
                      Join(kFrame, {Center("DOCUMENTO NO FISCAL"), "---------------- Linea DNF ---------------",
                                    kNotAnInvoice, kCut}),
                      {kFiscalFooter, kIssuerVat}}),
    [](const auto& info) { return std::string(info.param.name); });

// HomologatedSteps takes the document's index, 0 to 10 here. None of these leaves a document open,
// so `open` is dctNothing.
INSTANTIATE_TEST_SUITE_P(
    Homologated, MirraSampleDocument,
    ::testing::Values(
        TDocumentCase{"CreditCard", {}, HomologatedSteps(0), dctNothing,
                      Homologated({Center("TARJETA DE CREDITO"), "Tarjeta: <-- tipo de tarjeta",
                                   "Cupon: <-- nro de cupon", "Doc. de referencia: <-- doc de referencia",
                                   "Linea de datos libre 6"}),
                      {}},
        TDocumentCase{"Pharmacy", {}, HomologatedSteps(1), dctNothing,
                      Homologated({Center("DOCUMENTO DE FARMACIA"), "Obra social: <-- obra social",
                                   "Afiliado: <-- nombre del afiliado", "Linea de datos libre 6"}),
                      {}},
        TDocumentCase{"Parking", {}, HomologatedSteps(2), dctNothing,
                      Homologated({Center("TALON DE ESTACIONAMIENTO"), "Patente: patente", "Hora: 000000",
                                   "Codigo: cod de barra"}),
                      {}},
        TDocumentCase{"Delivery", {}, HomologatedSteps(3), dctNothing,
                      Homologated({Center("TALON DE REPARTO"), "Domicilio: Linea de domicilio 1",
                                   "Linea de domicilio 3", "Linea de datos libre 4"}),
                      {}},
        // Printed with the three flags off: no header, trailer, establishment lines or cut.
        TDocumentCase{"ServicePayment", {}, HomologatedSteps(4), dctNothing,
                      {Center("titulo"), "Fecha: date", "param", LR("Importe:", "1,00"), "Linea opcional 1",
                       "Linea opcional 9", kNotAnInvoice},
                      {"EMULADOR KELT", "Gracias por su compra", "Av. Siempreviva 742", kCut}},
        TDocumentCase{"MoneyInOut", {}, HomologatedSteps(5), dctNothing,
                      Homologated({Center("RETIRO DE DINERO"), LR("Importe:", "1,00"), "Linea de datos libre 6"}),
                      {}},
        TDocumentCase{"ChangeCoupon", {}, HomologatedSteps(6), dctNothing,
                      Homologated({Center("TALON DE CAMBIO"), "Linea de datos libre 1", "Linea de datos libre 4"}),
                      {}},
        TDocumentCase{"CurrentAccountCoupon", {}, HomologatedSteps(7), dctNothing,
                      Homologated({Center("TALON DE CUENTA CORRIENTE"), "Linea de datos libre 3"}), {}},
        // The stored optional lines travel with this note.
        TDocumentCase{"PayNote", {}, HomologatedSteps(8), dctNothing,
                      Homologated({Center("PAGARE"), "Nro.: 12345678", "Importe: 000000000100", "lugar y fecha",
                                   "Vencimiento: fecha de pago", "A la orden de: nombre acreedor",
                                   "transferencia o cesion 9", "Firmante: titular", "Domicilio: domicilio",
                                   "Telefono: telefono", "Cuotas: cant cuotas", "Linea de datos libre 4"}),
                      {}},
        TDocumentCase{"ReceiptX", {}, HomologatedSteps(9), dctNothing,
                      Homologated({Center("RECIBO X"), "Recibimos de: nombre del comprador 1",
                                   "DNI: nro documento", "CONSUMIDOR FINAL", "La suma de: monto en letras 1",
                                   "En concepto de: Linea de concepto 1", LR("Importe:", "1,00"),
                                   "Linea de datos libre 3"}),
                      {}},
        TDocumentCase{"CreditOperationNotice", {}, HomologatedSteps(10), dctNothing,
                      Homologated({Center("AVISO DE OPERACION DE CREDITO"), "Nro.: 12345678", "Cuenta: 12354678",
                                   LR("Importe:", "1,00"), "Sucursal: sucursal", "Nombre: nombre",
                                   "Documento: nro documento", "Linea de datos libre 7"}),
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The ZReport after one ticket numbers Z 0001 and the ticket 00000001, and must not print the
// empty-day line. A Z on an empty day prints that line with 0,00 sales. Both Z cases end the sales
// period, so `dayOpenAfter` is false; the X and journal reports leave it open.
INSTANTIATE_TEST_SUITE_P(
    Reports, MirraSampleDocument,
    ::testing::Values(
        TDocumentCase{"ZReport", TicketSteps(false), ZReportSteps(), dctNothing,
                      Join(kFrame, {Center("CIERRE DIARIO Z"), LR("Nro. Z:", "0001"), LR("Total ventas", "1,00"),
                                    LR("Documentos fiscales", "1"), LR("Ultimo tique", "00000001"),
                                    "Domicilio fiscal: Av. Siempreviva 742", kFiscalFooter, kCut}),
                      {Center("JORNADA SIN MOVIMIENTOS")}, false},
        TDocumentCase{"ZReportOfAnEmptyDay", {}, ZReportSteps(), dctNothing,
                      Join(kFrame, {Center("CIERRE DIARIO Z"), Center("JORNADA SIN MOVIMIENTOS"),
                                    LR("Total ventas", "0,00")}),
                      {}, false},
        TDocumentCase{"XReport", TicketSteps(false), XReportSteps(), dctNothing,
                      Join(kFrame, {Center("INFORME X"), LR("Nro. X:", "0001"), LR("Total ventas", "1,00"),
                                    "Tique 00000001 1,00", kFiscalFooter, kCut}),
                      {}},
        TDocumentCase{"JournalReport", TicketSteps(false), JournalReportSteps(), dctNothing,
                      Join(kFrame, {Center("INFORME DE JORNADA"), LR("Jornada:", "ABIERTA"),
                                    LR("Documentos fiscales", "1"), kFiscalFooter, kCut}),
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The host's Windows-1252 text comes out of the printer as the same letters.
TEST_F(MirraEndToEnd, AccentedTextReachesThePaper)
{
    // Marked before any step, so NewPaper holds the whole non-fiscal document.
    MarkPaper();
    // The literal is split after \xF1 because a C++ hex escape takes every hex digit that follows
    // it, so "\xF1a" would be read as one escape.
    ASSERT_TRUE(RunAll({{"Abrir doc. no fiscal", [](C& c) { return c.CmdNFOpen(stRoll, true); }},
                        {"Imprimir texto no fiscal", [](C& c) { return c.CmdNFText("Ca\xF1" "a \xC9xito \xBF?"); }},
                        {"Cerrar doc. no fiscal", [](C& c) { return c.CmdNFClose(true); }}}));
    EXPECT_TRUE(HasLine(NewPaper(), "Caña Éxito ¿?")) << NewPaper();
}

// The second of two pay notes after one set of optional lines carries none.
TEST_F(MirraEndToEnd, OptionalLinesServeOnePayNote)
{
    // The whole sequence, including the steps that store the optional lines, issues the first pay
    // note.
    ASSERT_TRUE(RunAll(HomologatedSteps(8)));
    MarkPaper();
    // Only the last step runs again; HomologatedSteps builds a new vector, so .back() is the
    // issuing command alone.
    ASSERT_TRUE(Run(HomologatedSteps(8).back()));
    const std::string paper = NewPaper();
    EXPECT_TRUE(HasLine(paper, "A la orden de: nombre acreedor")) << paper;
    // The stored optional lines were used up by the first note, so this optional line no longer
    // prints.
    EXPECT_FALSE(HasLine(paper, "Domicilio: domicilio")) << paper;
    // The number 00000002 shows this is a second document, not a reprint of the first.
    EXPECT_TRUE(HasLine(paper, LR("P.V. Nro.: 0001", "Nro. 00000002"))) << paper;
}

// Replace lines from the host change the header and trailer of the next
// closing document only.
TEST_F(MirraEndToEnd, ReplaceLinesChangeOneDocument)
{
    Control().SetNextReplaceLns(1, "ENCABEZADO DE HOY", 0, "", 11, "COLA DE HOY");
    MarkPaper();
    ASSERT_TRUE(RunAll(NonFiscalSteps()));
    std::string paper = NewPaper();
    EXPECT_TRUE(HasLine(paper, "ENCABEZADO DE HOY")) << paper;
    EXPECT_TRUE(HasLine(paper, "COLA DE HOY")) << paper;
    // Checked as a whole line, so this passes even though the "EMULADOR KELT S.A." frame line
    // contains the same words.
    EXPECT_FALSE(HasLine(paper, "EMULADOR KELT")) << paper;

    // The next closing document prints the stored header again, so the replacement served only the
    // non-fiscal document.
    MarkPaper();
    ASSERT_TRUE(RunAll(TicketSteps(false)));
    paper = NewPaper();
    EXPECT_TRUE(HasLine(paper, "EMULADOR KELT")) << paper;
    EXPECT_FALSE(HasLine(paper, "ENCABEZADO DE HOY")) << paper;
}

} // namespace
} // namespace kelt::testing
