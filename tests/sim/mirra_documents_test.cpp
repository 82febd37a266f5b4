// Every document kind of the Mirra family, as the workbench's samples send
// them, answered with 0 and printed on the 42-column roll.

#include <gtest/gtest.h>

#include "case_name.h"

#include "mirra_samples.h"
#include "paper_lines.h"

namespace kelt {
namespace {

TEST(MirraDocuments, SimpleTicketPrintsAsTheRollShowsIt)
{
    // A new MirraSim starts at 15/05/24 10:30:00 with point of sale 0001 and ticket 00000001, as
    // the expected text shows.
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    // The dashed last line is the cut mark; with the cut flag off it is absent, as the
    // service-payment test checks.
    const std::string expected =
        "EMULADOR KELT\n"
        "EMULADOR KELT S.A.\n"
        "CUIT Nro.: 30-71234567-1\n"
        "Ingresos Brutos: 901-123456-7\n"
        "Av. Siempreviva 742\n"
        "Buenos Aires\n"
        "Domicilio fiscal: Av. Siempreviva 742\n"
        "Inicio de actividades: 01/01/2024\n"
        "IVA RESPONSABLE INSCRIPTO\n"
        "P.V. Nro.: 0001           Nro. T. 00000001\n"
        "Fecha 15/05/24               Hora 10:30:00\n"
        "descripcion                           1,00\n"
        "TOTAL                                 1,00\n"
        "Efectivo                              1,00\n"
        "Suma de sus pagos                     1,00\n"
        "Su vuelto                             0,00\n"
        "Gracias por su compra\n"
        "CF                        Reg.: EMK0000001\n"
        "- - - - - - - - - - - - - - - - - - - - -\n";
    EXPECT_EQ(printer.Printer().LastPrinted(), expected);
    // The paper file holds the same, one rendering after the other.
    EXPECT_EQ(printer.PaperFile(), expected + "\n");
}

// One sample document: the steps sent and lines that must each appear whole in its rendering.
struct DocumentCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<std::string> lines;   // each must be a whole line of the rendering
};

class MirraDocumentSequence : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(MirraDocumentSequence, AnswersEveryStepWithZeroAndPrintsTheDocument)
{
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(GetParam().steps));
    const auto printed = printer.Printer().Printed();
    // The whole sequence yields exactly one rendering; the item, subtotal and payment steps print
    // nothing on their own.
    ASSERT_EQ(printed.size(), 1u);
    for (const auto& line : GetParam().lines)
        EXPECT_TRUE(HasLine(printed[0], line)) << "missing: " << line << "\nCenter("<< printed[0];
    EXPECT_TRUE(Fits42Columns(printed[0]));
    // Nothing open any more, the fiscal day open.
    EXPECT_EQ(printer.Fiscal(), 0xC080);
}

// In CompleteTicket the payment line of 0,02 leaves 0,98 in cash against the TOTAL of 1,00. The
// debit-note cases differ from the invoice ones only by the 0x2000 open bit that InvoiceSample
// sets.
INSTANTIATE_TEST_SUITE_P(
    Samples, MirraDocumentSequence,
    ::testing::Values(
        DocumentCase{"SimpleTicket", TicketSample(false), {LR("TOTAL", "1,00")}},
        DocumentCase{"CompleteTicket",
                     TicketSample(true),
                     {"descripcion extra #1", "ANULACION", "BONIFICACION", "ANULACION BONIFICACION",
                      LR("descripcion", "-1,00"), LR("SUBTOTAL", "1,00"), LR("descripcion recargo", "0,50"),
                      LR("descripcion descuento", "-0,50"), LR("TOTAL", "1,00"), "descripcion extra pago",
                      LR("descripcion pago", "0,02"), LR("Efectivo", "0,98")}},
        DocumentCase{"SimpleTicketInvoice",
                     InvoiceSample(false, false),
                     {Center("TIQUE FACTURA B"), LR("P.V. Nro.: 0001", "Nro. T-F B 00000001"),
                      "Nombre del Comprador 1", "DNI: 12345678", "CONSUMIDOR FINAL", "Domicilio del comprador 1",
                      LR("TOTAL", "1,00")}},
        DocumentCase{"CompleteTicketInvoice",
                     InvoiceSample(true, false),
                     {"Nombre del Comprador 2", "Domicilio del comprador 3", "Linea de remitos asociados 2",
                      "Linea de cheque de reintegro para turista", LR("descripcion pago", "0,02"),
                      LR("TOTAL", "1,00")}},
        DocumentCase{"SimpleDebitNote",
                     InvoiceSample(false, true),
                     {Center("TIQUE NOTA DE DEBITO B"), LR("P.V. Nro.: 0001", "Nro. T-ND B 00000001")}},
        DocumentCase{"CompleteDebitNote", InvoiceSample(true, true), {LR("descripcion recargo", "0,50")}},
        DocumentCase{"SimpleCreditNote",
                     CreditNoteSample(false),
                     {Center("TIQUE NOTA DE CREDITO B"), LR("P.V. Nro.: 0001", "Nro. T-NC B 00000001"),
                      "Linea de remitos asociados 1", "comprobante de origen", LR("TOTAL", "1,00")}},
        DocumentCase{"CompleteCreditNote", CreditNoteSample(true), {LR("descripcion descuento", "-0,50")}},
        DocumentCase{"NonFiscal",
                     NonFiscalSample(),
                     {Center("DOCUMENTO NO FISCAL"), "EMULADOR KELT", "---------------- Linea DNF ---------------",
                      "Gracias por su compra", Center("DOCUMENTO NO VALIDO COMO FACTURA")}}),
    [](const auto& info) { return std::string(info.param.name); });

