// State the control keeps between commands: replace lines, promissory-note
// settings and optional lines, the published flags.

#include <gtest/gtest.h>

#include "mirra_fixture.h"

namespace kelt::testing {
namespace {

// Thirty texts for commands with long free-text argument lists; the vouchers below pass the first
// 17, 19 or 24 of them, in argument order.
const std::vector<std::string> F = Texts(30);
// Twenty-five texts for the pay-note optional lines; the pay-note tests expect them on the wire as
// o1 to o25.
const std::vector<std::string> O = Texts(25, "o");
// The empty field: a blank replace-line slot or an unused optional line shows up as E in the
// expected frames.
const std::string E;

// A fresh control has paper cut, headers and trailers, and shop lines all on. The extension words
// in the other tests assume these defaults unless a test turns one off.
TEST_F(MirraLinkedTest, ConstructorDefaults)
{
    EXPECT_TRUE(Control().CutPaper());
    EXPECT_TRUE(Control().PrtHdsTrs());
    EXPECT_TRUE(Control().PrtShpLns());
    EXPECT_EQ(Control().ProtocolType(), protocol_Extended);
    EXPECT_STREQ(Control().ClassName(), "TFPMirraHostControl");
}

// Stored replace lines are used by the next closing command only, so a second close falls back to
// the empty replace-line fields.
TEST_F(MirraLinkedTest, ReplaceLinesServeTheNextCloseOnly)
{
    // Three pairs of line number and text. The middle pair has number 0, and the expected frame
    // shows it sent as two empty fields, so its text B is dropped.
    Control().SetNextReplaceLns(1, "A", 0, "B", 2, "C");
    ASSERT_TRUE(Control().CmdTckClose(false, false));
    // Six replace-line fields follow extension 0x0001: 1 and A, then the blanked pair, then 2 and
    // C.
    EXPECT_EQ(LastReceivedFields(), Wire(0x0A06, 0x0001, {"1", "A", E, E, "2", "C"}));

    // Nothing was stored again, so this close must not repeat the lines sent above.
    ASSERT_TRUE(Control().CmdTckClose(false, false));
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(Wire(0x0A06, 0x0001)));
}

// The ticket, credit-note, non-fiscal and invoice closes each take the stored lines.
TEST_F(MirraLinkedTest, ReplaceLinesAreCarriedByEveryClosingDocument)
{
    // The text holds the non-ASCII byte E9, and the frame expects byte 82 in its place.
    // Replace-line text is re-encoded before sending, like the other text fields in the wire
    // tests.
    Control().SetNextReplaceLns(3, "x\xE9", 4, "y", 5, "z");
    // The credit note adds its own number field, 5 here, after the six replace-line fields. With
    // its first argument true the extension is 0x0003, against 0x0001 in the wire test with false.
    ASSERT_TRUE(Control().CmdCrNtClose(true, 5));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0D06, 0x0003, {"3", "x\x82", "4", "y", "5", "z", "5"}));

    Control().SetNextReplaceLns(7, "n", 0, "", 0, "");
    // Only the first pair is set, so the two zero-numbered pairs become four empty fields.
    ASSERT_TRUE(Control().CmdNFClose(true));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0E06, 0x0001, {"7", "n", E, E, E, E}));

    Control().SetNextReplaceLns(8, "i", 0, "", 0, "");
    // The arguments (false, true) give 0x0011: bit 0 as in the ticket close with paper cut on,
    // plus 0x0010 from the second argument. This matches the ticket close with both arguments
    // true, which gives 0x0013.
    ASSERT_TRUE(Control().CmdTckInvClose(false, true));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0B06, 0x0011, {"8", "i", E, E, E, E}));
}

