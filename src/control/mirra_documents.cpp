// The Mirra family's sales and non-fiscal documents: ticket, ticket-invoice
// and debit note, credit note, non-fiscal document and the one-command
// documents. The printer keeps the document's state; the control only
// composes each step.

#include <optional>

#include "control/mirra_commands.h"
#include "control/mirra_documents.h"

namespace kelt {

using namespace mirra;

// Maps a document type to the one-letter code that InvOpen sends as a data field. The letter is
// chosen by the type's position in the table: type 0 gives "D", type 2 gives "T" and type 6 gives
// "E".
std::optional<std::string> DocTypeLetter(TDocType type)
{
    static constexpr const char* kLetters[] = {"D", "L", "T", "C", "P", "V", "E"};
    // Any value from 7 up has no letter. The empty optional lets the caller refuse the argument
    // instead of reading past the table.
    if (type >= std::size(kLetters))
        return std::nullopt;
    return kLetters[type];
}

// Maps the buyer's VAT responsibility to its letter in the same way, over nine positions: 0 gives
// "I", 8 gives "V", and 9 or more gives no letter.
std::optional<std::string> VATRespLetter(TVATResp resp)
{
    static constexpr const char* kLetters[] = {"I", "N", "M", "E", "U", "F", "T", "C", "V"};
    if (resp >= std::size(kLetters))
        return std::nullopt;
    return kLetters[resp];
}

namespace {

// Turns the item type into the low extension bits that ticket and invoice-like items share. Types
// 0 to 3 give 0x0000, 0x0001, 0x0004 and 0x0005; any larger value gives no bits, so the caller
// rejects it.
std::optional<uint16_t> ItemTypeBits(TItemType type)
{
    static constexpr uint16_t kBits[] = {0x0000, 0x0001, 0x0004, 0x0005};
    if (type >= std::size(kBits))
        return std::nullopt;
    return kBits[type];
}

// Places the subtotal answer in bits 2 and 3 of the extension, which leaves bit 0 free for the
// flag that InvSubtotal adds. Answer 3 shifts to 0x000C and answer 1 to 0x0004. Values above 3
// would spill into higher bits, so they are refused.
std::optional<uint16_t> SubtotalAnswerBits(TSubtotalCmdAnswer answer)
{
    if (answer > 3)
        return std::nullopt;
    return static_cast<uint16_t>(answer << 2);
}

// Places the perception type in bits 8 and 9, so type 2 becomes 0x0200. Only 0 to 2 are accepted,
// and bit 0 stays free for the flag of InvPercep.
std::optional<uint16_t> PercepTypeBits(TPercepType type)
{
    if (type > 2)
        return std::nullopt;
    return static_cast<uint16_t>(type << 8);
}

// The non-fiscal document prints on the roll, the slip, or the slip as if it were the roll.
std::optional<uint16_t> NFStationBits(TStation station)
{
    // Roll, slip and slip-as-roll take the two low bits as 0, 1 and 2. Any other station has no
    // code here, so CmdNFOpen and CmdNFUnique refuse it before composing anything.
    switch (station) {
    case stRoll: return 0;
    case stSlip: return 1;
    case stRollSizeInSlip: return 2;
    default: return std::nullopt;
    }
}

// One extension bit per preference, in the order of the arguments.
template <size_t N>
uint16_t PreferenceBits(const uint16_t (&bits)[N], const std::array<bool, N>& flags)
{
    // Starts from zero and folds in each flag's mask in turn, so flags[i] decides bits[i]. The
    // template size N ties the count of flags to the count of masks at compile time.
    uint16_t extension = 0;
    for (size_t i = 0; i < N; ++i)
        extension = TFPCustomControl::AddBoolMask(extension, flags[i], bits[i]);
    return extension;
}

// Fourteen consecutive bits, one per ticket preference, from p1 at 0x0001 to p14 at 0x2000.
constexpr uint16_t kTicketPreferenceBits[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
                                              0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000};
// Eleven masks for the invoice-like preferences. The bits 0x0008, 0x0010 and 0x0020 have no
// preference here, so p4 lands on 0x0040.
constexpr uint16_t kInvoicePreferenceBits[] = {0x0001, 0x0002, 0x0004, 0x0040, 0x0080, 0x0100,
                                               0x0200, 0x0400, 0x0800, 0x1000, 0x2000};

} // namespace

// ---- Ticket -------------------------------------------------------------------------

bool TFPMirraHostControl::CmdTckOpen(bool first, bool second)
{
    // The open takes no fields, so Send goes straight to SendEmptyCommand. First contributes
    // 0x0080 and second 0x0100, which gives 0x0180 when both are set.
    return Send<kTckOpen>(AddBoolMask(AddBoolMask(0, first, 0x0080), second, 0x0100));
}

// Type 2 with the flag set gives the extension 0x0004 | 0x0010 = 0x0014. The ten text arguments
// follow in the table's PPPPPDDDDD order, so description is the fifth print field and quantity the
// first data field.
bool TFPMirraHostControl::CmdTckItem(TItemType type, bool flag, const std::string& extra1, const std::string& extra2,
                                     const std::string& extra3, const std::string& extra4,
                                     const std::string& description, const std::string& quantity,
                                     const std::string& unitPrice, const std::string& third,
                                     const std::string& fourth, const std::string& fifth)
{
    const std::optional<uint16_t> typeBits = ItemTypeBits(type);
    // An unknown item type is refused before any command is started, so nothing is sent.
    if (!typeBits)
        return RejectArgument();
    return Send<kTckItem>(AddBoolMask(*typeBits, flag, 0x0010), extra1, extra2, extra3, extra4, description,
                          quantity, unitPrice, third, fourth, fifth);
}

// The printer's bit has the opposite sense of the argument.
bool TFPMirraHostControl::CmdTckSubtotal(bool flag) { return Send<kTckSubtotal>(AddBoolMask(0, !flag, 0x0001)); }

bool TFPMirraHostControl::CmdTckDiscount(TDiscType type, const std::string& description, const std::string& amount)
{
    // The discount type itself becomes the extension word, so only 0 and 1 are passed on. Anything
    // larger is refused without sending.
    return type > 1 ? RejectArgument() : Send<kTckDiscount>(type, description, amount);
}

bool TFPMirraHostControl::CmdTckPayment(bool flag, const std::string& extraDescription,
                                        const std::string& description, const std::string& amount)
{
    // The flag is bit 0x0001. The extraDescription and description arguments are print fields and
    // amount is a data field, as in the table's PPD.
    return Send<kTckPayment>(AddBoolMask(0, flag, 0x0001), extraDescription, description, amount);
}

bool TFPMirraHostControl::CmdTckClose(bool first, bool second)
{
    // The cut bit 0x0001 follows cutPaper_, the control's own setting, not an argument. First
    // gives 0x0002 and second gives 0x0010. The close definition carries replace lines, so SendAs
    // appends the replace-line fields after the empty field list and then sends.
    return Send<kTckClose>(AddBoolMask(AddBoolMask(AddBoolMask(0, cutPaper_, 0x0001), first, 0x0002), second, 0x0010));
}

// With no fields, no replace lines and a zero extension, this goes out as a bare command through
// SendEmptyCommand.
bool TFPMirraHostControl::CmdTckCancel() { return Send<kTckCancel>(0); }

bool TFPMirraHostControl::CmdTckSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8,
                                        bool p9, bool p10, bool p11, bool p12, bool p13, bool p14,
                                        const std::string& autoPayDescription)
{
    // The flags p1 to p14 map one to one onto 0x0001 through 0x2000. For example, setting only p1
    // and p3 gives 0x0005.
    const uint16_t extension = PreferenceBits<14>(
        kTicketPreferenceBits, {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14});
    // The auto-pay description is the single print field after the extension.
    return Send<kTckSetPref>(extension, autoPayDescription);
}