// An index into HomologatedSamples, a title searched anywhere in the rendering, and a line that
// must appear whole.
struct HomologatedCase {
    size_t index;
    const char* title;
    const char* line;
};

class MirraHomologated : public ::testing::TestWithParam<HomologatedCase> {};

TEST_P(MirraHomologated, PrintsTheWholeDocumentInOneCommand)
{
    MirraSim printer;
    // The index must be below 11, the number of samples.
    const TStep step = HomologatedSamples()[GetParam().index];
    const TSimAnswer answer = printer.Run(step);
    ASSERT_EQ(answer.returnCode, 0);
    // The single answer field is "1" for every sample.
    EXPECT_EQ(answer.data, TFieldList{"1"});
    const std::string paper = printer.Printer().LastPrinted();
    // The title is searched as a substring, not as a whole line, so its position on the roll does
    // not matter.
    EXPECT_NE(paper.find(GetParam().title), std::string::npos) << paper;
    EXPECT_TRUE(HasLine(paper, GetParam().line)) << paper;
    EXPECT_TRUE(Fits42Columns(paper));
    // One command: no document stays open, and the day counts it.
    EXPECT_EQ(printer.Fiscal(), 0xC080);
    EXPECT_EQ(printer.Printer().With([](const TPrinterData& d) { return d.day.countDNFH; }), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MirraHomologated,
    ::testing::Values(HomologatedCase{0, "TARJETA DE CREDITO", "Cupon: <-- nro de cupon"},
                      HomologatedCase{1, "DOCUMENTO DE FARMACIA", "Obra social: <-- obra social"},
                      HomologatedCase{2, "TALON DE ESTACIONAMIENTO", "Patente: patente"},
                      HomologatedCase{3, "TALON DE REPARTO", "Domicilio: Linea de domicilio 1"},
                      HomologatedCase{4, "titulo", "Linea opcional 9"},
                      HomologatedCase{5, "RETIRO DE DINERO", "Linea de datos libre 6"},
                      HomologatedCase{6, "TALON DE CAMBIO", "Linea de datos libre 4"},
                      HomologatedCase{7, "TALON DE CUENTA CORRIENTE", "Linea de datos libre 3"},
                      HomologatedCase{8, "PAGARE", "A la orden de: nombre acreedor"},
                      HomologatedCase{9, "RECIBO X", "DNI: nro documento"},
                      HomologatedCase{10, "AVISO DE OPERACION DE CREDITO", "Cuenta: 12354678"}),
    kelt::testing::NamedBy([](const HomologatedCase& c) { return c.title; }));

TEST(MirraHomologated, ServicePaymentWithTheFlagsOffPrintsNoHeaderAndNoCut)
{
    MirraSim printer;
    // Sample 4 is the only one sent with extension 0x0003 and without the replace-line fields; its
    // paper must have no header, no trailer and no cut mark.
    ASSERT_EQ(printer.Code(HomologatedSamples()[4]), 0);
    const std::string paper = printer.Printer().LastPrinted();
    EXPECT_FALSE(HasLine(paper, "EMULADOR KELT"));
    EXPECT_FALSE(HasLine(paper, "Gracias por su compra"));
    EXPECT_EQ(paper.find("- - - -"), std::string::npos);
}

TEST(MirraHomologated, ReplaceLinesChangeTheHeaderOfThatDocumentOnly)
{
    MirraSim printer;
    TStep change = HomologatedSamples()[6];
    // resize(4) keeps the four free-data lines and drops the sample's replace fields; the six
    // fields appended then supply a header and a trailer for this document.
    change.data.resize(4);
    change.data = Concat(change.data, {"1", "OTRO ENCABEZADO", "", "", "12", "OTRA COLA"});
    ASSERT_EQ(printer.Code(change), 0);
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), "OTRO ENCABEZADO"));
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), "OTRA COLA"));
    // Sending the unchanged sample again must print the usual header, so the replacement held for
    // one document only.
    ASSERT_EQ(printer.Code(HomologatedSamples()[6]), 0);
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), "EMULADOR KELT"));
}

