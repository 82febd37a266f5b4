// The Mirra family's commands other than documents: setup and fiscal data,
// lines, date and time, logos, paper, check reader, scanner, reports, audits
// and the customer display.

#include <optional>

#include "control/audit_operation.h"
#include "control/logo_operation.h"
#include "control/mirra_commands.h"
#include "control/scan_operation.h"

namespace kelt {

using namespace mirra;

namespace {

// Only 0 to 3 and 6 have a letter. Values 4, 5 and anything else give nothing, and the caller
// rejects them.
std::optional<std::string> VATRespLetterOfPrinter(TVATResp resp)
{
    // The printer's own responsibility is one of five; the others are buyers'.
    switch (resp) {
    case 0: return "I";
    case 1: return "N";
    case 2: return "M";
    case 3: return "E";
    case 6: return "T";
    default: return std::nullopt;
    }
}

// Values 0 and 1 are sent as themselves, 2 is sent as 3, and any other value has no code.
std::optional<int16_t> SignSizeCode(TSignSize size)
{
    switch (size) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    default: return std::nullopt;
    }
}

// Header and trailer printing travels as bit 0x0400 of the extension word and shop lines as
// 0x0800. With both on and the X report flag set, the extension becomes 0x0C01.
uint16_t ReportExtension(uint16_t extension, bool headersAndTrailers, bool shopLines)
{
    extension = TFPCustomControl::AddBoolMask(extension, headersAndTrailers, 0x0400);
    return TFPCustomControl::AddBoolMask(extension, shopLines, 0x0800);
}

} // namespace

// ---- Setup, serialization and fiscal data --------------------------------------

