// What every Mirra command puts on the wire (code, extension word, each field
// as the printer receives it), and the arguments refused before anything is
// sent.

#include <gtest/gtest.h>

#include <functional>

#include "mirra_fixture.h"

namespace kelt::testing {
namespace {

using Call = std::function<bool(TFPMirraHostControl&)>;

// One row: a test name, a command call on the control, and the full expected frame.
struct WireCase {
    const char* name;
    Call call;
    TFieldList wire;
};

class MirraWire : public MirraLinkedTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(MirraWire, SendsCodeExtensionAndFields)
{
    // On failure the control's last error text is printed with the case.
    ASSERT_TRUE(GetParam().call(Control())) << Control().LastErrorMsg();
    EXPECT_EQ(LastReceivedFields(), GetParam().wire);
}

// Thirty texts for CmdNFUnique and the long refused calls below.
const std::vector<std::string> F = Texts(30);
const std::string E;  // an empty field

// Wraps a member call in a captureless lambda; c.call expands to the control followed by the call
// text, for example c.CmdTechTicket().
#define CASE(name, call, wire) WireCase{name, [](TFPMirraHostControl& c) { return c.call; }, wire}

// Setup commands. Numbers usually go as decimal text, but the fiscalize number 7 is padded to
// 0007, and CmdMakeSignKeys size 2 goes out as 3 while size 3 is refused. CmdSetVATResp maps 0, 1,
// 2, 3 and 6 to I, N, M, E and T and refuses 4, 5, 7 and 9. The shop-info line number goes in the
// extension, not in a field, and 10 is refused. The non-ASCII byte F1 arrives as A4.
INSTANTIATE_TEST_SUITE_P(Setup, MirraWire, ::testing::Values(
    CASE("TechTicket", CmdTechTicket(), Wire(0x0210, 0)),
    CASE("Serialize", CmdSerialize("AB", "123"), Wire(0x0420, 0, {"AB", "123"})),
    CASE("GetSerializeData", CmdGetSerializeData(true), Wire(0x0402, 0x0001)),
    CASE("GetSerializeDataOff", CmdGetSerializeData(false), Wire(0x0402, 0)),
    CASE("Fiscalize", CmdFiscalize(), Wire(0x0403, 0)),
    CASE("Block", CmdBlock(), Wire(0x0404, 0)),
    CASE("Unblock", CmdUnblock(), Wire(0x0405, 0)),
    CASE("SetFiscalizeData", CmdSetFiscalizeData("Se\xF1or SA", "20123456789", 7),
         Wire(0x0503, 0, {"Se\xA4or SA", "20123456789", "0007"})),
    CASE("SetVATRespI", CmdSetVATResp(0), Wire(0x0504, 0, {"I"})),
    CASE("SetVATRespN", CmdSetVATResp(1), Wire(0x0504, 0, {"N"})),
    CASE("SetVATRespM", CmdSetVATResp(2), Wire(0x0504, 0, {"M"})),
    CASE("SetVATRespE", CmdSetVATResp(3), Wire(0x0504, 0, {"E"})),
    CASE("SetVATRespT", CmdSetVATResp(6), Wire(0x0504, 0, {"T"})),
    CASE("SetStandardVATRate", CmdSetStandardVATRate("2100"), Wire(0x0505, 0, {"2100"})),
    CASE("GetFiscalizeData", CmdGetFiscalizeData(true), Wire(0x0507, 0x0001)),
    CASE("SetTckInvMaxAmount", CmdSetTckInvMaxAmount("500000"), Wire(0x0540, 0, {"500000"})),
    CASE("SetAddressData", CmdSetAddressData("Calle", "123", "3", "B", "Ciudad", "C1000AAA", 24),
         Wire(0x0541, 0, {"Calle", "123", "3", "B", "Ciudad", "C1000AAA", "24"})),
    CASE("MakeSignKeys", CmdMakeSignKeys(1, 0), Wire(0x0521, 0, {"1", "0"})),
    CASE("MakeSignKeysSize2Is3", CmdMakeSignKeys(0, 2), Wire(0x0521, 0, {"0", "3"})),
    CASE("SetHeaderLine", CmdSetHeaderLine(1, "A\xF1o"), Wire(0x0508, 0, {"1", "A\xA4o"})),
    CASE("GetHeaderLine", CmdGetHeaderLine(10), Wire(0x0509, 0, {"10"})),
    CASE("SetTrailerLine", CmdSetTrailerLine(2, "Gracias"), Wire(0x050A, 0, {"2", "Gracias"})),
    CASE("GetTrailerLine", CmdGetTrailerLine(3), Wire(0x050B, 0, {"3"})),
    CASE("SetShopInfoLine9", CmdSetShopInfoLine(9, "Inicio"), Wire(0x050E, 0x0009, {"Inicio"})),
    CASE("GetShopInfoLine4", CmdGetShopInfoLine(4), Wire(0x050F, 0x0004)),
    CASE("SetDateTime", CmdSetDateTime("311213", "235959"), Wire(0x0501, 0, {"311213", "235959"})),
    CASE("GetDateTime", CmdGetDateTime(), Wire(0x0502, 0))),
    [](const auto& info) { return info.param.name; });

// Device commands. CmdInitLogo sends width and height divided by 8 as words, truncating, so 575
// and 7 give 0x0047 and 0; quality 6 is refused. Logo data written as x'FF00' goes out as two raw
// bytes. Scan-area values go as raw big-endian bytes, with 300 as 01 2C and -1 as four FF bytes.
// The expected NUL fields need an explicit length, because a literal holding only NUL reads as
// empty. The extension carries choices: CmdPaperFwd stValid 2, CmdPaperLoad stValid 1, drawer n as
// n minus 1, and CmdDspCursor its first argument.
INSTANTIATE_TEST_SUITE_P(Devices, MirraWire, ::testing::Values(
    CASE("InitLogo", CmdInitLogo(576, 120, 0), Wire(0x0530, 0, {Word(0x0048), Word(0x000F), "0"})),
    CASE("InitLogoTruncates", CmdInitLogo(575, 7, 5), Wire(0x0530, 0, {Word(0x0047), Word(0x0000), "5"})),
    CASE("SendLogoData", CmdSendLogoData("x'FF00'"), Wire(0x0531, 0, {std::string("\xFF\x00", 2)})),
    CASE("EndLogoData", CmdEndLogoData(), Wire(0x0532, 0)),
    CASE("CancelLogoLoad", CmdCancelLogoLoad(), Wire(0x0533, 0)),
    CASE("DelLogo", CmdDelLogo(), Wire(0x0534, 0)),
    CASE("PaperFwdRoll", CmdPaperFwd(stRoll, 3), Wire(0x0701, 0, {"3"})),
    CASE("PaperFwdValid", CmdPaperFwd(stValid, -2), Wire(0x0701, 2, {"-2"})),
    CASE("PaperCut", CmdPaperCut(), Wire(0x0702, 0)),
    CASE("PaperLoadSlip", CmdPaperLoad(stSlip), Wire(0x0703, 0)),
    CASE("PaperLoadValid", CmdPaperLoad(stValid), Wire(0x0703, 1)),
    CASE("PaperEjectValidReverse", CmdPaperEject(stValid, true), Wire(0x0704, 0x0101)),
    CASE("PaperEjectSlip", CmdPaperEject(stSlip, false), Wire(0x0704, 0)),
    CASE("PaperCancelLoadWait", CmdPaperCancelLoadWait(), Wire(0x0705, 0)),
    CASE("OpenCashDrawer1", CmdOpenCashDrawer(1), Wire(0x0707, 0)),
    CASE("OpenCashDrawer2", CmdOpenCashDrawer(2), Wire(0x0707, 1)),
    CASE("LoadReadMICRCheck", CmdLoadReadMICRCheck(1, true, false), Wire(0x0721, 0, {"1", "S", "N"})),
    CASE("EjectMICRCheck", CmdEjectMICRCheck(), Wire(0x0722, 0)),
    CASE("SetSlipMICR", CmdSetSlipMICR(), Wire(0x0723, 0)),
    CASE("GetMICRData", CmdGetMICRData(), Wire(0x0724, 0)),
    CASE("ClearMICR", CmdClearMICR(), Wire(0x0725, 0)),
    CASE("MoveCheckToInitPos", CmdMoveCheckToInitPos(true), Wire(0x0727, 1)),
    CASE("SetScanArea", CmdSetScanArea(5, 300, 0, -1),
         Wire(0x0741, 0, {"\x05", "\x01\x2C", std::string(1, '\0'), "\xFF\xFF\xFF\xFF"})),
    CASE("GetScanArea", CmdGetScanArea(), Wire(0x0742, 0)),
    CASE("SetCropArea", CmdSetCropArea(1, 2, 3, 4, 255), Wire(0x0743, 0, {"\x01", "\x02", "\x03", "\x04", "\xFF"})),
    CASE("GetCropArea", CmdGetCropArea(), Wire(0x0744, 0)),
    CASE("DelCropArea", CmdDelCropArea(2), Wire(0x0745, 0, {"\x02"})),
    CASE("PreScan", CmdPreScan(), Wire(0x0746, 0)),
    CASE("StartScan", CmdStartScan(2, 16), Wire(0x0747, 2, {"\x10"})),
    CASE("GetScanData", CmdGetScanData(), Wire(0x0748, 0)),
    CASE("EndScan", CmdEndScan(), Wire(0x0749, 0)),
    CASE("CancelScan", CmdCancelScan(), Wire(0x074A, 0)),
    CASE("DspShowLine", CmdDspShowLine("Hola"), Wire(0xDD02, 0, {"Hola"})),
    CASE("DspDelLine", CmdDspDelLine(true), Wire(0xDD03, 1)),
    CASE("DspCursor", CmdDspCursor(10, 1, 20), Wire(0xDD10, 10, {"1", "20"})),
    CASE("DspSetPref", CmdDspSetPref(2, 7), Wire(0xDD20, 2, {"7"})),
    CASE("DspDiagInfo", CmdDspDiagInfo(true, true), Wire(0xDD40, 3))),
    [](const auto& info) { return info.param.name; });

// Report commands. The Z report's default 0x0C00 loses 0x0800 when shop lines are off and 0x0400
// when headers and trailers are off; the X report adds bit 0 for its argument. Journal flags use
// bit 0 or 0x0100, as the perception-info pairs show: (true, true) gives 0x0101, (true, false)
// 0x0001 and (false, true) 0x0100. Each audit flag uses bit 0.
INSTANTIATE_TEST_SUITE_P(Reports, MirraWire, ::testing::Values(
    CASE("ZReportDefaults", CmdZReport(), Wire(0x0801, 0x0C00)),
    WireCase{"ZReportWithoutShopLines", [](TFPMirraHostControl& c) { c.SetPrtShpLns(false); return c.CmdZReport(); },
             Wire(0x0801, 0x0400)},
    WireCase{"ZReportWithoutAny", [](TFPMirraHostControl& c) { c.SetPrtHdsTrs(false); c.SetPrtShpLns(false); return c.CmdZReport(); },
             Wire(0x0801, 0)},
    CASE("XReport", CmdXReport(true), Wire(0x0802, 0x0C01)),
    WireCase{"XReportWithoutHeaders", [](TFPMirraHostControl& c) { c.SetPrtHdsTrs(false); return c.CmdXReport(false); },
             Wire(0x0802, 0x0800)},
    CASE("JrnlInfo", CmdJrnlInfo(), Wire(0x0803, 0x0C00)),
    CASE("JrnlGenInfo", CmdJrnlGenInfo(true), Wire(0x080A, 0x0100)),
    CASE("JrnlTaxInfo", CmdJrnlTaxInfo(true), Wire(0x080B, 0x0100)),
    CASE("JrnlPercepInfo", CmdJrnlPercepInfo(true, true), Wire(0x080C, 0x0101)),
    CASE("JrnlPercepInfoFirst", CmdJrnlPercepInfo(true, false), Wire(0x080C, 0x0001)),
    CASE("JrnlCrNtTaxInfo", CmdJrnlCrNtTaxInfo(false), Wire(0x080D, 0)),
    CASE("JrnlCrNtPercepInfo", CmdJrnlCrNtPercepInfo(false, true), Wire(0x080E, 0x0100)),
    CASE("AuditDateResume", CmdAuditDateResume(true, "010113", "311213"), Wire(0x0810, 1, {"010113", "311213"})),
    CASE("AuditZResume", CmdAuditZResume(false, 1, 30), Wire(0x0811, 0, {"1", "30"})),
    CASE("StartDetailDateAudit", CmdStartDetailDateAudit(true, "010113", "020113"), Wire(0x0812, 1, {"010113", "020113"})),
    CASE("StartDetailZAudit", CmdStartDetailZAudit(true, 2, 5), Wire(0x0813, 1, {"2", "5"})),
    CASE("ContDetailAudit", CmdContDetailAudit(), Wire(0x0814, 0)),
    CASE("EndDetailAudit", CmdEndDetailAudit(), Wire(0x0815, 0)),
    CASE("CancelDetailAudit", CmdCancelDetailAudit(), Wire(0x0816, 0)),
    CASE("AuditDateAcntResume", CmdAuditDateAcntResume(true, "010113", "311213"), Wire(0x0820, 1, {"010113", "311213"})),
    CASE("AuditZAcntResume", CmdAuditZAcntResume(true, 3, 4), Wire(0x0821, 1, {"3", "4"})),
    CASE("StartDetailDateAcntAudit", CmdStartDetailDateAcntAudit(false, "010113", "020113"), Wire(0x0822, 0, {"010113", "020113"})),
    CASE("StartDetailZAcntAudit", CmdStartDetailZAcntAudit(false, 7, 9), Wire(0x0823, 0, {"7", "9"})),
    CASE("ContDetailAcntAudit", CmdContDetailAcntAudit(), Wire(0x0824, 0)),
    CASE("EndDetailAcntAudit", CmdEndDetailAcntAudit(), Wire(0x0825, 0)),
    CASE("CancelDetailAcntAudit", CmdCancelDetailAcntAudit(), Wire(0x0826, 0)),
    CASE("AcntInfo", CmdAcntInfo(), Wire(0x0830, 0))),
    [](const auto& info) { return info.param.name; });

// The ten item texts, which reach the wire unchanged.
#define ITEM10 "e1", "e2", "e3", "e4", "descripcion", "10000", "100", "0", "", ""
// The expected wire form of ITEM10, identical to it.
#define ITEM10_WIRE "e1", "e2", "e3", "e4", "descripcion", "10000", "100", "0", "", ""
// Five buyer texts shared by the invoice and credit-note openings and by the refusal rows.
#define BUYER "n1", "n2", "a1", "a2", "a3"

// Ticket commands. CmdTckSetPref packs its 14 flags into bits 0 to 13 in argument order (all on
// gives 0x3FFF, first and last 0x2001, fifth alone 0x0010) and sends its text as the only field.
// The close puts paper cut in bit 0, its first argument in 0x0002 and its second in 0x0010.
// CmdTckSubtotal sends 0 for true and 1 for false. Among these rows, only the close and
// unique-ticket frames carry replace lines.
INSTANTIATE_TEST_SUITE_P(Ticket, MirraWire, ::testing::Values(
    CASE("TckOpen", CmdTckOpen(true, true), Wire(0x0A01, 0x0180)),
    CASE("TckOpenFirst", CmdTckOpen(true, false), Wire(0x0A01, 0x0080)),
    CASE("TckItem", CmdTckItem(0, false, ITEM10), Wire(0x0A02, 0, {ITEM10_WIRE})),
    CASE("TckItemType2Flag", CmdTckItem(2, true, ITEM10), Wire(0x0A02, 0x0014, {ITEM10_WIRE})),
    CASE("TckItemType3", CmdTckItem(3, false, ITEM10), Wire(0x0A02, 0x0005, {ITEM10_WIRE})),
    CASE("TckSubtotalTrue", CmdTckSubtotal(true), Wire(0x0A03, 0)),
    CASE("TckSubtotalFalse", CmdTckSubtotal(false), Wire(0x0A03, 1)),
    CASE("TckDiscount", CmdTckDiscount(0, "Desc", "500"), Wire(0x0A04, 0, {"Desc", "500"})),
    CASE("TckSurcharge", CmdTckDiscount(1, "Rec", "50"), Wire(0x0A04, 1, {"Rec", "50"})),
    CASE("TckPayment", CmdTckPayment(true, "extra", "Efectivo", "1000"), Wire(0x0A05, 1, {"extra", "Efectivo", "1000"})),
    CASE("TckClose", CmdTckClose(false, false), WithEmptyReplaceLines(Wire(0x0A06, 0x0001))),
    CASE("TckCloseBoth", CmdTckClose(true, true), WithEmptyReplaceLines(Wire(0x0A06, 0x0013))),
    WireCase{"TckCloseNoCut", [](TFPMirraHostControl& c) { c.SetCutPaper(false); return c.CmdTckClose(true, false); },
             WithEmptyReplaceLines(Wire(0x0A06, 0x0002))},
    CASE("TckCancel", CmdTckCancel(), Wire(0x0A07, 0)),
    CASE("TckSetPrefAll", CmdTckSetPref(true, true, true, true, true, true, true, true, true, true, true, true, true, true, "Pago"),
         Wire(0x0A08, 0x3FFF, {"Pago"})),
    CASE("TckSetPrefFirstAndLast", CmdTckSetPref(true, false, false, false, false, false, false, false, false, false, false, false, false, true, ""),
         Wire(0x0A08, 0x2001, {""})),
    CASE("TckSetPrefFifth", CmdTckSetPref(false, false, false, false, true, false, false, false, false, false, false, false, false, false, "x"),
         Wire(0x0A08, 0x0010, {"x"})),
    CASE("TckGetPref", CmdTckGetPref(), Wire(0x0A09, 0)),
    CASE("TckGetInfo", CmdTckGetInfo(), Wire(0x0A0A, 0)),
    CASE("TckGetVATInfo", CmdTckGetVATInfo(true), Wire(0x0A0B, 1)),
    CASE("TckGetPayInfo", CmdTckGetPayInfo(), Wire(0x0A0C, 0)),
    CASE("TckGetSalesInfo", CmdTckGetSalesInfo(true), Wire(0x0A0D, 1)),
    CASE("TckGetIntTaxesInfo", CmdTckGetIntTaxesInfo(false), Wire(0x0A0E, 0)),
    CASE("TckUnique", CmdTckUnique(true, ITEM10, "pago", "1000"),
         WithEmptyReplaceLines(Wire(0x0A30, 0x0002, {ITEM10_WIRE, "pago", "1000"})))),
    [](const auto& info) { return info.param.name; });

// Invoice and credit-note commands. Opening replaces the document-type and VAT-responsibility
// numbers with letters: type 0 D, 1 L, 3 C, 6 E, and responsibility 4 U, 5 F, 7 C, 8 V. Type 7 and
// responsibility 9 are refused. Perception commands put the type in the high byte and the flag in
// bit 0, so (true, 2) gives 0x0201. The credit-note close ends with its number after six empty
// replace-line fields.
INSTANTIATE_TEST_SUITE_P(Invoices, MirraWire, ::testing::Values(
    CASE("TckInvOpen", CmdTckInvOpen(false, true, true, false, false, BUYER, 0, "12345678", 5, "r1", "r2", "Linea de cheque de reintegro para turista"),
         Wire(0x0B01, 0x0180, {BUYER, "D", "12345678", "F", "r1", "r2", "Linea de cheque de reintegro para turista"})),
    CASE("TckInvOpenAllBools", CmdTckInvOpen(true, true, true, true, true, BUYER, 6, "n", 8, "", "", ""),
         Wire(0x0B01, 0x3182, {BUYER, "E", "n", "V", "", "", ""})),
    CASE("TckInvOpenDebitNote", CmdTckInvOpen(false, false, false, false, true, BUYER, 3, "n", 7, "", "", ""),
         Wire(0x0B01, 0x2000, {BUYER, "C", "n", "C", "", "", ""})),
    CASE("TckInvItem", CmdTckInvItem(0, true, false, ITEM10), Wire(0x0B02, 0x0008, {ITEM10_WIRE})),
    CASE("TckInvItemAll", CmdTckInvItem(3, true, true, ITEM10), Wire(0x0B02, 0x001D, {ITEM10_WIRE})),
    CASE("TckInvSubtotal", CmdTckInvSubtotal(false, 3), Wire(0x0B03, 0x000D)),
    CASE("TckInvSubtotalKind1", CmdTckInvSubtotal(true, 1), Wire(0x0B03, 0x0004)),
    CASE("TckInvDiscount", CmdTckInvDiscount(1, "Rec", "10"), Wire(0x0B04, 1, {"Rec", "10"})),
    CASE("TckInvPayment", CmdTckInvPayment(false, "x", "Efectivo", "100"), Wire(0x0B05, 0, {"x", "Efectivo", "100"})),
    CASE("TckInvClose", CmdTckInvClose(true, false), WithEmptyReplaceLines(Wire(0x0B06, 0x0003))),
    CASE("TckInvCancel", CmdTckInvCancel(), Wire(0x0B07, 0)),
    CASE("TckInvSetPref", CmdTckInvSetPref(true, false, false, true, false, false, false, false, true, false, true, "Auto"),
         Wire(0x0B08, 0x2841, {"Auto"})),
    CASE("TckInvSetPrefAll", CmdTckInvSetPref(true, true, true, true, true, true, true, true, true, true, true, ""),
         Wire(0x0B08, 0x3FC7, {""})),
    CASE("TckInvGetPref", CmdTckInvGetPref(), Wire(0x0B09, 0)),
    CASE("TckInvGetInfo", CmdTckInvGetInfo(), Wire(0x0B0A, 0)),
    CASE("TckInvGetVATInfo", CmdTckInvGetVATInfo(true), Wire(0x0B0B, 1)),
    CASE("TckInvGetPayInfo", CmdTckInvGetPayInfo(), Wire(0x0B0C, 0)),
    CASE("TckInvGetSalesInfo", CmdTckInvGetSalesInfo(true), Wire(0x0B0D, 1)),
    CASE("TckInvGetIntTaxesInfo", CmdTckInvGetIntTaxesInfo(true), Wire(0x0B0E, 1)),
    CASE("TckInvGetPercepInfo", CmdTckInvGetPercepInfo(true), Wire(0x0B0F, 1)),
    CASE("TckInvPercep", CmdTckInvPercep(true, 2, "IIBB", "100", "3"), Wire(0x0B20, 0x0201, {"IIBB", "100", "3"})),
    CASE("CrNtOpen", CmdCrNtOpen(true, BUYER, 1, "123", 4, "c1", "c2", "comprobante de origen"),
         Wire(0x0D01, 0x0002, {BUYER, "L", "123", "U", "c1", "c2", "comprobante de origen"})),
    CASE("CrNtItem", CmdCrNtItem(1, false, true, ITEM10), Wire(0x0D02, 0x0011, {ITEM10_WIRE})),
    CASE("CrNtSubtotal", CmdCrNtSubtotal(true, 2), Wire(0x0D03, 0x0008)),
    CASE("CrNtDiscount", CmdCrNtDiscount(0, "D", "1"), Wire(0x0D04, 0, {"D", "1"})),
    CASE("CrNtPayment", CmdCrNtPayment(true, "x", "y", "2"), Wire(0x0D05, 1, {"x", "y", "2"})),
    CASE("CrNtClose", CmdCrNtClose(true, 5), Wire(0x0D06, 0x0003, {E, E, E, E, E, E, "5"})),
    CASE("CrNtCloseWorkbench", CmdCrNtClose(false, 0), Wire(0x0D06, 0x0001, {E, E, E, E, E, E, "0"})),
    CASE("CrNtCancel", CmdCrNtCancel(), Wire(0x0D07, 0)),
    CASE("CrNtSetPrefAll", CmdCrNtSetPref(true, true, true, true, true, true, true, true, true), Wire(0x0D08, 0x37C6)),
    CASE("CrNtSetPrefFirst", CmdCrNtSetPref(true, false, false, false, false, false, false, false, false), Wire(0x0D08, 0x0002)),
    CASE("CrNtSetPrefEighth", CmdCrNtSetPref(false, false, false, false, false, false, false, true, false), Wire(0x0D08, 0x1000)),
    CASE("CrNtGetPref", CmdCrNtGetPref(), Wire(0x0D09, 0)),
    CASE("CrNtGetInfo", CmdCrNtGetInfo(), Wire(0x0D0A, 0)),
    CASE("CrNtGetVATInfo", CmdCrNtGetVATInfo(true), Wire(0x0D0B, 1)),
    CASE("CrNtGetPayInfo", CmdCrNtGetPayInfo(), Wire(0x0D0C, 0)),
    CASE("CrNtGetSalesInfo", CmdCrNtGetSalesInfo(true), Wire(0x0D0D, 1)),
    CASE("CrNtGetIntTaxesInfo", CmdCrNtGetIntTaxesInfo(true), Wire(0x0D0E, 1)),
    CASE("CrNtGetPercepInfo", CmdCrNtGetPercepInfo(false), Wire(0x0D0F, 0)),
    CASE("CrNtPercep", CmdCrNtPercep(false, 1, "P", "2", "3"), Wire(0x0D20, 0x0100, {"P", "2", "3"}))),
    [](const auto& info) { return info.param.name; });

// Non-fiscal commands. CmdNFOpen puts the station in the low bits (roll 0, slip 1,
// roll-size-in-slip 2) and adds 0x0400 when its flag is false; stValid and stMICR are refused.
// CmdNFClose with false adds the same 0x0400. CmdNFSetPref sends 0x0400 for (true, true) and
// 0x0800 for (false, false).
INSTANTIATE_TEST_SUITE_P(NonFiscal, MirraWire, ::testing::Values(
    CASE("NFOpenRoll", CmdNFOpen(stRoll, true), Wire(0x0E01, 0)),
    CASE("NFOpenRollSizeInSlipFalse", CmdNFOpen(stRollSizeInSlip, false), Wire(0x0E01, 0x0402)),
    CASE("NFOpenSlip", CmdNFOpen(stSlip, true), Wire(0x0E01, 0x0001)),
    CASE("NFText", CmdNFText("Texto"), Wire(0x0E02, 0, {"Texto"})),
    CASE("NFClose", CmdNFClose(true), WithEmptyReplaceLines(Wire(0x0E06, 0x0001))),
    CASE("NFCloseFalse", CmdNFClose(false), WithEmptyReplaceLines(Wire(0x0E06, 0x0401))),
    CASE("NFSetPref", CmdNFSetPref(true, true), Wire(0x0E08, 0x0400)),
    CASE("NFSetPrefInverted", CmdNFSetPref(false, false), Wire(0x0E08, 0x0800)),
    CASE("NFGetPref", CmdNFGetPref(), Wire(0x0E09, 0)),
    CASE("NFGetInfo", CmdNFGetInfo(), Wire(0x0E0A, 0))),
    [](const auto& info) { return info.param.name; });

// All 30 texts follow the extension in argument order, then the replace lines.
TEST_F(MirraLinkedTest, NFUniqueSendsThirtyPrintFieldsAndCutsWithBit4)
{
    ASSERT_TRUE(Control().CmdNFUnique(stSlip, F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8], F[9], F[10],
                                      F[11], F[12], F[13], F[14], F[15], F[16], F[17], F[18], F[19], F[20], F[21],
                                      F[22], F[23], F[24], F[25], F[26], F[27], F[28], F[29]));
    TFieldList expected = Wire(0x0E30, 0x0005);  // slip, cut; header and trailer printed
    expected.insert(expected.end(), F.begin(), F.end());
    // The replace lines close the frame as in the other closing documents.
    EXPECT_EQ(LastReceivedFields(), WithEmptyReplaceLines(expected));