TEST(MirraReports, ZClosesTheDayAndKeepsItsClosingInTheJournal)
{
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(TicketSample(true)));
    ASSERT_TRUE(printer.RunAll(CreditNoteSample(false)));
    ASSERT_TRUE(printer.RunAll(NonFiscalSample()));
    // A ticket is opened and ended with 0x0A07, with no item sent, before the Z.
    ASSERT_EQ(printer.Code({0x0A01, 0x0180}), 0);
    ASSERT_EQ(printer.Code({0x0A07}), 0);

    // Extension 0x0C00 asks for the header and establishment lines, as the notes on the checks
    // below show.
    const TSimAnswer z = printer.Run(0x0801, 0x0C00);
    ASSERT_EQ(z.returnCode, 0);
    // The Z answers nine fields, the first being the Z number 1.
    EXPECT_EQ(z.data, (TFieldList{"1", "100", "18", "100", "1", "0", "1", "1", "1"}));
    EXPECT_EQ(printer.Fiscal(), 0xC000);
    const auto closings = printer.Printer().ZClosings();
    ASSERT_EQ(closings.size(), 1u);
    EXPECT_EQ(closings[0].number, 1);
    EXPECT_EQ(closings[0].date, "150524");
    // totalSales is held in hundredths: 100 prints as "1,00".
    EXPECT_EQ(closings[0].totalSales, 100);
    EXPECT_EQ(closings[0].lastCredNoteBC, 1u);
    EXPECT_EQ(closings[0].countDFCancelled, 1u);

    const std::string paper = printer.Printer().LastPrinted();
    EXPECT_TRUE(HasLine(paper, Center("CIERRE DIARIO Z")));
    EXPECT_TRUE(HasLine(paper, LR("Nro. Z:", "0001")));
    EXPECT_TRUE(HasLine(paper, LR("Total ventas", "1,00")));
    EXPECT_TRUE(HasLine(paper, "EMULADOR KELT"));           // header, 0x0400
    EXPECT_TRUE(HasLine(paper, "Buenos Aires"));            // establishment, 0x0800

    // The next Z starts from nothing.
    ASSERT_EQ(printer.Run(0x0801, 0).data[0], "2");
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), Center("JORNADA SIN MOVIMIENTOS")));
    EXPECT_FALSE(HasLine(printer.Printer().LastPrinted(), "EMULADOR KELT"));
}

TEST(MirraReports, XAndJournalReportsLeaveTheDayOpen)
{
    MirraSim printer;
    ASSERT_TRUE(printer.RunAll(TicketSample(false)));
    const TSimAnswer x = printer.Run(0x0802, 0x0C01);
    ASSERT_EQ(x.returnCode, 0);
    // Field 1 is 100, matching the one ticket of 1,00.
    EXPECT_EQ(x.data[0], "1");
    EXPECT_EQ(x.data[1], "100");
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), Center("INFORME X")));
    // The X report lists each ticket with its number and amount on one line.
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), "Tique 00000001 1,00"));
    ASSERT_EQ(printer.Code({0x0803, 0x0C00}), 0);
    EXPECT_TRUE(HasLine(printer.Printer().LastPrinted(), Center("INFORME DE JORNADA")));
    // Neither report closes the day: status stays at the open-day 0xC080 and no Z is journalled.
    EXPECT_EQ(printer.Fiscal(), 0xC080);
    EXPECT_TRUE(printer.Printer().ZClosings().empty());
}

TEST(MirraPaper, PrintTextsComeOutAsUtf8)
{
    MirraSim printer;
    // n tilde and E acute in the printer's code page.
    ASSERT_TRUE(printer.RunAll({{0x0E01}, {0x0E02, 0, {"Ca\xA4" "a \x90xito"}}, {0x0E06, 1, NoReplaceLines()}}));
    EXPECT_TRUE(HasLine(printer.PaperFile(), "Caña Éxito"));
}

TEST(MirraPaper, AttributeSequencesTakeNoRoom)
{
    MirraSim printer;
    // Emphasized, then a barcode with its five parameters.
    ASSERT_TRUE(printer.RunAll({{0x0E01},
                                {0x0E02, 0, {std::string("\x1B\x01" "AB\x1B\x00" "C", 7)}},
                                {0x0E02, 0, {std::string("\x1B\x80" "C\x40\x02\x01\x00" "779123", 13)}},
                                {0x0E06, 1, NoReplaceLines()}}));
    // Neither escape sequence may appear as text: ABC stays one line and the barcode digits form a
    // line of their own.
    EXPECT_TRUE(HasLine(printer.PaperFile(), "ABC"));
    EXPECT_TRUE(HasLine(printer.PaperFile(), "779123"));
}

} // namespace
} // namespace kelt