bool TFPMirraHostControl::CmdTechTicket() { return Send<kTechTicket>(0); }
bool TFPMirraHostControl::CmdSerialize(const std::string& first, const std::string& second)
{
    // The first argument of Send is the extension word, here 0. The arguments after it become the
    // command's fields in order.
    return Send<kSerialize>(0, first, second);
}
// The flag travels as bit 0x0001 of the extension word, not as a field.
bool TFPMirraHostControl::CmdGetSerializeData(bool flag) { return Send<kGetSerializeData>(AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::CmdFiscalize() { return Send<kFiscalize>(0); }
bool TFPMirraHostControl::CmdBlock() { return Send<kBlock>(0); }
bool TFPMirraHostControl::CmdUnblock() { return Send<kUnblock>(0); }

bool TFPMirraHostControl::CmdSetFiscalizeData(const std::string& businessName, const std::string& cuit,
                                              int16_t pointOfSale)
{
    return Send<kSetFiscalizeData>(0, businessName, cuit, pointOfSale);
}

bool TFPMirraHostControl::CmdSetVATResp(TVATResp resp)
{
    // The command is started before the value is looked at; a refusal leaves
    // it unsent and the next command's start clears it.
    if (!InitCommand(kSetVATResp.code, 0))
        return false;
    const std::optional<std::string> letter = VATRespLetterOfPrinter(resp);
    if (!letter)
        return RejectArgument();
    // Only a letter that was found reaches the started command as its field, and the command is
    // then sent.
    return Append<kSetVATResp>(*letter) && SendCommand();
}

bool TFPMirraHostControl::CmdSetStandardVATRate(const std::string& rate) { return Send<kSetStandardVATRate>(0, rate); }
bool TFPMirraHostControl::CmdGetFiscalizeData(bool print) { return Send<kGetFiscalizeData>(AddBoolMask(0, print, 0x0001)); }
bool TFPMirraHostControl::CmdSetTckInvMaxAmount(const std::string& amount) { return Send<kSetTckInvMaxAmount>(0, amount); }

bool TFPMirraHostControl::CmdSetAddressData(const std::string& street, const std::string& number,
                                            const std::string& floor, const std::string& apartment,
                                            const std::string& city, const std::string& postalCode,
                                            int16_t province)
{
    return Send<kSetAddressData>(0, street, number, floor, apartment, city, postalCode, province);
}

bool TFPMirraHostControl::CmdMakeSignKeys(TSignAlg algorithm, TSignSize size)
{
    const std::optional<int16_t> sizeCode = SignSizeCode(size);
    // An algorithm above 1 or a size with no code refuses the call before any command is built.
    if (algorithm > 1 || !sizeCode)
        return RejectArgument();
    // The second field carries the mapped size code, not the caller's value.
    return Send<kMakeSignKeys>(0, static_cast<int16_t>(algorithm), *sizeCode);
}

// ---- Header, trailer and establishment lines --------------------------------------

bool TFPMirraHostControl::CmdSetHeaderLine(int16_t line, const std::string& text) { return Send<kSetHeaderLine>(0, line, text); }
bool TFPMirraHostControl::CmdGetHeaderLine(int16_t line) { return Send<kGetHeaderLine>(0, line); }
bool TFPMirraHostControl::CmdSetTrailerLine(int16_t line, const std::string& text) { return Send<kSetTrailerLine>(0, line, text); }
bool TFPMirraHostControl::CmdGetTrailerLine(int16_t line) { return Send<kGetTrailerLine>(0, line); }

// The establishment line's number travels in the extension word.
bool TFPMirraHostControl::CmdSetShopInfoLine(TShopInfoLine line, const std::string& text)
{
    return line > 9 ? RejectArgument() : Send<kSetShopInfoLine>(line, text);
}
bool TFPMirraHostControl::CmdGetShopInfoLine(TShopInfoLine line)
{
    return line > 9 ? RejectArgument() : Send<kGetShopInfoLine>(line);
}

// ---- Date and time -------------------------------------------------------------------

bool TFPMirraHostControl::CmdSetDateTime(const std::string& date, const std::string& time)
{
    // Date and time go out as the caller's strings, unchecked here.
    return Send<kSetDateTime>(0, date, time);
}
bool TFPMirraHostControl::CmdGetDateTime() { return Send<kGetDateTime>(0); }

// ---- Logos ------------------------------------------------------------------------------

bool TFPMirraHostControl::LoadLogo(const std::string& fileName, TLogoQlty quality)
{
    // The whole bitmap is loaded and converted before anything is sent. A preparation error is
    // stored as the last error, and no operation starts.
    auto operation = std::make_unique<TLogoOperation>();
    const TErrorType prepared = operation->Prepare(fileName, quality);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    // The block count is the raster length divided by PieceLength and rounded up: 4000 characters
    // give (4000 + 1535) / 1536 = 3 data commands.
    const int blocks = static_cast<int>((operation->Total() + TLogoOperation::PieceLength - 1) /
                                        TLogoOperation::PieceLength);
    // The operation starts under its name, together with the data command's code and that count.
    return StartReportingOperation("TLogoOperation", std::move(operation), kSendLogoData.code, blocks);
}

// Width and height travel in units of eight dots.
bool TFPMirraHostControl::CmdInitLogo(int16_t width, int16_t height, TLogoQlty quality)
{
    // The same quality limit as TLogoOperation::Prepare applies to this direct command.
    if (quality > 5)
        return RejectArgument();
    // Sizes are cut to whole eighths, so a width of 100 dots goes as 12. The quality follows as
    // the third field.
    return Send<kInitLogo>(0, static_cast<int16_t>(width / 8), static_cast<int16_t>(height / 8),
                           static_cast<int16_t>(quality));
}
bool TFPMirraHostControl::CmdSendLogoData(const std::string& data) { return Send<kSendLogoData>(0, data); }
bool TFPMirraHostControl::CmdEndLogoData() { return Send<kEndLogoData>(0); }
bool TFPMirraHostControl::CmdCancelLogoLoad()
{
    // Any running upload is ended by name before the cancel command goes out.
    CancelRunningOperation("TLogoOperation");
    return Send<kCancelLogoLoad>(0);
}
bool TFPMirraHostControl::CmdDelLogo() { return Send<kDelLogo>(0); }

// ---- Paper and cash drawer ------------------------------------------------------------------

bool TFPMirraHostControl::CmdPaperFwd(TStation station, int16_t lines)
{
    // Only these three stations are accepted. Any other is refused before a command is built.
    if (station != stRoll && station != stSlip && station != stValid)
        return RejectArgument();
    return Send<kPaperFwd>(station, lines);  // stRoll 0, stSlip 1, stValid 2
}
bool TFPMirraHostControl::CmdPaperCut() { return Send<kPaperCut>(0); }

// Loading and ejecting number only the two stations that take a sheet.
bool TFPMirraHostControl::CmdPaperLoad(TStation station)
{
    if (station != stSlip && station != stValid)
        return RejectArgument();
    // Here stSlip is numbered 0 and stValid 1, unlike the values used for paper feed.
    return Send<kPaperLoad>(station == stSlip ? 0 : 1);
}
bool TFPMirraHostControl::CmdPaperEject(TStation station, bool reverse)
{
    if (station != stSlip && station != stValid)
        return RejectArgument();
    // Reverse ejection adds bit 0x0100, so stValid with reverse gives 0x0101.
    return Send<kPaperEject>(AddBoolMask(station == stSlip ? 0 : 1, reverse, 0x0100));
}
bool TFPMirraHostControl::CmdPaperCancelLoadWait() { return Send<kPaperCancelLoadWait>(0); }
bool TFPMirraHostControl::CmdOpenCashDrawer(int16_t drawer)
{
    if (drawer != 1 && drawer != 2)
        return RejectArgument();
    // The caller numbers the drawers 1 and 2; the extension word numbers them 0 and 1.
    return Send<kOpenCashDrawer>(static_cast<uint16_t>(drawer - 1));
}

// ---- Check reader ---------------------------------------------------------------------------

bool TFPMirraHostControl::CmdLoadReadMICRCheck(int16_t font, bool first, bool second)
{
    // The font and both flags go as fields, not as extension bits.
    return Send<kLoadReadMICRCheck>(0, font, first, second);
}
bool TFPMirraHostControl::CmdEjectMICRCheck() { return Send<kEjectMICRCheck>(0); }
bool TFPMirraHostControl::CmdSetSlipMICR() { return Send<kSetSlipMICR>(0); }
bool TFPMirraHostControl::CmdGetMICRData() { return Send<kGetMICRData>(0); }
bool TFPMirraHostControl::CmdClearMICR() { return Send<kClearMICR>(0); }
// The flag travels as bit 0x0001 of the extension word.
bool TFPMirraHostControl::CmdMoveCheckToInitPos(bool flag) { return Send<kMoveCheckToInitPos>(AddBoolMask(0, flag, 0x0001)); }

// ---- Scanner ----------------------------------------------------------------------------------

bool TFPMirraHostControl::CmdSetScanArea(int16_t v1, int16_t v2, int16_t v3, int16_t v4)
{
    return Send<kSetScanArea>(0, v1, v2, v3, v4);
}
bool TFPMirraHostControl::CmdGetScanArea() { return Send<kGetScanArea>(0); }
bool TFPMirraHostControl::CmdSetCropArea(int16_t area, int16_t v2, int16_t v3, int16_t v4, int16_t v5)
{
    return Send<kSetCropArea>(0, area, v2, v3, v4, v5);
}
bool TFPMirraHostControl::CmdGetCropArea() { return Send<kGetCropArea>(0); }
bool TFPMirraHostControl::CmdDelCropArea(int16_t area) { return Send<kDelCropArea>(0, area); }
bool TFPMirraHostControl::CmdPreScan() { return Send<kPreScan>(0); }
bool TFPMirraHostControl::CmdStartScan(TScanFormat format, int16_t value)
{
    // Formats 0 to 2 are accepted. The format itself is the extension word, and the value is the
    // only field.
    return format > 2 ? RejectArgument() : Send<kStartScan>(format, value);
}
bool TFPMirraHostControl::CmdGetScanData() { return Send<kGetScanData>(0); }
bool TFPMirraHostControl::CmdEndScan() { return Send<kEndScan>(0); }
bool TFPMirraHostControl::CmdCancelScan()
{
    // Any running scan is ended by name before the cancel command goes out.
    CancelRunningOperation("TScanOperation");
    return Send<kCancelScan>(0);
}
bool TFPMirraHostControl::ScanImage(TScanFormat format, const std::string& fileName, int16_t value)
{
    auto operation = std::make_unique<TScanOperation>();
    // A preparation error is stored and nothing starts. Unlike the logo upload, the operation is
    // tied to the scan-data code with 0 as its count.
    const TErrorType prepared = operation->Prepare(format, fileName, value);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    return StartReportingOperation("TScanOperation", std::move(operation), kGetScanData.code, 0);
}

// ---- Reports and journal information ----------------------------------------------------------

bool TFPMirraHostControl::CmdZReport() { return Send<kZReport>(ReportExtension(0, prtHdsTrs_, prtShpLns_)); }
bool TFPMirraHostControl::CmdXReport(bool flag)
{
    // The X report's own flag is bit 0x0001. It is combined with the header and shop-line bits
    // taken from the control's current settings.
    return Send<kXReport>(ReportExtension(AddBoolMask(0, flag, 0x0001), prtHdsTrs_, prtShpLns_));
}
// Uses the same two setting bits as the reports, with no flag of its own.
bool TFPMirraHostControl::CmdJrnlInfo() { return Send<kJrnlInfo>(ReportExtension(0, prtHdsTrs_, prtShpLns_)); }
// Unlike most flags here, this one travels as bit 0x0100.
bool TFPMirraHostControl::CmdJrnlGenInfo(bool flag) { return Send<kJrnlGenInfo>(AddBoolMask(0, flag, 0x0100)); }
bool TFPMirraHostControl::CmdJrnlTaxInfo(bool flag) { return Send<kJrnlTaxInfo>(AddBoolMask(0, flag, 0x0100)); }
bool TFPMirraHostControl::CmdJrnlPercepInfo(bool first, bool second)
{
    // The first flag is 0x0001 and the second 0x0100, so both true give 0x0101.
    return Send<kJrnlPercepInfo>(AddBoolMask(AddBoolMask(0, first, 0x0001), second, 0x0100));
}
bool TFPMirraHostControl::CmdJrnlCrNtTaxInfo(bool flag) { return Send<kJrnlCrNtTaxInfo>(AddBoolMask(0, flag, 0x0100)); }
bool TFPMirraHostControl::CmdJrnlCrNtPercepInfo(bool first, bool second)
{
    return Send<kJrnlCrNtPercepInfo>(AddBoolMask(AddBoolMask(0, first, 0x0001), second, 0x0100));
}

// ---- Audits -------------------------------------------------------------------------------------

bool TFPMirraHostControl::CmdAuditDateResume(bool flag, const std::string& from, const std::string& to)
{
    // The flag is bit 0x0001, and the date range goes as two fields passed through as given.
    return Send<kAuditDateResume>(AddBoolMask(0, flag, 0x0001), from, to);
}
bool TFPMirraHostControl::CmdAuditZResume(bool flag, int16_t from, int16_t to)
{
    return Send<kAuditZResume>(AddBoolMask(0, flag, 0x0001), from, to);
}
bool TFPMirraHostControl::CmdAuditDateAcntResume(bool flag, const std::string& from, const std::string& to)
{
    return Send<kAuditDateAcntResume>(AddBoolMask(0, flag, 0x0001), from, to);
}
bool TFPMirraHostControl::CmdAuditZAcntResume(bool flag, int16_t from, int16_t to)
{
    return Send<kAuditZAcntResume>(AddBoolMask(0, flag, 0x0001), from, to);
}

bool TFPMirraHostControl::StartDetailDateAudit(uint16_t code, bool flag, const std::string& from, const std::string& to)
{
    // Shared by the plain and Acnt variants. The caller's code picks the command set, while the
    // flag and range follow the kAuditDates layout.
    return SendAs<kAuditDates>(code, AddBoolMask(0, flag, 0x0001), from, to);
}
bool TFPMirraHostControl::StartDetailZAudit(uint16_t code, bool flag, int16_t from, int16_t to)
{
    return SendAs<kAuditZs>(code, AddBoolMask(0, flag, 0x0001), from, to);
}
// Continue and end each send only the code, with extension 0 and no fields.
bool TFPMirraHostControl::ContDetailAudit(uint16_t code) { return SendEmptyCommand(code, 0); }
bool TFPMirraHostControl::EndDetailAudit(uint16_t code) { return SendEmptyCommand(code, 0); }
bool TFPMirraHostControl::CancelDetailAudit(uint16_t code)
{
    // Any running audit is ended by name before the cancel command is sent.
    CancelRunningOperation("TAuditOperation");
    return SendEmptyCommand(code, 0);
}

bool TFPMirraHostControl::CmdStartDetailDateAudit(bool flag, const std::string& from, const std::string& to)
{
    return StartDetailDateAudit(kStartDetailDateAudit, flag, from, to);
}
bool TFPMirraHostControl::CmdStartDetailZAudit(bool flag, int16_t from, int16_t to)
{
    return StartDetailZAudit(kStartDetailZAudit, flag, from, to);
}
bool TFPMirraHostControl::CmdContDetailAudit() { return ContDetailAudit(kContDetailAudit); }
bool TFPMirraHostControl::CmdEndDetailAudit() { return EndDetailAudit(kEndDetailAudit); }
bool TFPMirraHostControl::CmdCancelDetailAudit() { return CancelDetailAudit(kCancelDetailAudit); }
bool TFPMirraHostControl::CmdStartDetailDateAcntAudit(bool flag, const std::string& from, const std::string& to)
{
    // Each Acnt command uses its plain counterpart's code plus kAcntSetOffset.
    return StartDetailDateAudit(kStartDetailDateAudit + kAcntSetOffset, flag, from, to);
}
bool TFPMirraHostControl::CmdStartDetailZAcntAudit(bool flag, int16_t from, int16_t to)
{
    return StartDetailZAudit(kStartDetailZAudit + kAcntSetOffset, flag, from, to);
}
bool TFPMirraHostControl::CmdContDetailAcntAudit() { return ContDetailAudit(kContDetailAudit + kAcntSetOffset); }
bool TFPMirraHostControl::CmdEndDetailAcntAudit() { return EndDetailAudit(kEndDetailAudit + kAcntSetOffset); }
bool TFPMirraHostControl::CmdCancelDetailAcntAudit() { return CancelDetailAudit(kCancelDetailAudit + kAcntSetOffset); }
bool TFPMirraHostControl::CmdAcntInfo() { return Send<kAcntInfo>(0); }

// The four detailed audits differ only in the command set and the range.
bool TFPMirraHostControl::DetailDateAudit(TAuditFormat format, const std::string& fileName, bool flag,
                                          const std::string& from, const std::string& to)
{
    auto operation = std::make_unique<TAuditOperation>();
    // false selects the plain command set. A preparation failure is stored as the last error, and
    // no operation starts.
    const TErrorType prepared = operation->PrepareDateAudit(false, format, from, to, flag, fileName);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    // The operation is tied to the plain continue command's code, with 0 as its count.
    return StartReportingOperation("TAuditOperation", std::move(operation), kContDetailAudit, 0);
}
bool TFPMirraHostControl::DetailZAudit(TAuditFormat format, const std::string& fileName, bool flag, int16_t from,
                                       int16_t to)
{
    auto operation = std::make_unique<TAuditOperation>();
    const TErrorType prepared = operation->PrepareZAudit(false, format, from, to, flag, fileName);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    return StartReportingOperation("TAuditOperation", std::move(operation), kContDetailAudit, 0);
}
bool TFPMirraHostControl::DetailDateAcntAudit(TAuditFormat format, const std::string& fileName, bool flag,
                                              const std::string& from, const std::string& to)
{
    auto operation = std::make_unique<TAuditOperation>();
    // true selects the Acnt set, so the operation is tied to the offset continue code.
    const TErrorType prepared = operation->PrepareDateAudit(true, format, from, to, flag, fileName);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    return StartReportingOperation("TAuditOperation", std::move(operation), kContDetailAudit + kAcntSetOffset, 0);
}
bool TFPMirraHostControl::DetailZAcntAudit(TAuditFormat format, const std::string& fileName, bool flag,
                                           int16_t from, int16_t to)
{
    auto operation = std::make_unique<TAuditOperation>();
    const TErrorType prepared = operation->PrepareZAudit(true, format, from, to, flag, fileName);
    if (prepared != EFP_Success) {
        SetLastError(prepared);
        return false;
    }
    return StartReportingOperation("TAuditOperation", std::move(operation), kContDetailAudit + kAcntSetOffset, 0);
}

// ---- Customer display -------------------------------------------------------------------------------

bool TFPMirraHostControl::CmdDspShowLine(const std::string& text) { return Send<kDspShowLine>(0, text); }
// The flag travels as bit 0x0001 of the extension word.
bool TFPMirraHostControl::CmdDspDelLine(bool flag) { return Send<kDspDelLine>(AddBoolMask(0, flag, 0x0001)); }
bool TFPMirraHostControl::CmdDspCursor(TDspCursorCmd command, int16_t first, int16_t second)
{
    // Cursor commands 0 to 10 are accepted. The command is the extension word, and the two numbers
    // are its fields.
    return command > 10 ? RejectArgument() : Send<kDspCursor>(command, first, second);
}
bool TFPMirraHostControl::CmdDspSetPref(TDspSetPrefMode mode, int16_t value)
{
    // Modes 0 to 2 are accepted. The mode is the extension word, and the value is the field.
    return mode > 2 ? RejectArgument() : Send<kDspSetPref>(mode, value);
}
bool TFPMirraHostControl::CmdDspDiagInfo(bool first, bool second)
{
    // The first flag is 0x0001 and the second 0x0002, so both true give 0x0003.
    return Send<kDspDiagInfo>(AddBoolMask(AddBoolMask(0, first, 0x0001), second, 0x0002));
}

} // namespace kelt