    // With headers and cut off, on stRollSizeInSlip, the extension becomes 0x0402.
    Control().SetPrtHdsTrs(false);
    Control().SetCutPaper(false);
    ASSERT_TRUE(Control().CmdNFUnique(stRollSizeInSlip, F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8], F[9],
                                      F[10], F[11], F[12], F[13], F[14], F[15], F[16], F[17], F[18], F[19], F[20],
                                      F[21], F[22], F[23], F[24], F[25], F[26], F[27], F[28], F[29]));
    EXPECT_EQ(LastReceivedFields()[1], Word(0x0402));
}

// ---- Arguments refused before anything reaches the printer -----------------------

struct RefusalCase {
    // A test name and a call expected to be refused.
    const char* name;
    Call call;
};

class MirraRefusal : public MirraLinkedTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MirraRefusal, SendsNothingAndReportsInvalidData)
{
    // Equal frame counts before and after show the refusal happens before anything is sent.
    const size_t before = FramesReceived();
    EXPECT_FALSE(GetParam().call(Control()));
    EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
    EXPECT_EQ(FramesReceived(), before);
}

// The same lambda wrapping as CASE, without an expected frame.
#define REFUSE(name, call) RefusalCase{name, [](TFPMirraHostControl& c) { return c.call; }}

// Each row passes one value just outside what the matching wire rows accept, such as a type, kind,
// station, line, drawer or size number. Every row must fail with EFP_E_InvalidDataInField.
INSTANTIATE_TEST_SUITE_P(OutOfRange, MirraRefusal, ::testing::Values(
    REFUSE("VATResp4", CmdSetVATResp(4)),
    REFUSE("VATResp5", CmdSetVATResp(5)),
    REFUSE("VATResp7", CmdSetVATResp(7)),
    REFUSE("VATResp9", CmdSetVATResp(9)),
    REFUSE("SignAlg2", CmdMakeSignKeys(2, 0)),
    REFUSE("SignSize3", CmdMakeSignKeys(0, 3)),
    REFUSE("SetShopInfoLine10", CmdSetShopInfoLine(10, "x")),
    REFUSE("GetShopInfoLine10", CmdGetShopInfoLine(10)),
    REFUSE("InitLogoQuality6", CmdInitLogo(8, 8, 6)),
    REFUSE("PaperFwdRollSizeInSlip", CmdPaperFwd(stRollSizeInSlip, 1)),
    REFUSE("PaperFwdMICR", CmdPaperFwd(stMICR, 1)),
    REFUSE("PaperLoadRoll", CmdPaperLoad(stRoll)),
    REFUSE("PaperLoadMICR", CmdPaperLoad(stMICR)),
    REFUSE("PaperEjectRoll", CmdPaperEject(stRoll, true)),
    REFUSE("OpenCashDrawer0", CmdOpenCashDrawer(0)),
    REFUSE("OpenCashDrawer3", CmdOpenCashDrawer(3)),
    REFUSE("StartScan3", CmdStartScan(3, 0)),
    REFUSE("DspCursor11", CmdDspCursor(11, 0, 0)),
    REFUSE("DspSetPref3", CmdDspSetPref(3, 0)),
    REFUSE("TckItemType4", CmdTckItem(4, false, ITEM10)),
    REFUSE("TckDiscountType2", CmdTckDiscount(2, "d", "1")),
    REFUSE("TckInvItemType4", CmdTckInvItem(4, false, false, ITEM10)),
    REFUSE("TckInvSubtotalKind4", CmdTckInvSubtotal(true, 4)),
    REFUSE("TckInvDiscountType2", CmdTckInvDiscount(2, "d", "1")),
    REFUSE("TckInvPercepType3", CmdTckInvPercep(false, 3, "d", "1", "2")),
    REFUSE("TckInvOpenDocType7", CmdTckInvOpen(false, true, true, false, false, BUYER, 7, "n", 0, "", "", "")),
    REFUSE("TckInvOpenVATResp9", CmdTckInvOpen(false, true, true, false, false, BUYER, 0, "n", 9, "", "", "")),
    REFUSE("CrNtOpenDocType7", CmdCrNtOpen(false, BUYER, 7, "n", 0, "", "", "")),
    REFUSE("CrNtItemType4", CmdCrNtItem(4, false, false, ITEM10)),
    REFUSE("CrNtSubtotalKind4", CmdCrNtSubtotal(true, 4)),
    REFUSE("CrNtDiscountType2", CmdCrNtDiscount(2, "d", "1")),
    REFUSE("CrNtPercepType3", CmdCrNtPercep(false, 3, "d", "1", "2")),
    REFUSE("NFOpenValid", CmdNFOpen(stValid, true)),
    REFUSE("NFOpenMICR", CmdNFOpen(stMICR, true)),
    REFUSE("NFHCreditCardType3", CmdNFHCreditCard(false, false, false, false, false, 3, F[0], F[1], F[2], F[3], F[4], F[5],
                                                  F[6], F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15],
                                                  F[16], F[17], F[18], F[19], F[20], F[21], F[22], F[23])),
    REFUSE("NFHServicePaymentMICR", CmdNFHServicePayment(stMICR, F[0], F[1], F[2], "100", F[4], F[5], F[6], F[7], F[8],
                                                         F[9], F[10], F[11], F[12])),
    REFUSE("NFHReceiptXDocType7", CmdNFHReceiptX(false, false, false, F[0], F[1], F[2], F[3], F[4], 7, "n", 0, F[5],
                                                 F[6], F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15], F[16])),
    REFUSE("NFHReceiptXVATResp9", CmdNFHReceiptX(false, false, false, F[0], F[1], F[2], F[3], F[4], 0, "n", 9, F[5],
                                                 F[6], F[7], F[8], F[9], F[10], F[11], F[12], F[13], F[14], F[15], F[16]))),
    [](const auto& info) { return info.param.name; });

