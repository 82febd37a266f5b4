// What the host control reads from the emulated printer's answers, by the
// field numbers the workbench reads: settings sent by the host come back in
// the fields where the workbench looks for them.

#include <gtest/gtest.h>

#include <array>

#include "mirra_e2e_samples.h"

namespace kelt::testing {
namespace {

using MirraAnswers = MirraEndToEnd;

TEST_F(MirraAnswers, FiscalDataComeBackInTheirFields)
{
    ASSERT_TRUE(Run({"Config. datos de fiscalización",
                     [](C& c) { return c.CmdSetFiscalizeData("Panader\xED" "a Ca\xF1" "uelas", "30712345671", 12); }}));
    ASSERT_TRUE(Run({"Obtener datos de fiscalización", [](C& c) { return c.CmdGetFiscalizeData(false); }}));
    EXPECT_EQ(Control().GetExtraPrintField(1), "Panader\xED" "a Ca\xF1" "uelas");
    EXPECT_EQ(Control().GetExtraField(2), "30712345671");
    EXPECT_EQ(Control().GetExtraIntField(3), 12);
    // Only the first three fields were sent above. Fields 4 onward hold values the test never
    // sends, so they come from the emulator's own data.
    EXPECT_EQ(Control().GetExtraField(4), "I");
    EXPECT_EQ(Control().GetExtraPrintField(5), "Av. Siempreviva");
    EXPECT_EQ(Control().GetExtraField(6), "742");
    EXPECT_EQ(Control().GetExtraPrintField(9), "Buenos Aires");
    EXPECT_EQ(Control().GetExtraField(10), "C1000AAA");
    EXPECT_EQ(Control().GetExtraIntField(11), 0);
    EXPECT_EQ(Control().GetExtraIntField(12), 2100);
    EXPECT_EQ(Control().GetExtraField(13), "100000000");
    EXPECT_EQ(Control().GetExtraField(14), "010124");
}

TEST_F(MirraAnswers, LinesComeBackAsTheyWereSet)
{
    ASSERT_TRUE(Run({"Config. líneas de encabezado", [](C& c) { return c.CmdSetHeaderLine(2, "Sucursal Ca\xF1uelas"); }}));
    ASSERT_TRUE(Run({"Obtener líneas de encabezado", [](C& c) { return c.CmdGetHeaderLine(2); }}));
    EXPECT_EQ(Control().GetExtraPrintField(1), "Sucursal Ca\xF1uelas");

    // Header index 2, trailer index 10 and shop-information index 9 are each read back at the
    // index they were set.
    ASSERT_TRUE(Run({"Config. líneas de cola", [](C& c) { return c.CmdSetTrailerLine(10, "Vuelva pronto"); }}));
    ASSERT_TRUE(Run({"Obtener líneas de cola", [](C& c) { return c.CmdGetTrailerLine(10); }}));
    EXPECT_EQ(Control().GetExtraPrintField(1), "Vuelva pronto");

    ASSERT_TRUE(Run({"Config. líneas de información de establecimiento",
                     [](C& c) { return c.CmdSetShopInfoLine(9, "Inicio de actividades: 02/02/2024"); }}));
    ASSERT_TRUE(
        Run({"Obtener líneas de información de establecimiento", [](C& c) { return c.CmdGetShopInfoLine(9); }}));
    EXPECT_EQ(Control().GetExtraPrintField(1), "Inicio de actividades: 02/02/2024");

    // The ticket run here must print the header and trailer lines set above.
    MarkPaper();
    ASSERT_TRUE(RunAll(TicketSteps(false)));
    EXPECT_TRUE(HasLine(NewPaper(), "Sucursal Ca\xC3\xB1uelas")) << NewPaper();
    EXPECT_TRUE(HasLine(NewPaper(), "Vuelva pronto")) << NewPaper();
}

TEST_F(MirraAnswers, DateAndTime)
{
    ASSERT_TRUE(Run({"Obtener Fecha y Hora", [](C& c) { return c.CmdGetDateTime(); }}));
    // The first read gives the emulator's starting date and time. After the set, the same fields
    // hold the values sent.
    EXPECT_EQ(Control().GetExtraField(1), "150524");
    EXPECT_EQ(Control().GetExtraField(2), "103000");
    ASSERT_TRUE(Run({"Config. Fecha y Hora", [](C& c) { return c.CmdSetDateTime("160524", "090500"); }}));
    ASSERT_TRUE(Run({"Obtener Fecha y Hora", [](C& c) { return c.CmdGetDateTime(); }}));
    EXPECT_EQ(Control().GetExtraField(1), "160524");
    EXPECT_EQ(Control().GetExtraField(2), "090500");
}

TEST_F(MirraAnswers, SerialNumber)
{
    ASSERT_TRUE(Run({"Obtener datos de serialización", [](C& c) { return c.CmdGetSerializeData(false); }}));
    // The serial number is the emulator's own; nothing in this test sets it.
    EXPECT_EQ(Control().GetExtraField(1), "EMK0000001");
}

// Each preference is the boolean field at its bit's position plus one.
TEST_F(MirraAnswers, TicketPreferencesComeBackInBitOrder)
{
    // Fourteen preferences with both values mixed, so a shifted or swapped field shows up.
    const std::array<bool, 14> p{true, false, true, true, false, false, true, false, true, false, false, true, false, true};
    ASSERT_TRUE(Run({"Config. preferencias tique", [p](C& c) {
                         return c.CmdTckSetPref(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                                p[11], p[12], p[13], "Contado");
                     }}));
    ASSERT_TRUE(Run({"Obtener preferencias tique", [](C& c) { return c.CmdTckGetPref(); }}));
    // Field n holds preference p[n-1], in the order of the set call, and field 17 holds the text
    // given last.
    for (int field = 1; field <= 14; ++field)
        EXPECT_EQ(Control().GetExtraBoolField(field), p[field - 1]) << "field " << field;
    EXPECT_EQ(Control().GetExtraPrintField(17), "Contado");
}

TEST_F(MirraAnswers, TicketInvoicePreferencesComeBackInBitOrder)
{
    const std::array<bool, 11> p{false, true, true, true, false, true, false, false, true, true, false};
    ASSERT_TRUE(Run({"Config. preferencias tique-factura", [p](C& c) {
                         return c.CmdTckInvSetPref(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                                                   "Cuenta corriente");
                     }}));
    ASSERT_TRUE(Run({"Obtener preferencias tique-factura", [](C& c) { return c.CmdTckInvGetPref(); }}));
    // Tique-factura preferences skip fields 4 to 6: the 11 values go to fields 1 to 3 and 7 to 14.
    const int fields[] = {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(Control().GetExtraBoolField(fields[i]), p[i]) << "field " << fields[i];
    EXPECT_EQ(Control().GetExtraPrintField(17), "Cuenta corriente");
}

TEST_F(MirraAnswers, CreditNotePreferencesComeBackInBitOrder)
{
    const std::array<bool, 9> p{true, false, true, true, false, false, true, false, true};
    ASSERT_TRUE(Run({"Config. preferencias tique-nota de credito", [p](C& c) {
                         return c.CmdCrNtSetPref(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
                     }}));
    ASSERT_TRUE(Run({"Obtener preferencias tique-nota de credito", [](C& c) { return c.CmdCrNtGetPref(); }}));
    // Credit-note preferences leave out fields 1, 4 to 6 and 12, and fields 1 and 12 must read
    // false.
    const int fields[] = {2, 3, 7, 8, 9, 10, 11, 13, 14};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(Control().GetExtraBoolField(fields[i]), p[i]) << "field " << fields[i];
    EXPECT_FALSE(Control().GetExtraBoolField(1));
    EXPECT_FALSE(Control().GetExtraBoolField(12));
}

// The second preference travels inverted and comes back as it was given.
TEST_F(MirraAnswers, NonFiscalPreferences)
{
    // Each preference is tried both true and false, so a value left inverted on the way back
    // cannot pass.
    for (const auto& [logo, shopLines] : {std::pair{true, false}, std::pair{false, true}}) {
        ASSERT_TRUE(Run({"Config. preferencias doc. no fiscal",
                         [logo, shopLines](C& c) { return c.CmdNFSetPref(logo, shopLines); }}));
        // The get reads logo and shop-lines from fields 11 and 12, both as given to the set call.
        ASSERT_TRUE(Run({"Obtener preferencias doc. no fiscal", [](C& c) { return c.CmdNFGetPref(); }}));
        EXPECT_EQ(Control().GetExtraBoolField(11), logo);
        EXPECT_EQ(Control().GetExtraBoolField(12), shopLines);
    }
}

// The phase field follows the ticket through its sequence.
TEST_F(MirraAnswers, TicketInformationFollowsThePhase)
{
    // TicketSteps(true) is used by index. Field 13 of the information tracks the phase: 0 after
    // step 0, 1 after step 1, 2 after steps 2 to 7 and 3 after steps 8 and 9.
    const auto ticket = TicketSteps(true);
    const THostStep info{"Inf. tique", [](C& c) { return c.CmdTckGetInfo(); }};
    ASSERT_TRUE(Run(ticket[0]));
    ASSERT_TRUE(Run(info));
    EXPECT_EQ(Control().GetExtraIntField(13), 0);
    ASSERT_TRUE(Run(ticket[1]));
    ASSERT_TRUE(Run(info));
    // After step 1, fields 1 and 3 read 1 and field 2 reads "100".
    EXPECT_EQ(Control().GetExtraInt32Field(1), 1);
    EXPECT_EQ(Control().GetExtraField(2), "100");
    EXPECT_EQ(Control().GetExtraIntField(3), 1);
    EXPECT_EQ(Control().GetExtraIntField(13), 1);
    for (size_t i = 2; i <= 7; ++i)
        ASSERT_TRUE(Run(ticket[i]));
    ASSERT_TRUE(Run(info));
    EXPECT_EQ(Control().GetExtraIntField(5), 1);
    EXPECT_EQ(Control().GetExtraIntField(13), 2);
    for (size_t i = 8; i <= 9; ++i)
        ASSERT_TRUE(Run(ticket[i]));
    ASSERT_TRUE(Run(info));
    // Fields 5 and 9 each read 1 once their steps have run, after step 7 and step 9.
    EXPECT_EQ(Control().GetExtraIntField(9), 1);
    EXPECT_EQ(Control().GetExtraIntField(13), 3);
}

TEST_F(MirraAnswers, NonFiscalInformationCountsTheLines)
{
    const auto document = NonFiscalSteps();
    // Step 1 runs twice after step 0. Field 2 of the information then reads 2, matching those two
    // runs, and field 1 reads 1.
    ASSERT_TRUE(RunAll({document[0], document[1], document[1]}));
    ASSERT_TRUE(Run({"Inf. doc no fiscal", [](C& c) { return c.CmdNFGetInfo(); }}));
    EXPECT_EQ(Control().GetExtraInt32Field(1), 1);
    EXPECT_EQ(Control().GetExtraInt32Field(2), 2);
}

} // namespace
} // namespace kelt::testing
