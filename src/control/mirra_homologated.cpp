// The Mirra family's homologated non-fiscal documents: each is one command
// carrying every line of the document, and the settings of the next
// promissory note.

#include <optional>

#include "control/mirra_commands.h"
#include "control/mirra_documents.h"

namespace kelt {

using namespace mirra;

namespace {

// The documents' common bits: cut, header and trailer, establishment lines.
uint16_t DocumentExtension(uint16_t extension, bool cut, bool headersAndTrailers, bool shopLines)
{
    // The caller's bits pass through, and the three printing settings are merged at 0x0001 (cut),
    // 0x0400 (headers and trailers) and 0x0800 (establishment lines).
    extension = TFPCustomControl::AddBoolMask(extension, cut, 0x0001);
    extension = TFPCustomControl::AddBoolMask(extension, headersAndTrailers, 0x0400);
    return TFPCustomControl::AddBoolMask(extension, shopLines, 0x0800);
}

// Consecutive flags onto consecutive bits from the first one up.
uint16_t FlagBits(std::initializer_list<bool> flags, uint16_t firstBit)
{
    // Starts from zero, so the result holds only these flags; e.g. five flags from 0x0008 land on
    // 0x0008, 0x0010, 0x0020, 0x0040 and 0x0080.
    uint16_t extension = 0;
    for (bool flag : flags) {
        extension = TFPCustomControl::AddBoolMask(extension, flag, firstBit);
        // Doubling the mask moves to the next bit; eight flags from 0x0002 end at 0x0100.
        firstBit = static_cast<uint16_t>(firstBit << 1);
    }
    return extension;
}

// Only these four stations have a code; any other station gives nullopt, which the caller turns
// into RejectArgument before anything is built.
std::optional<uint16_t> ServicePaymentStationBits(TStation station)
{
    switch (station) {
    case stSlip: return 0;
    case stValid: return 1;
    case stRollSizeInSlip: return 2;
    case stRoll: return 3;
    default: return std::nullopt;
    }
}

} // namespace

// The card type goes into bits 8 and 9, beside five flags at 0x0008 through 0x0080; e.g. card 2
// adds 2 << 8 = 0x0200.
bool TFPMirraHostControl::CmdNFHCreditCard(
    bool b1, bool b2, bool b3, bool b4, bool b5, TCardType card, const std::string& s1, const std::string& s2,
    const std::string& s3, const std::string& s4, const std::string& s5, const std::string& s6,
    const std::string& s7, const std::string& s8, const std::string& s9, const std::string& s10,
    const std::string& s11, const std::string& s12, const std::string& s13, const std::string& s14,
    const std::string& s15, const std::string& s16, const std::string& s17, const std::string& s18,
    const std::string& s19, const std::string& s20, const std::string& s21, const std::string& s22,
    const std::string& s23, const std::string& s24)
{
    // Checked before the extension is built, so a card type above 2 sends nothing and leaves
    // EFP_E_InvalidDataInField.
    if (card > 2)
        return RejectArgument();
    const uint16_t extension = DocumentExtension(
        FlagBits({b1, b2, b3, b4, b5}, 0x0008) | static_cast<uint16_t>(card << 8), cutPaper_, prtHdsTrs_, prtShpLns_);
    // Send takes the field kinds from kNFHCreditCard's definition, so the 24 strings must follow
    // its order.
    return Send<kNFHCreditCard>(extension, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16,
                                s17, s18, s19, s20, s21, s22, s23, s24);
}

// The eight flags fill 0x0002 through 0x0100, leaving 0x0001, 0x0400 and 0x0800 for
// DocumentExtension.
bool TFPMirraHostControl::CmdNFHPharmacy(
    bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7, bool b8, const std::string& s1,
    const std::string& s2, const std::string& s3, const std::string& s4, const std::string& s5,
    const std::string& s6, const std::string& s7, const std::string& s8, const std::string& s9,
    const std::string& s10, const std::string& s11, const std::string& s12, const std::string& s13,
    const std::string& s14, const std::string& s15, const std::string& s16, const std::string& s17,
    const std::string& s18, const std::string& s19)
{
    const uint16_t extension =
        DocumentExtension(FlagBits({b1, b2, b3, b4, b5, b6, b7, b8}, 0x0002), cutPaper_, prtHdsTrs_, prtShpLns_);
    return Send<kNFHPharmacy>(extension, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16,
                              s17, s18, s19);
}

bool TFPMirraHostControl::CmdNFHParking(const std::string& s1, const std::string& s2, const std::string& s3,
                                        const std::string& s4, const std::string& s5, const std::string& s6)
{
    // Parking, delivery and change coupons have no flags of their own: their extension starts from
    // 0 and holds only the three printing settings.
    return Send<kNFHParking>(DocumentExtension(0, cutPaper_, prtHdsTrs_, prtShpLns_), s1, s2, s3, s4, s5, s6);
}

bool TFPMirraHostControl::CmdNFHDelivery(const std::string& s1, const std::string& s2, const std::string& s3,
                                         const std::string& s4, const std::string& s5, const std::string& s6,
                                         const std::string& s7)
{
    return Send<kNFHDelivery>(DocumentExtension(0, cutPaper_, prtHdsTrs_, prtShpLns_), s1, s2, s3, s4, s5, s6, s7);
}

// The service-payment ticket names its station in the low bits, so its cut bit
// is 0x0004; it carries no replace lines, which stay pending for the next document.
bool TFPMirraHostControl::CmdNFHServicePayment(
    TStation station, const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
    const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
    const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12,
    const std::string& s13)
{
    // The station is checked first; stSlip gives 0 and stRoll 3, and anything not listed is
    // rejected.
    const std::optional<uint16_t> stationBits = ServicePaymentStationBits(station);
    if (!stationBits)
        return RejectArgument();
    // The low bits hold the station, so the cut setting goes to 0x0004 and DocumentExtension is
    // given false for its own cut mask; e.g. stRoll with cut gives 3 | 0x0004 = 0x0007 before the
    // header and shop-line masks.
    const uint16_t extension =
        DocumentExtension(AddBoolMask(*stationBits, cutPaper_, 0x0004), false, prtHdsTrs_, prtShpLns_);
    return Send<kNFHServicePayment>(extension, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13);
}

bool TFPMirraHostControl::CmdNFHMoneyInOut(bool b1, bool b2, bool b3, bool b4, const std::string& s1,
                                           const std::string& s2, const std::string& s3, const std::string& s4,
                                           const std::string& s5, const std::string& s6, const std::string& s7)
{
    // b1 to b3 go to 0x0010, 0x0020 and 0x0040, and b4 alone to 0x0100.
    const uint16_t flags = AddBoolMask(FlagBits({b1, b2, b3}, 0x0010), b4, 0x0100);  // 0x0080 is not one of them
    return Send<kNFHMoneyInOut>(DocumentExtension(flags, cutPaper_, prtHdsTrs_, prtShpLns_), s1, s2, s3, s4, s5, s6,
                                s7);
}

bool TFPMirraHostControl::CmdNFHChangeCoupon(const std::string& s1, const std::string& s2, const std::string& s3,
                                             const std::string& s4)
{
    return Send<kNFHChangeCoupon>(DocumentExtension(0, cutPaper_, prtHdsTrs_, prtShpLns_), s1, s2, s3, s4);
}

bool TFPMirraHostControl::CmdNFHCurAcntCoupon(bool b1, bool b2, bool b3, bool b4, const std::string& s1,
                                              const std::string& s2, const std::string& s3)
{
    // Four flags from 0x0010 take 0x0010 through 0x0080.
    return Send<kNFHCurAcntCoupon>(
        DocumentExtension(FlagBits({b1, b2, b3, b4}, 0x0010), cutPaper_, prtHdsTrs_, prtShpLns_), s1, s2, s3);
}

// Only stores values; nothing reaches the printer, the result is always true, and the values stay
// for every later note until this is called again.
bool TFPMirraHostControl::SetPayNotePref(bool b1, bool b2, bool b3, bool b4, bool b5, TProtestLn protest, bool b7,
                                         bool b8)
{
    payNoteFlags_ = {b1, b2, b3, b4, b5};
    payNoteProtest_ = protest;  // checked when a note is sent
    payNoteFlag7_ = b7;
    payNoteFlag8_ = b8;
    return true;
}

bool TFPMirraHostControl::SetNextPayNoteOptionalLines(
    const std::string& o1, const std::string& o2, const std::string& o3, const std::string& o4,
    const std::string& o5, const std::string& o6, const std::string& o7, const std::string& o8,
    const std::string& o9, const std::string& o10, const std::string& o11, const std::string& o12,
    const std::string& o13, const std::string& o14, const std::string& o15, const std::string& o16,
    const std::string& o17, const std::string& o18, const std::string& o19, const std::string& o20,
    const std::string& o21, const std::string& o22, const std::string& o23, const std::string& o24,
    const std::string& o25)
{
    // All 25 lines are replaced together, in the order the 'O' entries of kNFHPayNoteLayout
    // consume them.
    payNoteOptionalLines_ = {o1,  o2,  o3,  o4,  o5,  o6,  o7,  o8,  o9,  o10, o11, o12, o13,
                             o14, o15, o16, o17, o18, o19, o20, o21, o22, o23, o24, o25};
    // Marks the lines for the next CmdNFHPayNote, which clears this flag after appending its
    // fields.
    payNoteLinesPending_ = true;
    return true;
}

// The stored optional lines serve one promissory note only.
bool TFPMirraHostControl::CmdNFHPayNote(const std::string& a1, const std::string& a2, const std::string& a3,
                                        const std::string& a4, const std::string& a5, const std::string& a6,
                                        const std::string& a7, const std::string& a8, const std::string& a9)
{
    // The stored protest value is range-checked only here, so a bad value given to SetPayNotePref
    // makes every note fail until it is replaced.
    if (payNoteProtest_ > 2)
        return RejectArgument();
    const auto& f = payNoteFlags_;
    // Five flags go at 0x0008 through 0x0080, protest into bits 8 and 9, flag 7 at 0x1000 and flag
    // 8 at 0x2000, then the printing settings; e.g. protest 1 adds 0x0100.
    uint16_t extension = FlagBits({f[0], f[1], f[2], f[3], f[4]}, 0x0008) | static_cast<uint16_t>(payNoteProtest_ << 8);
    extension = AddBoolMask(AddBoolMask(extension, payNoteFlag7_, 0x1000), payNoteFlag8_, 0x2000);
    extension = DocumentExtension(extension, cutPaper_, prtHdsTrs_, prtShpLns_);
    // From here the command is built field by field, and any false return leaves it unsent.
    if (!InitCommand(kNFHPayNote, extension))
        return false;

    const std::string* arguments[] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    size_t argument = 0;
    size_t optional = 0;
    // Each 'O' takes the next stored optional line, with the pending flag passed along; any other
    // kind takes the next argument through AddArgField, where only 'P' and 'D' succeed. Neither
    // index is bounds-checked, so the layout must hold at most 25 'O' entries and nine others.
    for (char kind : kNFHPayNoteLayout) {
        const bool added = kind == 'O' ? AddOptionalLn(payNoteLinesPending_, payNoteOptionalLines_[optional++])
                                       : AddArgField(kind, *arguments[argument++]);
        if (!added)
            return false;
    }
    // Replace lines follow the layout's fields, and AddReplaceLnsFlds clears their pending state
    // itself.
    if (!AddReplaceLnsFlds())
        return false;
    // Cleared before SendCommand, so the optional lines count as used even if sending then fails;
    // after any earlier failure they stay pending.
    payNoteLinesPending_ = false;
    return SendCommand();
}

bool TFPMirraHostControl::CmdNFHReceiptX(
    bool b1, bool b2, bool b3, const std::string& s1, const std::string& s2, const std::string& s3,
    const std::string& s4, const std::string& s5, TDocType docType, const std::string& docNumber, TVATResp vatResp,
    const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
    const std::string& t5, const std::string& t6, const std::string& t7, const std::string& t8,
    const std::string& t9, const std::string& t10, const std::string& t11, const std::string& t12)
{
    // Three flags at 0x0008, 0x0010 and 0x0020.
    const uint16_t extension =
        DocumentExtension(FlagBits({b1, b2, b3}, 0x0008), cutPaper_, prtHdsTrs_, prtShpLns_);
    // The first five strings are added from the first part's definition, then the buyer fields by
    // hand, then the second part.
    if (!InitCommand(kNFHReceiptXFirst.code, extension) || !Append<kNFHReceiptXFirst>(s1, s2, s3, s4, s5))
        return false;
    // As for the invoices, the letters are looked at after the first fields.
    const std::optional<std::string> docLetter = DocTypeLetter(docType);
    const std::optional<std::string> vatLetter = VATRespLetter(vatResp);
    // Rejecting here leaves the command already begun unsent.
    if (!docLetter || !vatLetter)
        return RejectArgument();
    // Short-circuit order: document letter, number, VAT letter, twelve trailing strings, the three
    // replace-line pairs, then the send; the first failure stops the rest.
    return AddDataField(*docLetter) && AddDataField(docNumber) && AddDataField(*vatLetter) &&
           Append<kNFHReceiptXRest>(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) && AddReplaceLnsFlds() &&
           SendCommand();
}

bool TFPMirraHostControl::CmdNFHCreditOperWarn(
    bool b1, bool b2, const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
    const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
    const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12,
    const std::string& s13, const std::string& s14, const std::string& s15, const std::string& s16,
    const std::string& s17)
{
    // Two flags, at 0x0008 and 0x0010.
    return Send<kNFHCreditOperWarn>(DocumentExtension(FlagBits({b1, b2}, 0x0008), cutPaper_, prtHdsTrs_, prtShpLns_),
                                    s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17);
}

} // namespace kelt
