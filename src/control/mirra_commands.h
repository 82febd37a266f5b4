#pragma once
// The Mirra family's commands as data: the code and the fields that follow the
// extension word. The extension word is composed by each method, since it
// mixes arguments, the control's flags and station numbers.
//
// Field letters: P print text, D data text, I decimal integer, 4 decimal
// integer of four digits, B binary number, L boolean, X word literal x'hhhh'.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "control/mirra_host_control.h"

namespace kelt {

struct TMirraCommandDef {
    uint16_t code;
    std::string_view fields;
    bool replaceLines = false;  // ends with the six replace-line fields
};

namespace mirra {

// Setup, serialization and fiscal data
inline constexpr TMirraCommandDef kTechTicket{0x0210, ""};
inline constexpr TMirraCommandDef kSerialize{0x0420, "DD"};
inline constexpr TMirraCommandDef kGetSerializeData{0x0402, ""};
inline constexpr TMirraCommandDef kFiscalize{0x0403, ""};
inline constexpr TMirraCommandDef kBlock{0x0404, ""};
inline constexpr TMirraCommandDef kUnblock{0x0405, ""};
inline constexpr TMirraCommandDef kSetFiscalizeData{0x0503, "PD4"};
inline constexpr TMirraCommandDef kSetVATResp{0x0504, "D"};
inline constexpr TMirraCommandDef kSetStandardVATRate{0x0505, "D"};
inline constexpr TMirraCommandDef kGetFiscalizeData{0x0507, ""};
inline constexpr TMirraCommandDef kSetTckInvMaxAmount{0x0540, "D"};
inline constexpr TMirraCommandDef kSetAddressData{0x0541, "PDPPPPI"};
inline constexpr TMirraCommandDef kMakeSignKeys{0x0521, "II"};

// Header, trailer and establishment lines
inline constexpr TMirraCommandDef kSetHeaderLine{0x0508, "IP"};
inline constexpr TMirraCommandDef kGetHeaderLine{0x0509, "I"};
inline constexpr TMirraCommandDef kSetTrailerLine{0x050A, "IP"};
inline constexpr TMirraCommandDef kGetTrailerLine{0x050B, "I"};
inline constexpr TMirraCommandDef kSetShopInfoLine{0x050E, "P"};
inline constexpr TMirraCommandDef kGetShopInfoLine{0x050F, ""};

// Date and time
inline constexpr TMirraCommandDef kSetDateTime{0x0501, "DD"};
inline constexpr TMirraCommandDef kGetDateTime{0x0502, ""};

// Logos
inline constexpr TMirraCommandDef kInitLogo{0x0530, "XXI"};
inline constexpr TMirraCommandDef kSendLogoData{0x0531, "D"};
inline constexpr TMirraCommandDef kEndLogoData{0x0532, ""};
inline constexpr TMirraCommandDef kCancelLogoLoad{0x0533, ""};
inline constexpr TMirraCommandDef kDelLogo{0x0534, ""};

// Paper and cash drawer
inline constexpr TMirraCommandDef kPaperFwd{0x0701, "I"};
inline constexpr TMirraCommandDef kPaperCut{0x0702, ""};
inline constexpr TMirraCommandDef kPaperLoad{0x0703, ""};
inline constexpr TMirraCommandDef kPaperEject{0x0704, ""};
inline constexpr TMirraCommandDef kPaperCancelLoadWait{0x0705, ""};
inline constexpr TMirraCommandDef kOpenCashDrawer{0x0707, ""};

// Check reader
inline constexpr TMirraCommandDef kLoadReadMICRCheck{0x0721, "ILL"};
inline constexpr TMirraCommandDef kEjectMICRCheck{0x0722, ""};
inline constexpr TMirraCommandDef kSetSlipMICR{0x0723, ""};
inline constexpr TMirraCommandDef kGetMICRData{0x0724, ""};
inline constexpr TMirraCommandDef kClearMICR{0x0725, ""};
inline constexpr TMirraCommandDef kMoveCheckToInitPos{0x0727, ""};

// Scanner
inline constexpr TMirraCommandDef kSetScanArea{0x0741, "BBBB"};
inline constexpr TMirraCommandDef kGetScanArea{0x0742, ""};
inline constexpr TMirraCommandDef kSetCropArea{0x0743, "BBBBB"};
inline constexpr TMirraCommandDef kGetCropArea{0x0744, ""};
inline constexpr TMirraCommandDef kDelCropArea{0x0745, "B"};
inline constexpr TMirraCommandDef kPreScan{0x0746, ""};
inline constexpr TMirraCommandDef kStartScan{0x0747, "B"};
inline constexpr TMirraCommandDef kGetScanData{0x0748, ""};
inline constexpr TMirraCommandDef kEndScan{0x0749, ""};
inline constexpr TMirraCommandDef kCancelScan{0x074A, ""};

// Reports and journal information
inline constexpr TMirraCommandDef kZReport{0x0801, ""};
inline constexpr TMirraCommandDef kXReport{0x0802, ""};
inline constexpr TMirraCommandDef kJrnlInfo{0x0803, ""};
inline constexpr TMirraCommandDef kJrnlGenInfo{0x080A, ""};
inline constexpr TMirraCommandDef kJrnlTaxInfo{0x080B, ""};
inline constexpr TMirraCommandDef kJrnlPercepInfo{0x080C, ""};
inline constexpr TMirraCommandDef kJrnlCrNtTaxInfo{0x080D, ""};
inline constexpr TMirraCommandDef kJrnlCrNtPercepInfo{0x080E, ""};

// Audits: a resume, and the detailed sequence, of each set
inline constexpr TMirraCommandDef kAuditDateResume{0x0810, "DD"};
inline constexpr TMirraCommandDef kAuditZResume{0x0811, "II"};
inline constexpr TMirraCommandDef kAuditDateAcntResume{0x0820, "DD"};
inline constexpr TMirraCommandDef kAuditZAcntResume{0x0821, "II"};
inline constexpr TMirraCommandDef kAuditDates{0, "DD"};   // code given by the set
inline constexpr TMirraCommandDef kAuditZs{0, "II"};      // code given by the set
inline constexpr uint16_t kStartDetailDateAudit = 0x0812;
inline constexpr uint16_t kStartDetailZAudit = 0x0813;
inline constexpr uint16_t kContDetailAudit = 0x0814;
inline constexpr uint16_t kEndDetailAudit = 0x0815;
inline constexpr uint16_t kCancelDetailAudit = 0x0816;
inline constexpr uint16_t kAcntSetOffset = 0x0010;  // the counter set: 0x0822 .. 0x0826
inline constexpr TMirraCommandDef kAcntInfo{0x0830, ""};

// Customer display
inline constexpr TMirraCommandDef kDspShowLine{0xDD02, "P"};
inline constexpr TMirraCommandDef kDspDelLine{0xDD03, ""};
inline constexpr TMirraCommandDef kDspCursor{0xDD10, "II"};
inline constexpr TMirraCommandDef kDspSetPref{0xDD20, "I"};
inline constexpr TMirraCommandDef kDspDiagInfo{0xDD40, ""};

// Ticket
inline constexpr TMirraCommandDef kTckOpen{0x0A01, ""};
inline constexpr TMirraCommandDef kTckItem{0x0A02, "PPPPPDDDDD"};
inline constexpr TMirraCommandDef kTckSubtotal{0x0A03, ""};
inline constexpr TMirraCommandDef kTckDiscount{0x0A04, "PD"};
inline constexpr TMirraCommandDef kTckPayment{0x0A05, "PPD"};
inline constexpr TMirraCommandDef kTckClose{0x0A06, "", true};
inline constexpr TMirraCommandDef kTckCancel{0x0A07, ""};
inline constexpr TMirraCommandDef kTckSetPref{0x0A08, "P"};
inline constexpr TMirraCommandDef kTckGetPref{0x0A09, ""};
inline constexpr TMirraCommandDef kTckGetInfo{0x0A0A, ""};
inline constexpr TMirraCommandDef kTckGetVATInfo{0x0A0B, ""};
inline constexpr TMirraCommandDef kTckGetPayInfo{0x0A0C, ""};
inline constexpr TMirraCommandDef kTckGetSalesInfo{0x0A0D, ""};
inline constexpr TMirraCommandDef kTckGetIntTaxesInfo{0x0A0E, ""};
inline constexpr TMirraCommandDef kTckUnique{0x0A30, "PPPPPDDDDDPD", true};

// Invoice-like documents: the ticket-invoice (0x0Bnn) and credit note (0x0Dnn)
// share the low byte of every code and the fields; the family gives the high byte.
inline constexpr uint16_t kTckInvFamily = 0x0B00;
inline constexpr uint16_t kCrNtFamily = 0x0D00;
inline constexpr uint16_t kInvSetPrefCode = 0x0B08;  // the only one with an auto-pay description
inline constexpr TMirraCommandDef kInvItem{0, "PPPPPDDDDD"};
inline constexpr TMirraCommandDef kInvDiscount{0, "PD"};
inline constexpr TMirraCommandDef kInvPayment{0, "PPD"};
inline constexpr TMirraCommandDef kInvClose{0, "", true};
inline constexpr TMirraCommandDef kInvPercep{0, "PDD"};
inline constexpr TMirraCommandDef kInvAutoPay{0, "P"};
inline constexpr uint16_t kCrNtClose = 0x0D06;
inline constexpr TMirraCommandDef kCrNtCloseValue{0, "I"};  // after the replace lines

// Non-fiscal document
inline constexpr TMirraCommandDef kNFOpen{0x0E01, ""};
inline constexpr TMirraCommandDef kNFText{0x0E02, "P"};
inline constexpr TMirraCommandDef kNFClose{0x0E06, "", true};
inline constexpr TMirraCommandDef kNFSetPref{0x0E08, ""};
inline constexpr TMirraCommandDef kNFGetPref{0x0E09, ""};
inline constexpr TMirraCommandDef kNFGetInfo{0x0E0A, ""};
inline constexpr TMirraCommandDef kNFUnique{0x0E30, "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", true};

// Homologated non-fiscal documents
inline constexpr TMirraCommandDef kNFHCreditCard{0x0F01, "PPPPPPPPPPPPPPPPPPPPPPPP", true};
inline constexpr TMirraCommandDef kNFHPharmacy{0x0F02, "PPPPPPPPPPPPPPPPPPP", true};
inline constexpr TMirraCommandDef kNFHParking{0x0F03, "PPPPPP", true};
inline constexpr TMirraCommandDef kNFHDelivery{0x0F04, "PPPPPPP", true};
inline constexpr TMirraCommandDef kNFHServicePayment{0x0F05, "PPPDPPPPPPPPP"};  // no replace lines
inline constexpr TMirraCommandDef kNFHMoneyInOut{0x0F06, "DPPPPPP", true};
inline constexpr TMirraCommandDef kNFHChangeCoupon{0x0F07, "PPPP", true};
inline constexpr TMirraCommandDef kNFHCurAcntCoupon{0x0F08, "PPP", true};
inline constexpr uint16_t kNFHPayNote = 0x0F09;
// The promissory note interleaves its arguments with the stored optional
// lines: O is the next optional line (always data), P and D the next argument.
inline constexpr std::string_view kNFHPayNoteLayout = "OPOOODOOPPPPPOOOOOOOOOPPOOOOOOOOOO";
inline constexpr TMirraCommandDef kNFHReceiptXFirst{0x0F0A, "PPPPP"};
inline constexpr TMirraCommandDef kNFHReceiptXRest{0, "PPPPPPPPDPPP", true};
inline constexpr TMirraCommandDef kNFHCreditOperWarn{0x0F0B, "PPPPPDDDPPPPPPPPP", true};

// Buyer data shared by the invoice-like documents and the receipt "X"
inline constexpr TMirraCommandDef kBuyerNames{0, "PPPPP"};
inline constexpr TMirraCommandDef kBuyerLines{0, "PPP"};

} // namespace mirra

namespace mirra {

// Whether a field letter takes an argument of type T: texts for P and D,
// 16-bit numbers for I, 4, B and X, a flag for L.
template <class T>
constexpr bool FieldTakes(char letter)
{
    if constexpr (std::is_same_v<T, bool>)
        return letter == 'L';
    else if constexpr (std::is_same_v<T, int16_t>)
        return letter == 'I' || letter == '4' || letter == 'B' || letter == 'X';
    else if constexpr (std::is_convertible_v<const T&, std::string>)
        return letter == 'P' || letter == 'D';
    else
        return false;
}

} // namespace mirra

// Appends one field per argument in the definition's order. A letter of the
// table that does not fit its argument's type does not compile.
template <const TMirraCommandDef& Def, class... Args>
bool TFPMirraHostControl::Append(const Args&... args)
{
    static_assert(Def.fields.size() == sizeof...(Args), "one argument per field");
    return AppendFields<Def>(std::index_sequence_for<Args...>{}, args...);
}

template <const TMirraCommandDef& Def, size_t... Index, class... Args>
bool TFPMirraHostControl::AppendFields(std::index_sequence<Index...>, const Args&... args)
{
    static_assert((mirra::FieldTakes<Args>(Def.fields[Index]) && ...),
                  "a field letter of the command table does not fit its argument's type");
    return (AddArgField(Def.fields[Index], args) && ...);
}

// Starts the command, appends its fields, the replace-line fields when the
// command carries them, and sends.
template <const TMirraCommandDef& Def, class... Args>
bool TFPMirraHostControl::SendAs(uint16_t code, uint16_t extension, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        if (!Def.replaceLines)
            return SendEmptyCommand(code, extension);
    }
    return InitCommand(code, extension) && Append<Def>(args...) &&
           (!Def.replaceLines || AddReplaceLnsFlds()) && SendCommand();
}

template <const TMirraCommandDef& Def, class... Args>
bool TFPMirraHostControl::Send(uint16_t extension, const Args&... args)
{
    return SendAs<Def>(Def.code, extension, args...);
}

} // namespace kelt