// The service-payment ticket has no replace lines, so they wait for the next document.
TEST_F(MirraLinkedTest, ServicePaymentLeavesReplaceLinesPending)
{
    // The lines are stored before the service payment, so the change coupon that follows is the
    // frame that must carry them.
    Control().SetNextReplaceLns(2, "r", 0, "", 0, "");
    ASSERT_TRUE(Control().CmdNFHServicePayment(stRoll, "titulo", "date", "param", "100", O[0], O[1], O[2], O[3], O[4],
                                               O[5], O[6], O[7], O[8]));
    // Only the thirteen text fields are sent, with no replace lines. Extension 0x0C07 is roll
    // station 3 plus 0x0004, 0x0400 and 0x0800. The station and Z-report cases show these three
    // bits as the cut, header and shop-line flags that are on by default.
    EXPECT_EQ(LastReceivedFields(), Wire(0x0F05, 0x0C07, {"titulo", "date", "param", "100", O[0], O[1], O[2], O[3],
                                                          O[4], O[5], O[6], O[7], O[8]}));
    // This is the next document that carries replace lines: its four fields come first, then the
    // pending 2 and r, then four empty fields.
    ASSERT_TRUE(Control().CmdNFHChangeCoupon("1", "2", "3", "4"));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0F07, 0x0C01, {"1", "2", "3", "4", "2", "r", E, E, E, E}));
}

TEST_F(MirraLinkedTest, ServicePaymentStations)
{
    // All three print flags are off, so the extension holds only the station code.
    Control().SetCutPaper(false);
    Control().SetPrtHdsTrs(false);
    Control().SetPrtShpLns(false);
    // Station to extension value: stSlip 0, stValid 1, stRollSizeInSlip 2, stRoll 3.
    const std::pair<TStation, uint16_t> stations[] = {{stSlip, 0}, {stValid, 1}, {stRollSizeInSlip, 2}, {stRoll, 3}};
    for (const auto& [station, extension] : stations) {
        ASSERT_TRUE(Control().CmdNFHServicePayment(station, "t", "d", "p", "1", "", "", "", "", "", "", "", "", ""));
        // Field 1 of the received frame is the extension word. The station number is printed on
        // failure to identify the row.
        EXPECT_EQ(LastReceivedFields()[1], Word(extension)) << int(station);
    }
}

// With no optional lines stored, the 25 optional slots go out empty. The nine arguments land at
// fields 1, 5, 8 to 12, 22 and 23 of the 34 fields, and the replace lines follow.
TEST_F(MirraLinkedTest, PayNoteWithDefaultsSends3CF9AndEmptyOptionalFields)
{
    ASSERT_TRUE(Control().CmdNFHPayNote("000000000100", "fecha de pago", "nombre acreedor", "moneda",
                                        "monto en letras 1", "monto en letras 2", "texto libre", "titular", "12345678"));
    EXPECT_EQ(LastReceivedFields(),
              WithEmptyReplaceLines(Wire(0x0F09, 0x3CF9,
                                         {E, "000000000100", E, E, E, "fecha de pago", E, E, "nombre acreedor", "moneda",
                                          "monto en letras 1", "monto en letras 2", "texto libre", E, E, E, E, E, E, E,
                                          E, E, "titular", "12345678", E, E, E, E, E, E, E, E, E, E})));
}

TEST_F(MirraLinkedTest, PayNoteOptionalLinesServeOneNote)
{
    // Stores 25 optional lines, which the next pay note uses and clears.
    ASSERT_TRUE(Control().SetNextPayNoteOptionalLines(O[0], O[1], O[2], O[3], O[4], O[5], O[6], O[7], O[8], O[9],
                                                      O[10], O[11], O[12], O[13], O[14], O[15], O[16], O[17], O[18],
                                                      O[19], O[20], O[21], O[22], O[23], O[24]));
    // The stored preferences, together with shop lines turned off, change the extension from the
    // default 0x3CF9 to 0x2651.
    ASSERT_TRUE(Control().SetPayNotePref(false, true, false, true, false, 2, false, true));
    Control().SetPrtShpLns(false);
    ASSERT_TRUE(Control().CmdNFHPayNote("a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"));
    // The optional lines fill the 25 slots that the default frame left empty, in order o1 to o25,
    // between the nine arguments.
    const TFieldList first = WithEmptyReplaceLines(Wire(
        0x0F09, 0x2651,
        {"o1", "a1", "o2", "o3", "o4", "a2", "o5", "o6", "a3", "a4", "a5", "a6", "a7", "o7", "o8", "o9", "o10", "o11",
         "o12", "o13", "o14", "o15", "a8", "a9", "o16", "o17", "o18", "o19", "o20", "o21", "o22", "o23", "o24", "o25"}));
    EXPECT_EQ(LastReceivedFields(), first);

    // The same call again. The preferences stay in force, since the extension is still 0x2651, but
    // the optional lines were used by the first note.
    ASSERT_TRUE(Control().CmdNFHPayNote("a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"));
    const TFieldList second = WithEmptyReplaceLines(Wire(
        0x0F09, 0x2651,
        {E, "a1", E, E, E, "a2", E, E, "a3", "a4", "a5", "a6", "a7", E, E, E, E, E, E, E, E, E, "a8", "a9", E, E, E, E,
         E, E, E, E, E, E}));
    EXPECT_EQ(LastReceivedFields(), second);
}