// CmdNFUnique refuses stValid here, although CmdNFHServicePayment accepts it.
TEST_F(MirraLinkedTest, NFUniqueRefusesAStationItCannotPrintOn)
{
    const size_t before = FramesReceived();
    EXPECT_FALSE(Control().CmdNFUnique(stValid, F[0], F[1], F[2], F[3], F[4], F[5], F[6], F[7], F[8], F[9], F[10],
                                       F[11], F[12], F[13], F[14], F[15], F[16], F[17], F[18], F[19], F[20], F[21],
                                       F[22], F[23], F[24], F[25], F[26], F[27], F[28], F[29]));
    EXPECT_EQ(Control().LastError(), EFP_E_InvalidDataInField);
    EXPECT_EQ(FramesReceived(), before);
}

// The multi-step operations are not part of this control yet: they refuse
// cleanly and send nothing.
TEST_F(MirraLinkedTest, OperationEntryPointsFailWithoutSending)
{
    // This is the frame count before all six calls; it must still match afterwards.
    const size_t before = FramesReceived();
    EXPECT_FALSE(Control().LoadLogo("/nonexistent/logo.bmp", 0));
    EXPECT_NE(Control().LastError(), EFP_Success);
    EXPECT_FALSE(Control().ScanImage(0, "/", 1));  // an existing file
    EXPECT_NE(Control().LastError(), EFP_Success);
    EXPECT_FALSE(Control().DetailDateAudit(0, "/nonexistent/a.txt", false, "010113", "020113"));
    EXPECT_FALSE(Control().DetailZAudit(0, "/nonexistent/a.txt", false, 1, 2));
    EXPECT_FALSE(Control().DetailDateAcntAudit(1, "/nonexistent/a.ini", false, "010113", "020113"));
    EXPECT_FALSE(Control().DetailZAcntAudit(1, "/nonexistent/a.ini", false, 1, 2));
    // LastError is checked again after the four audit calls, each of which must return false.
    EXPECT_NE(Control().LastError(), EFP_Success);
    EXPECT_EQ(FramesReceived(), before);
}

} // namespace
} // namespace kelt::testing