// Like the other information queries below, it takes no fields and is sent empty. The variants
// that take a flag only set bit 0x0001.
bool TFPMirraHostControl::CmdTckGetPref() { return Send<kTckGetPref>(0); }
bool TFPMirraHostControl::CmdTckGetInfo() { return Send<kTckGetInfo>(0); }
bool TFPMirraHostControl::CmdTckGetVATInfo(bool flag) { return Send<kTckGetVATInfo>(AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::CmdTckGetPayInfo() { return Send<kTckGetPayInfo>(0); }
bool TFPMirraHostControl::CmdTckGetSalesInfo(bool flag) { return Send<kTckGetSalesInfo>(AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::CmdTckGetIntTaxesInfo(bool flag)
{
    return Send<kTckGetIntTaxesInfo>(AddBoolMask(0, flag, 0x0001));
}

// A whole ticket in one command; it has no cut bit.
bool TFPMirraHostControl::CmdTckUnique(bool flag, const std::string& s1, const std::string& s2,
                                       const std::string& s3, const std::string& s4, const std::string& s5,
                                       const std::string& s6, const std::string& s7, const std::string& s8,
                                       const std::string& s9, const std::string& s10, const std::string& s11,
                                       const std::string& s12)
{
    // The flag sits at 0x0002. The twelve texts follow in the table's order, and the replace-line
    // fields are added after them.
    return Send<kTckUnique>(AddBoolMask(0, flag, 0x0002), s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12);
}

// ---- Invoice-like documents -----------------------------------------------------------

bool TFPMirraHostControl::InvOpen(uint16_t code, bool b1, bool b2, bool b3, bool b4, bool b5,
                                  const std::string& name1, const std::string& name2, const std::string& address1,
                                  const std::string& address2, const std::string& address3, TDocType docType,
                                  const std::string& docNumber, TVATResp vatResp, const std::string& line1,
                                  const std::string& line2, const std::string& line3)
{
    // The flags b1 to b5 take 0x0002, 0x0080, 0x0100, 0x1000 and 0x2000. The ticket-invoice passes
    // all five, and the credit note passes only the first.
    uint16_t extension = AddBoolMask(0, b1, 0x0002);
    extension = AddBoolMask(extension, b2, 0x0080);
    extension = AddBoolMask(extension, b3, 0x0100);
    extension = AddBoolMask(extension, b4, 0x1000);
    extension = AddBoolMask(extension, b5, 0x2000);  // a debit note
    // The command is started and the five buyer name and address print fields are appended before
    // the letters are checked. Any failure here returns false without sending.
    if (!InitCommand(code, extension) || !Append<kBuyerNames>(name1, name2, address1, address2, address3))
        return false;
    // The letters are looked at only now; a refusal leaves the command unsent.
    const std::optional<std::string> docLetter = DocTypeLetter(docType);
    if (!docLetter)
        return RejectArgument();
    // The document-type letter and the document number follow as data fields, then the VAT letter
    // and the three buyer lines. The order of these appends is therefore the order of the fields
    // in the command.
    if (!AddDataField(*docLetter) || !AddDataField(docNumber))
        return false;
    const std::optional<std::string> vatLetter = VATRespLetter(vatResp);
    if (!vatLetter)
        return RejectArgument();
    return AddDataField(*vatLetter) && Append<kBuyerLines>(line1, line2, line3) && SendCommand();
}

bool TFPMirraHostControl::InvItem(uint16_t code, TItemType type, bool first, bool second, const std::string& extra1,
                                  const std::string& extra2, const std::string& extra3, const std::string& extra4,
                                  const std::string& description, const std::string& quantity,
                                  const std::string& unitPrice, const std::string& third, const std::string& fourth,
                                  const std::string& fifth)
{
    // Shared by the ticket-invoice item (0x0B02) and the credit note item (0x0D02). It differs
    // from CmdTckItem by adding a first flag at 0x0008 beside the second at 0x0010.
    const std::optional<uint16_t> typeBits = ItemTypeBits(type);
    if (!typeBits)
        return RejectArgument();
    // Type 1 with both flags set gives 0x0001 | 0x0008 | 0x0010 = 0x0019.
    const uint16_t extension = AddBoolMask(AddBoolMask(*typeBits, first, 0x0008), second, 0x0010);
    return SendAs<kInvItem>(code, extension, extra1, extra2, extra3, extra4, description, quantity, unitPrice,
                            third, fourth, fifth);
}

bool TFPMirraHostControl::InvSubtotal(uint16_t code, bool flag, TSubtotalCmdAnswer answer)
{
    const std::optional<uint16_t> answerBits = SubtotalAnswerBits(answer);
    if (!answerBits)
        return RejectArgument();
    // The flag bit is inverted. Answer 2 with the flag false gives 0x0008 | 0x0001 = 0x0009, and
    // with the flag true it gives just 0x0008.
    return SendEmptyCommand(code, AddBoolMask(*answerBits, !flag, 0x0001));
}

bool TFPMirraHostControl::InvDiscount(uint16_t code, TDiscType type, const std::string& description,
                                      const std::string& amount)
{
    // As in the ticket, the discount type is the extension word, so values above 1 are refused.
    // The code comes from the caller because the definition's code is zero.
    return type > 1 ? RejectArgument() : SendAs<kInvDiscount>(code, type, description, amount);
}

bool TFPMirraHostControl::InvPayment(uint16_t code, bool flag, const std::string& extraDescription,
                                     const std::string& description, const std::string& amount)
{
    // The caller's code takes the place of the definition's zero code. The fields and the flag bit
    // match the ticket payment.
    return SendAs<kInvPayment>(code, AddBoolMask(0, flag, 0x0001), extraDescription, description, amount);
}

bool TFPMirraHostControl::InvClose(uint16_t code, bool first, bool second)
{
    // The bits are the same as in the ticket close: cutPaper_ at 0x0001, first at 0x0002 and
    // second at 0x0010. The replace-line fields follow because the definition carries them.
    const uint16_t extension =
        AddBoolMask(AddBoolMask(AddBoolMask(0, cutPaper_, 0x0001), first, 0x0002), second, 0x0010);
    return SendAs<kInvClose>(code, extension);
}

// The cancel has no fields and no flags, so a bare command with a zero extension is enough.
bool TFPMirraHostControl::InvCancel(uint16_t code) { return SendEmptyCommand(code, 0); }

bool TFPMirraHostControl::InvSetPref(uint16_t code, bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7,
                                     bool p8, bool p9, bool p10, bool p11, const std::string& autoPayDescription)
{
    // The eleven flags map through kInvoicePreferenceBits, so p4 becomes 0x0040 rather than
    // 0x0008.
    const uint16_t extension =
        PreferenceBits<11>(kInvoicePreferenceBits, {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11});
    // Only the ticket-invoice pays automatically, so only it names the payment.
    if (code == kInvSetPrefCode)
        return SendAs<kInvAutoPay>(code, extension, autoPayDescription);
    // Every other code, including the credit note's 0x0D08, is sent without a field, so its
    // description argument is dropped.
    return SendEmptyCommand(code, extension);
}

// These queries differ only in their code. The ones that take a flag set bit 0x0001 and nothing
// else.
bool TFPMirraHostControl::InvGetPref(uint16_t code) { return SendEmptyCommand(code, 0); }
bool TFPMirraHostControl::InvGetInfo(uint16_t code) { return SendEmptyCommand(code, 0); }
bool TFPMirraHostControl::InvGetVATInfo(uint16_t code, bool flag) { return SendEmptyCommand(code, AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::InvGetPayInfo(uint16_t code) { return SendEmptyCommand(code, 0); }
bool TFPMirraHostControl::InvGetSalesInfo(uint16_t code, bool flag) { return SendEmptyCommand(code, AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::InvGetIntTaxesInfo(uint16_t code, bool flag)
{
    return SendEmptyCommand(code, AddBoolMask(0, flag, 0x0001));
}
bool TFPMirraHostControl::InvGetPercepInfo(uint16_t code, bool flag)
{
    return SendEmptyCommand(code, AddBoolMask(0, flag, 0x0001));
}

bool TFPMirraHostControl::InvPercep(uint16_t code, bool flag, TPercepType type, const std::string& description,
                                    const std::string& second, const std::string& third)
{
    const std::optional<uint16_t> typeBits = PercepTypeBits(type);
    if (!typeBits)
        return RejectArgument();
    // Type 1 with the flag set gives 0x0100 | 0x0001 = 0x0101. The description follows as a print
    // field, then two data fields.
    return SendAs<kInvPercep>(code, AddBoolMask(*typeBits, flag, 0x0001), description, second, third);
}

// ---- Ticket-invoice --------------------------------------------------------------------------

bool TFPMirraHostControl::CmdTckInvOpen(bool b1, bool b2, bool b3, bool b4, bool b5, const std::string& name1,
                                        const std::string& name2, const std::string& address1,
                                        const std::string& address2, const std::string& address3, TDocType docType,
                                        const std::string& docNumber, TVATResp vatResp, const std::string& line1,
                                        const std::string& line2, const std::string& line3)
{
    // The family's high byte joins the shared low byte: 0x0B00 | 0x01 = 0x0B01. The wrappers below
    // do the same for each step, up to the perception at 0x0B20.
    return InvOpen(kTckInvFamily | 0x01, b1, b2, b3, b4, b5, name1, name2, address1, address2, address3, docType,
                   docNumber, vatResp, line1, line2, line3);
}

bool TFPMirraHostControl::CmdTckInvItem(TItemType type, bool first, bool second, const std::string& extra1,
                                        const std::string& extra2, const std::string& extra3,
                                        const std::string& extra4, const std::string& description,
                                        const std::string& quantity, const std::string& unitPrice,
                                        const std::string& third, const std::string& fourth,
                                        const std::string& fifth)
{
    return InvItem(kTckInvFamily | 0x02, type, first, second, extra1, extra2, extra3, extra4, description, quantity,
                   unitPrice, third, fourth, fifth);
}

bool TFPMirraHostControl::CmdTckInvSubtotal(bool flag, TSubtotalCmdAnswer answer)
{
    return InvSubtotal(kTckInvFamily | 0x03, flag, answer);
}
bool TFPMirraHostControl::CmdTckInvDiscount(TDiscType type, const std::string& description, const std::string& amount)
{
    return InvDiscount(kTckInvFamily | 0x04, type, description, amount);
}
bool TFPMirraHostControl::CmdTckInvPayment(bool flag, const std::string& extraDescription,
                                           const std::string& description, const std::string& amount)
{
    return InvPayment(kTckInvFamily | 0x05, flag, extraDescription, description, amount);
}
bool TFPMirraHostControl::CmdTckInvClose(bool first, bool second) { return InvClose(kTckInvFamily | 0x06, first, second); }
bool TFPMirraHostControl::CmdTckInvCancel() { return InvCancel(kTckInvFamily | 0x07); }
bool TFPMirraHostControl::CmdTckInvSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8,
                                           bool p9, bool p10, bool p11, const std::string& autoPayDescription)
{
    return InvSetPref(kTckInvFamily | 0x08, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, autoPayDescription);
}
bool TFPMirraHostControl::CmdTckInvGetPref() { return InvGetPref(kTckInvFamily | 0x09); }
bool TFPMirraHostControl::CmdTckInvGetInfo() { return InvGetInfo(kTckInvFamily | 0x0A); }
bool TFPMirraHostControl::CmdTckInvGetVATInfo(bool flag) { return InvGetVATInfo(kTckInvFamily | 0x0B, flag); }
bool TFPMirraHostControl::CmdTckInvGetPayInfo() { return InvGetPayInfo(kTckInvFamily | 0x0C); }
bool TFPMirraHostControl::CmdTckInvGetSalesInfo(bool flag) { return InvGetSalesInfo(kTckInvFamily | 0x0D, flag); }
bool TFPMirraHostControl::CmdTckInvGetIntTaxesInfo(bool flag) { return InvGetIntTaxesInfo(kTckInvFamily | 0x0E, flag); }
bool TFPMirraHostControl::CmdTckInvGetPercepInfo(bool flag) { return InvGetPercepInfo(kTckInvFamily | 0x0F, flag); }
bool TFPMirraHostControl::CmdTckInvPercep(bool flag, TPercepType type, const std::string& description,
                                          const std::string& second, const std::string& third)
{
    return InvPercep(kTckInvFamily | 0x20, flag, type, description, second, third);
}

// ---- Credit note --------------------------------------------------------------------------------

bool TFPMirraHostControl::CmdCrNtOpen(bool flag, const std::string& name1, const std::string& name2,
                                      const std::string& address1, const std::string& address2,
                                      const std::string& address3, TDocType docType, const std::string& docNumber,
                                      TVATResp vatResp, const std::string& line1, const std::string& line2,
                                      const std::string& line3)
{
    // The credit note's only open flag travels as b1, so it lands on 0x0002. The other four open
    // bits are always clear for the code 0x0D01.
    return InvOpen(kCrNtFamily | 0x01, flag, false, false, false, false, name1, name2, address1, address2, address3,
                   docType, docNumber, vatResp, line1, line2, line3);
}

bool TFPMirraHostControl::CmdCrNtItem(TItemType type, bool first, bool second, const std::string& extra1,
                                      const std::string& extra2, const std::string& extra3, const std::string& extra4,
                                      const std::string& description, const std::string& quantity,
                                      const std::string& unitPrice, const std::string& third,
                                      const std::string& fourth, const std::string& fifth)
{
    return InvItem(kCrNtFamily | 0x02, type, first, second, extra1, extra2, extra3, extra4, description, quantity,
                   unitPrice, third, fourth, fifth);
}

bool TFPMirraHostControl::CmdCrNtSubtotal(bool flag, TSubtotalCmdAnswer answer)
{
    return InvSubtotal(kCrNtFamily | 0x03, flag, answer);
}
bool TFPMirraHostControl::CmdCrNtDiscount(TDiscType type, const std::string& description, const std::string& amount)
{
    return InvDiscount(kCrNtFamily | 0x04, type, description, amount);
}
bool TFPMirraHostControl::CmdCrNtPayment(bool flag, const std::string& extraDescription,
                                         const std::string& description, const std::string& amount)
{
    return InvPayment(kCrNtFamily | 0x05, flag, extraDescription, description, amount);
}

// The credit note's close carries a value after the replace lines.
bool TFPMirraHostControl::CmdCrNtClose(bool flag, int16_t value)
{
    // Unlike InvClose, this close has no bit at 0x0010. Here cutPaper_ sets 0x0001 and the flag
    // sets 0x0002.
    const uint16_t extension = AddBoolMask(AddBoolMask(0, cutPaper_, 0x0001), flag, 0x0002);
    // The replace-line fields go first and the integer value after them. For that reason the
    // command is composed by hand rather than through SendAs, which puts the replace lines after
    // the fields.
    return InitCommand(kCrNtClose, extension) && AddReplaceLnsFlds() && Append<kCrNtCloseValue>(value) &&
           SendCommand();
}

bool TFPMirraHostControl::CmdCrNtCancel() { return InvCancel(kCrNtFamily | 0x07); }

// The credit note neither pays automatically nor prints the change.
bool TFPMirraHostControl::CmdCrNtSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8,
                                         bool p9)
{
    // Positions one and nine of the invoice preferences, the masks 0x0001 and 0x0800, are forced
    // clear. The flags p1 to p7 take 0x0002 through 0x0400, and p8 and p9 take 0x1000 and 0x2000.
    // The empty description is never sent, because 0x0D08 is not the auto-pay code.
    return InvSetPref(kCrNtFamily | 0x08, false, p1, p2, p3, p4, p5, p6, p7, false, p8, p9, {});
}

bool TFPMirraHostControl::CmdCrNtGetPref() { return InvGetPref(kCrNtFamily | 0x09); }
bool TFPMirraHostControl::CmdCrNtGetInfo() { return InvGetInfo(kCrNtFamily | 0x0A); }
bool TFPMirraHostControl::CmdCrNtGetVATInfo(bool flag) { return InvGetVATInfo(kCrNtFamily | 0x0B, flag); }
bool TFPMirraHostControl::CmdCrNtGetPayInfo() { return InvGetPayInfo(kCrNtFamily | 0x0C); }
bool TFPMirraHostControl::CmdCrNtGetSalesInfo(bool flag) { return InvGetSalesInfo(kCrNtFamily | 0x0D, flag); }
bool TFPMirraHostControl::CmdCrNtGetIntTaxesInfo(bool flag) { return InvGetIntTaxesInfo(kCrNtFamily | 0x0E, flag); }
bool TFPMirraHostControl::CmdCrNtGetPercepInfo(bool flag) { return InvGetPercepInfo(kCrNtFamily | 0x0F, flag); }
bool TFPMirraHostControl::CmdCrNtPercep(bool flag, TPercepType type, const std::string& description,
                                        const std::string& second, const std::string& third)
{
    return InvPercep(kCrNtFamily | 0x20, flag, type, description, second, third);
}

// ---- Non-fiscal document ---------------------------------------------------------------------------

// The header-and-trailer bit has the opposite sense of the argument, here
// and in the close.
bool TFPMirraHostControl::CmdNFOpen(TStation station, bool flag)
{
    // The station is checked first, so an unknown one is refused before anything is started.
    const std::optional<uint16_t> stationBits = NFStationBits(station);
    if (!stationBits)
        return RejectArgument();
    // The station fills the low bits and the inverted flag sets 0x0400. For example, slip with the
    // flag false gives 0x0001 | 0x0400 = 0x0401.
    return Send<kNFOpen>(AddBoolMask(*stationBits, !flag, 0x0400));
}

// Each line of text is one print field with a zero extension.
bool TFPMirraHostControl::CmdNFText(const std::string& text) { return Send<kNFText>(0, text); }

bool TFPMirraHostControl::CmdNFClose(bool flag)
{
    // cutPaper_ gives 0x0001 and, as in the open, the inverted flag gives 0x0400. The replace-line
    // fields are appended before sending.
    return Send<kNFClose>(AddBoolMask(AddBoolMask(0, cutPaper_, 0x0001), !flag, 0x0400));
}

bool TFPMirraHostControl::CmdNFSetPref(bool first, bool second)
{
    // Only the second argument is inverted: first sets 0x0400, and second set to false sets
    // 0x0800. The command has no fields, so it goes out empty.
    return Send<kNFSetPref>(AddBoolMask(AddBoolMask(0, first, 0x0400), !second, 0x0800));
}

bool TFPMirraHostControl::CmdNFGetPref() { return Send<kNFGetPref>(0); }
bool TFPMirraHostControl::CmdNFGetInfo() { return Send<kNFGetInfo>(0); }

// A whole non-fiscal document in one command; the station takes the low
// bits, so the cut bit moves to 0x0004.
bool TFPMirraHostControl::CmdNFUnique(
    TStation station, const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
    const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
    const std::string& s9, const std::string& s10, const std::string& s11, const std::string& s12,
    const std::string& s13, const std::string& s14, const std::string& s15, const std::string& s16,
    const std::string& s17, const std::string& s18, const std::string& s19, const std::string& s20,
    const std::string& s21, const std::string& s22, const std::string& s23, const std::string& s24,
    const std::string& s25, const std::string& s26, const std::string& s27, const std::string& s28,
    const std::string& s29, const std::string& s30)
{
    const std::optional<uint16_t> stationBits = NFStationBits(station);
    if (!stationBits)
        return RejectArgument();
    // Here the header-and-trailer bit follows the member prtHdsTrs_ rather than an argument, and
    // it is still inverted. Slip with cutPaper_ and prtHdsTrs_ both true gives 0x0001 | 0x0004 =
    // 0x0005.
    const uint16_t extension = AddBoolMask(AddBoolMask(*stationBits, cutPaper_, 0x0004), !prtHdsTrs_, 0x0400);
    // The thirty texts fill the thirty print fields in order, and the replace-line fields follow
    // them.
    return Send<kNFUnique>(extension, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17,
                           s18, s19, s20, s21, s22, s23, s24, s25, s26, s27, s28, s29, s30);
}

} // namespace kelt