// A sixth preference argument of 3 is accepted when it is stored, but the pay note refuses it when
// sent.
TEST_F(MirraLinkedTest, PayNoteRefusesAStoredProtestLineAboveTwoAndKeepsTheLines)
{
    ASSERT_TRUE(Control().SetNextPayNoteOptionalLines(O[0], O[1], O[2], O[3], O[4], O[5], O[6], O[7], O[8], O[9],
                                                      O[10], O[11], O[12], O[13], O[14], O[15], O[16], O[17], O[18],
                                                      O[19], O[20], O[21], O[22], O[23], O[24]));
    // SetPayNotePref itself succeeds with 3; the range check happens in CmdNFHPayNote.
    ASSERT_TRUE(Control().SetPayNotePref(true, true, true, true, true, 3, true, true));
    // This is the frame count before the refused call; an equal count afterwards shows nothing
    // reached the printer.
    const size_t before = FramesReceived();
    EXPECT_FALSE(Control().CmdNFHPayNote("a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"));
    EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
    EXPECT_EQ(FramesReceived(), before);

    // With 1 in place of 3, the same stored lines must now go out.
    ASSERT_TRUE(Control().SetPayNotePref(true, true, true, true, true, 1, true, true));
    ASSERT_TRUE(Control().CmdNFHPayNote("a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"));
    // These preferences with the default print flags give 0x3DF9. Field 2 holding o1 shows the
    // refused call left the optional lines stored.
    EXPECT_EQ(LastReceivedFields()[1], Word(0x3DF9));
    EXPECT_EQ(LastReceivedFields()[2], "o1");
}

// The 24 texts follow the extension in argument order. The five flags and the type number change
// only the extension: 0x0E01 for all flags off with type 2, and 0x0DA9 for the second call. The
// wire tests refuse type 3.
TEST_F(MirraLinkedTest, CreditCardVoucher)
{
    ASSERT_TRUE(Control().CmdNFHCreditCard(false, false, false, false, false, 2, F[0], F[1], F[2], F[3], F[4], F[5],
                                           F[6], F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15], F[16],
                                           F[17], F[18], F[19], F[20], F[21], F[22], F[23]));
    TFieldList expected = Wire(0x0F01, 0x0E01);
    // The expected fields are the code and extension, then F[0] to F[23].
    expected.insert(expected.end(), F.begin(), F.begin() + 24);
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(expected));

    ASSERT_TRUE(Control().CmdNFHCreditCard(true, false, true, false, true, 1, F[0], F[1], F[2], F[3], F[4], F[5], F[6],
                                           F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15], F[16], F[17],
                                           F[18], F[19], F[20], F[21], F[22], F[23]));
    EXPECT_EQ(LastReceivedFields()[1], Word(0x0DA9));
}

// Paper cut is turned off first. The 19 texts pass through in order after extension 0x0D02.
TEST_F(MirraLinkedTest, PharmacyVoucher)
{
    Control().SetCutPaper(false);
    ASSERT_TRUE(Control().CmdNFHPharmacy(true, false, false, false, false, false, false, true, F[0], F[1], F[2], F[3],
                                         F[4], F[5], F[6], F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15],
                                         F[16], F[17], F[18]));
    TFieldList expected = Wire(0x0F02, 0x0D02);
    expected.insert(expected.end(), F.begin(), F.begin() + 19);
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(expected));
}

// Each of these vouchers sends its text arguments unchanged and in order. Only the leading flags
// of the money in/out and current-account calls reach their extensions, 0x0D71 and 0x0CA1.
TEST_F(MirraLinkedTest, ParkingDeliveryMoneyAndCurrentAccount)
{
    ASSERT_TRUE(Control().CmdNFHParking("patente", "010101", "000000", "l1", "l2", "cod de barra"));
    EXPECT_EQ(LastReceivedFields(),
              WithEmptyReplaceLines(Wire(0x0F03, 0x0C01, {"patente", "010101", "000000", "l1", "l2", "cod de barra"})));

    ASSERT_TRUE(Control().CmdNFHDelivery("d1", "d2", "d3", "l1", "l2", "l3", "l4"));
    EXPECT_EQ(LastReceivedFields(),
              WithEmptyReplaceLines(Wire(0x0F04, 0x0C01, {"d1", "d2", "d3", "l1", "l2", "l3", "l4"})));

    ASSERT_TRUE(Control().CmdNFHMoneyInOut(true, true, true, true, "100", "l1", "l2", "l3", "l4", "l5", "l6"));
    EXPECT_EQ(LastReceivedFields(),
              WithEmptyReplaceLines(Wire(0x0F06, 0x0D71, {"100", "l1", "l2", "l3", "l4", "l5", "l6"})));

    ASSERT_TRUE(Control().CmdNFHCurAcntCoupon(false, true, false, true, "l1", "l2", "l3"));
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(Wire(0x0F08, 0x0CA1, {"l1", "l2", "l3"})));
}

// The buyer's document type 0 and VAT responsibility 8 are replaced by the letters D and V. The 18
// texts around them are sent as given.
TEST_F(MirraLinkedTest, ReceiptXSendsTheBuyerLetters)
{
    ASSERT_TRUE(Control().CmdNFHReceiptX(true, false, true, "12345678", "c1", "c2", "d1", "d2", 0, "nro", 8, "12345678",
                                         "m1", "m2", "m3", "k1", "k2", "k3", "k4", "000000000100", "l1", "l2", "l3"));
    EXPECT_EQ(LastReceivedFields(),
              WithEmptyReplaceLines(Wire(0x0F0A, 0x0C29,
                                         {"12345678", "c1", "c2", "d1", "d2", "D", "nro", "V", "12345678", "m1", "m2",
                                          "m3", "k1", "k2", "k3", "k4", "000000000100", "l1", "l2", "l3"})));
}

// Headers are turned off; the 17 texts go out in order after extension 0x0811.
TEST_F(MirraLinkedTest, CreditOperationNotice)
{
    Control().SetPrtHdsTrs(false);
    ASSERT_TRUE(Control().CmdNFHCreditOperWarn(false, true, F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8], F[9],
                                               F[10], F[11], F[12], F[13], F[14], F[15], F[16]));
    TFieldList expected = Wire(0x0F0B, 0x0811);
    expected.insert(expected.end(), F.begin(), F.begin() + 17);
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(expected));
}

// A refused buyer letter leaves the replace lines for the next document.
TEST_F(MirraLinkedTest, RefusedDocumentKeepsReplaceLinesPending)
{
    Control().SetNextReplaceLns(4, "q", 0, "", 0, "");
    // Document type 9 is out of range, so the call fails before sending and must not use up the
    // pending lines.
    EXPECT_FALSE(Control().CmdNFHReceiptX(false, false, false, "1", "2", "3", "4", "5", 9, "n", 0, "", "", "", "", "",
                                          "", "", "", "", "", "", ""));
    ASSERT_TRUE(Control().CmdNFClose(true));
    EXPECT_EQ(LastReceivedFields(), Wire(0x0E06, 0x0001, {"4", "q", E, E, E, E}));
}

// LastCommandMsg follows the command just sent and is read from the command-name table, for
// example Serializar for the serialize command.
TEST_F(MirraLinkedTest, LastCommandMsgNamesTheCommandSent)
{
    ASSERT_TRUE(Control().CmdSerialize("A", "B"));
    EXPECT_EQ(Control().LastCommandMsg(), "Serializar");
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().LastCommandMsg(), "Obtener estado");
    ASSERT_TRUE(Control().CmdTckOpen(true, true));
    EXPECT_EQ(Control().LastCommandMsg(), "Abrir tique");
    ASSERT_TRUE(Control().CmdNFHPayNote("", "", "", "", "", "", "", "", ""));
    EXPECT_EQ(Control().LastCommandMsg(), "Doc. pagaré");
}

} // namespace
} // namespace kelt::testing
