/*
 * TFPMirraHostControl adds the Mirra command set to TFPCustomControl, and several calls leave
 * state that a later command reads. The cut, header-trailer and establishment-line settings shape
 * the extension of each homologated document built after they are set. SetNextReplaceLns stores
 * three replace lines, and AddReplaceLnsFlds writes them into the next document that asks for
 * them. SetPayNotePref and SetNextPayNoteOptionalLines prepare the next CmdNFHPayNote. Multi-step
 * operations started by name can be matched by class name while they run, and WindowProc counts
 * the matching answers of a reporting operation toward OnOperationProgress.
 */
#pragma once
// The host control of the Mirra printer family: one method per printer
// command, the family's message tables and its reading of the fiscal status.
//
// Every text argument is single-byte: those printed (descriptions, names,
// header and trailer lines) are host text in Windows-1252, the rest (amounts,
// quantities, CUIT, dates) plain ASCII data. A program that holds UTF-8 passes
// Utf8ToPrinterText of it (control/printer_text.h), which also says what
// becomes of a character the printer cannot print.

#include <array>
#include <utility>
#include <cstdint>
#include <memory>
#include <string>

#include "control/custom_control.h"
#include "control/mirra_types.h"

namespace kelt {

// Defined in mirra_commands.h; Send, SendAs, Append and AppendFields take a reference to one as a
// template argument, so each command's field list is fixed when the code is compiled.
struct TMirraCommandDef;

// Command methods return false both when an argument is rejected and when adding a field or
// sending fails, so callers tell these apart through LastError.
class TFPMirraHostControl : public TFPCustomControl {
public:
    // Switches the base control to protocol_Extended and installs the Mirra return-code and
    // command-name tables; storePath is handed to TFPCustomControl, and TUserStore::DefaultPath()
    // is used when no path is given.
    explicit TFPMirraHostControl(std::string storePath = TUserStore::DefaultPath());
    ~TFPMirraHostControl() override;

    const char* ClassName() const override { return "TFPMirraHostControl"; }

    // ---- Published --------------------------------------------------------
    bool CutPaper() const { return cutPaper_; }
    // All three settings start true and are read each time a homologated document's extension is
    // built, so a change applies from the next document on.
    void SetCutPaper(bool value) { cutPaper_ = value; }
    // Merged at mask 0x0400 of the homologated documents' extension; the cut goes to 0x0001, or
    // 0x0004 on the service-payment ticket.
    bool PrtHdsTrs() const { return prtHdsTrs_; }
    void SetPrtHdsTrs(bool value) { prtHdsTrs_ = value; }
    // Merged at mask 0x0800 of the homologated documents' extension.
    bool PrtShpLns() const { return prtShpLns_; }
    void SetPrtShpLns(bool value) { prtShpLns_ = value; }

    // Decodes the low four bits of FiscalStatus; e.g. 0x0027 gives 7, dctNFH, while 5 and 10
    // through 15 give dctReserved.
    TDocument GetDocument() const override;
    // Decodes bits 4 to 6 of FiscalStatus; e.g. 0x0040 gives 4, fsAuditInProg, and 5 to 7 give
    // fsReserved.
    TFiscalSubStates GetFiscalSubStates() const override;

    // ---- Setup, serialization and fiscal data -------------------------------
    bool CmdTechTicket();
    bool CmdSerialize(const std::string& first, const std::string& second);
    bool CmdGetSerializeData(bool flag);
    bool CmdFiscalize();
    bool CmdBlock();
    bool CmdUnblock();
    bool CmdSetFiscalizeData(const std::string& businessName, const std::string& cuit, int16_t pointOfSale);
    bool CmdSetVATResp(TVATResp resp);
    bool CmdSetStandardVATRate(const std::string& rate);
    bool CmdGetFiscalizeData(bool print);
    bool CmdSetTckInvMaxAmount(const std::string& amount);
    bool CmdSetAddressData(const std::string& street, const std::string& number, const std::string& floor,
                           const std::string& apartment, const std::string& city, const std::string& postalCode,
                           int16_t province);
    bool CmdMakeSignKeys(TSignAlg algorithm, TSignSize size);

    // ---- Header, trailer and establishment lines -----------------------------
    bool CmdSetHeaderLine(int16_t line, const std::string& text);
    bool CmdGetHeaderLine(int16_t line);
    bool CmdSetTrailerLine(int16_t line, const std::string& text);
    bool CmdGetTrailerLine(int16_t line);
    bool CmdSetShopInfoLine(TShopInfoLine line, const std::string& text);
    bool CmdGetShopInfoLine(TShopInfoLine line);

    // ---- Date and time -------------------------------------------------------
    bool CmdSetDateTime(const std::string& date, const std::string& time);
    bool CmdGetDateTime();

    // ---- Logos -----------------------------------------------------------------
    bool LoadLogo(const std::string& fileName, TLogoQlty quality);
    bool CmdInitLogo(int16_t width, int16_t height, TLogoQlty quality);
    bool CmdSendLogoData(const std::string& data);
    bool CmdEndLogoData();
    bool CmdCancelLogoLoad();
    bool CmdDelLogo();

    // ---- Paper and cash drawer ---------------------------------------------------
    bool CmdPaperFwd(TStation station, int16_t lines);
    bool CmdPaperCut();
    bool CmdPaperLoad(TStation station);
    bool CmdPaperEject(TStation station, bool reverse);
    bool CmdPaperCancelLoadWait();
    bool CmdOpenCashDrawer(int16_t drawer);

    // ---- Check reader ------------------------------------------------------------
    bool CmdLoadReadMICRCheck(int16_t font, bool first, bool second);
    bool CmdEjectMICRCheck();
    bool CmdSetSlipMICR();
    bool CmdGetMICRData();
    bool CmdClearMICR();
    bool CmdMoveCheckToInitPos(bool flag);

    // ---- Scanner -------------------------------------------------------------------
    bool CmdSetScanArea(int16_t v1, int16_t v2, int16_t v3, int16_t v4);
    bool CmdGetScanArea();
    bool CmdSetCropArea(int16_t area, int16_t v2, int16_t v3, int16_t v4, int16_t v5);
    bool CmdGetCropArea();
    bool CmdDelCropArea(int16_t area);
    bool CmdPreScan();
    bool CmdStartScan(TScanFormat format, int16_t value);
    bool CmdGetScanData();
    bool CmdEndScan();
    bool CmdCancelScan();
    bool ScanImage(TScanFormat format, const std::string& fileName, int16_t value);

    // ---- Reports and journal information ------------------------------------------
    bool CmdZReport();
    bool CmdXReport(bool flag);
    bool CmdJrnlInfo();
    bool CmdJrnlGenInfo(bool flag);
    bool CmdJrnlTaxInfo(bool flag);
    bool CmdJrnlPercepInfo(bool first, bool second);
    bool CmdJrnlCrNtTaxInfo(bool flag);
    bool CmdJrnlCrNtPercepInfo(bool first, bool second);

    // ---- Audits ----------------------------------------------------------------------
    bool CmdAuditDateResume(bool flag, const std::string& from, const std::string& to);
    bool CmdAuditZResume(bool flag, int16_t from, int16_t to);
    bool CmdStartDetailDateAudit(bool flag, const std::string& from, const std::string& to);
    bool CmdStartDetailZAudit(bool flag, int16_t from, int16_t to);
    bool CmdContDetailAudit();
    bool CmdEndDetailAudit();
    bool CmdCancelDetailAudit();
    bool CmdAuditDateAcntResume(bool flag, const std::string& from, const std::string& to);
    bool CmdAuditZAcntResume(bool flag, int16_t from, int16_t to);
    bool CmdStartDetailDateAcntAudit(bool flag, const std::string& from, const std::string& to);
    bool CmdStartDetailZAcntAudit(bool flag, int16_t from, int16_t to);
    bool CmdContDetailAcntAudit();
    bool CmdEndDetailAcntAudit();
    bool CmdCancelDetailAcntAudit();
    bool CmdAcntInfo();
    bool DetailDateAudit(TAuditFormat format, const std::string& fileName, bool flag, const std::string& from,
                         const std::string& to);
    bool DetailZAudit(TAuditFormat format, const std::string& fileName, bool flag, int16_t from, int16_t to);
    bool DetailDateAcntAudit(TAuditFormat format, const std::string& fileName, bool flag, const std::string& from,
                             const std::string& to);
    bool DetailZAcntAudit(TAuditFormat format, const std::string& fileName, bool flag, int16_t from, int16_t to);

    // ---- Customer display --------------------------------------------------------------
    bool CmdDspShowLine(const std::string& text);
    bool CmdDspDelLine(bool flag);
    bool CmdDspCursor(TDspCursorCmd command, int16_t first, int16_t second);
    bool CmdDspSetPref(TDspSetPrefMode mode, int16_t value);
    bool CmdDspDiagInfo(bool first, bool second);

    // ---- Ticket ----------------------------------------------------------------------------
    bool CmdTckOpen(bool first, bool second);
    bool CmdTckItem(TItemType type, bool flag, const std::string& extra1, const std::string& extra2,
                    const std::string& extra3, const std::string& extra4, const std::string& description,
                    const std::string& quantity, const std::string& unitPrice, const std::string& third,
                    const std::string& fourth, const std::string& fifth);
    bool CmdTckSubtotal(bool flag);
    bool CmdTckDiscount(TDiscType type, const std::string& description, const std::string& amount);
    bool CmdTckPayment(bool flag, const std::string& extraDescription, const std::string& description,
                       const std::string& amount);
    bool CmdTckClose(bool first, bool second);
    bool CmdTckCancel();
    bool CmdTckSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8, bool p9, bool p10,
                       bool p11, bool p12, bool p13, bool p14, const std::string& autoPayDescription);
    bool CmdTckGetPref();
    bool CmdTckGetInfo();
    bool CmdTckGetVATInfo(bool flag);
    bool CmdTckGetPayInfo();
    bool CmdTckGetSalesInfo(bool flag);
    bool CmdTckGetIntTaxesInfo(bool flag);
    bool CmdTckUnique(bool flag, const std::string& s1, const std::string& s2, const std::string& s3,
                      const std::string& s4, const std::string& s5, const std::string& s6, const std::string& s7,
                      const std::string& s8, const std::string& s9, const std::string& s10, const std::string& s11,
                      const std::string& s12);

    // ---- Ticket-invoice (and debit note) -------------------------------------------------------
    bool CmdTckInvOpen(bool b1, bool b2, bool b3, bool b4, bool b5, const std::string& name1,
                       const std::string& name2, const std::string& address1, const std::string& address2,
                       const std::string& address3, TDocType docType, const std::string& docNumber,
                       TVATResp vatResp, const std::string& line1, const std::string& line2,
                       const std::string& line3);
    bool CmdTckInvItem(TItemType type, bool first, bool second, const std::string& extra1,
                       const std::string& extra2, const std::string& extra3, const std::string& extra4,
                       const std::string& description, const std::string& quantity, const std::string& unitPrice,
                       const std::string& third, const std::string& fourth, const std::string& fifth);
    bool CmdTckInvSubtotal(bool flag, TSubtotalCmdAnswer answer);
    bool CmdTckInvDiscount(TDiscType type, const std::string& description, const std::string& amount);
    bool CmdTckInvPayment(bool flag, const std::string& extraDescription, const std::string& description,
                          const std::string& amount);
    bool CmdTckInvClose(bool first, bool second);
    bool CmdTckInvCancel();
    bool CmdTckInvSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8, bool p9,
                          bool p10, bool p11, const std::string& autoPayDescription);
    bool CmdTckInvGetPref();
    bool CmdTckInvGetInfo();
    bool CmdTckInvGetVATInfo(bool flag);
    bool CmdTckInvGetPayInfo();
    bool CmdTckInvGetSalesInfo(bool flag);
    bool CmdTckInvGetIntTaxesInfo(bool flag);
    bool CmdTckInvGetPercepInfo(bool flag);
    bool CmdTckInvPercep(bool flag, TPercepType type, const std::string& description, const std::string& second,
                         const std::string& third);

    // ---- Credit note -------------------------------------------------------------------------------
    bool CmdCrNtOpen(bool flag, const std::string& name1, const std::string& name2, const std::string& address1,
                     const std::string& address2, const std::string& address3, TDocType docType,
                     const std::string& docNumber, TVATResp vatResp, const std::string& line1,
                     const std::string& line2, const std::string& line3);
    bool CmdCrNtItem(TItemType type, bool first, bool second, const std::string& extra1, const std::string& extra2,
                     const std::string& extra3, const std::string& extra4, const std::string& description,
                     const std::string& quantity, const std::string& unitPrice, const std::string& third,
                     const std::string& fourth, const std::string& fifth);
    bool CmdCrNtSubtotal(bool flag, TSubtotalCmdAnswer answer);
    bool CmdCrNtDiscount(TDiscType type, const std::string& description, const std::string& amount);
    bool CmdCrNtPayment(bool flag, const std::string& extraDescription, const std::string& description,
                        const std::string& amount);
    bool CmdCrNtClose(bool flag, int16_t value);
    bool CmdCrNtCancel();
    bool CmdCrNtSetPref(bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8, bool p9);
    bool CmdCrNtGetPref();
    bool CmdCrNtGetInfo();
    bool CmdCrNtGetVATInfo(bool flag);
    bool CmdCrNtGetPayInfo();
    bool CmdCrNtGetSalesInfo(bool flag);
    bool CmdCrNtGetIntTaxesInfo(bool flag);
    bool CmdCrNtGetPercepInfo(bool flag);
    bool CmdCrNtPercep(bool flag, TPercepType type, const std::string& description, const std::string& second,
                       const std::string& third);

    // ---- Non-fiscal document ---------------------------------------------------------------------------
    bool CmdNFOpen(TStation station, bool flag);
    bool CmdNFText(const std::string& text);
    bool CmdNFClose(bool flag);
    bool CmdNFSetPref(bool first, bool second);
    bool CmdNFGetPref();
    bool CmdNFGetInfo();
    bool CmdNFUnique(TStation station, const std::string& s1, const std::string& s2, const std::string& s3,
                     const std::string& s4, const std::string& s5, const std::string& s6, const std::string& s7,
                     const std::string& s8, const std::string& s9, const std::string& s10, const std::string& s11,
                     const std::string& s12, const std::string& s13, const std::string& s14,
                     const std::string& s15, const std::string& s16, const std::string& s17,
                     const std::string& s18, const std::string& s19, const std::string& s20,
                     const std::string& s21, const std::string& s22, const std::string& s23,
                     const std::string& s24, const std::string& s25, const std::string& s26,
                     const std::string& s27, const std::string& s28, const std::string& s29,
                     const std::string& s30);

    // ---- Replace lines -------------------------------------------------------------------------------
    void SetNextReplaceLns(int16_t line1, const std::string& text1, int16_t line2, const std::string& text2,
                           int16_t line3, const std::string& text3);
    // Always adds exactly two fields, so the command length stays fixed: a line number and its
    // print text when replace lines are pending and the line is not 0, otherwise two empty data
    // fields.
    bool AddReplaceLn(int16_t line, const std::string& text);
    // Writes the three slots in order and stops at the first failure; the pending flag is cleared
    // only after all three pairs were added. E.g. after SetNextReplaceLns(2, "A", 0, "", 0, "")
    // the fields are 2, "A", then four empty ones.
    bool AddReplaceLnsFlds();

    // ---- Homologated non-fiscal documents ------------------------------------------------------------
    bool CmdNFHCreditCard(bool b1, bool b2, bool b3, bool b4, bool b5, TCardType card, const std::string& s1,
                          const std::string& s2, const std::string& s3, const std::string& s4,
                          const std::string& s5, const std::string& s6, const std::string& s7,
                          const std::string& s8, const std::string& s9, const std::string& s10,
                          const std::string& s11, const std::string& s12, const std::string& s13,
                          const std::string& s14, const std::string& s15, const std::string& s16,
                          const std::string& s17, const std::string& s18, const std::string& s19,
                          const std::string& s20, const std::string& s21, const std::string& s22,
                          const std::string& s23, const std::string& s24);
    bool CmdNFHPharmacy(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7, bool b8,
                        const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                        const std::string& s5, const std::string& s6, const std::string& s7, const std::string& s8,
                        const std::string& s9, const std::string& s10, const std::string& s11,
                        const std::string& s12, const std::string& s13, const std::string& s14,
                        const std::string& s15, const std::string& s16, const std::string& s17,
                        const std::string& s18, const std::string& s19);
    bool CmdNFHParking(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                       const std::string& s5, const std::string& s6);
    bool CmdNFHDelivery(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                        const std::string& s5, const std::string& s6, const std::string& s7);
    // Accepts only stSlip, stValid, stRollSizeInSlip and stRoll; any other station fails with
    // EFP_E_InvalidDataInField and nothing is sent.
    bool CmdNFHServicePayment(TStation station, const std::string& s1, const std::string& s2,
                              const std::string& s3, const std::string& s4, const std::string& s5,
                              const std::string& s6, const std::string& s7, const std::string& s8,
                              const std::string& s9, const std::string& s10, const std::string& s11,
                              const std::string& s12, const std::string& s13);
    bool CmdNFHMoneyInOut(bool b1, bool b2, bool b3, bool b4, const std::string& s1, const std::string& s2,
                          const std::string& s3, const std::string& s4, const std::string& s5,
                          const std::string& s6, const std::string& s7);
    bool CmdNFHChangeCoupon(const std::string& s1, const std::string& s2, const std::string& s3,
                            const std::string& s4);
    bool CmdNFHCurAcntCoupon(bool b1, bool b2, bool b3, bool b4, const std::string& s1, const std::string& s2,
                             const std::string& s3);
    // Takes its flags and protest value from SetPayNotePref, or the defaults below, and its
    // optional lines from SetNextPayNoteOptionalLines, so those calls must come first to take
    // effect.
    bool CmdNFHPayNote(const std::string& a1, const std::string& a2, const std::string& a3, const std::string& a4,
                       const std::string& a5, const std::string& a6, const std::string& a7, const std::string& a8,
                       const std::string& a9);
    // A document type with no letter (above 6) or a VAT responsibility with no letter (above 8) is
    // rejected after the command was begun, and it is not sent.
    bool CmdNFHReceiptX(bool b1, bool b2, bool b3, const std::string& s1, const std::string& s2,
                        const std::string& s3, const std::string& s4, const std::string& s5, TDocType docType,
                        const std::string& docNumber, TVATResp vatResp, const std::string& t1,
                        const std::string& t2, const std::string& t3, const std::string& t4,
                        const std::string& t5, const std::string& t6, const std::string& t7,
                        const std::string& t8, const std::string& t9, const std::string& t10,
                        const std::string& t11, const std::string& t12);
    bool CmdNFHCreditOperWarn(bool b1, bool b2, const std::string& s1, const std::string& s2,
                              const std::string& s3, const std::string& s4, const std::string& s5,
                              const std::string& s6, const std::string& s7, const std::string& s8,
                              const std::string& s9, const std::string& s10, const std::string& s11,
                              const std::string& s12, const std::string& s13, const std::string& s14,
                              const std::string& s15, const std::string& s16, const std::string& s17);
    // Stores values for every later promissory note until it is called again; nothing is sent and
    // the result is always true.
    bool SetPayNotePref(bool b1, bool b2, bool b3, bool b4, bool b5, TProtestLn protest, bool b7, bool b8);
    // The 25 lines serve only the next CmdNFHPayNote, which marks them used.
    bool SetNextPayNoteOptionalLines(
        const std::string& o1, const std::string& o2, const std::string& o3, const std::string& o4,
        const std::string& o5, const std::string& o6, const std::string& o7, const std::string& o8,
        const std::string& o9, const std::string& o10, const std::string& o11, const std::string& o12,
        const std::string& o13, const std::string& o14, const std::string& o15, const std::string& o16,
        const std::string& o17, const std::string& o18, const std::string& o19, const std::string& o20,
        const std::string& o21, const std::string& o22, const std::string& o23, const std::string& o24,
        const std::string& o25);

protected:
    // The invoice-like documents share one implementation; the code picks the family.
    bool InvOpen(uint16_t code, bool b1, bool b2, bool b3, bool b4, bool b5, const std::string& name1,
                 const std::string& name2, const std::string& address1, const std::string& address2,
                 const std::string& address3, TDocType docType, const std::string& docNumber, TVATResp vatResp,
                 const std::string& line1, const std::string& line2, const std::string& line3);
    bool InvItem(uint16_t code, TItemType type, bool first, bool second, const std::string& extra1,
                 const std::string& extra2, const std::string& extra3, const std::string& extra4,
                 const std::string& description, const std::string& quantity, const std::string& unitPrice,
                 const std::string& third, const std::string& fourth, const std::string& fifth);
    bool InvSubtotal(uint16_t code, bool flag, TSubtotalCmdAnswer answer);
    bool InvDiscount(uint16_t code, TDiscType type, const std::string& description, const std::string& amount);
    bool InvPayment(uint16_t code, bool flag, const std::string& extraDescription, const std::string& description,
                    const std::string& amount);
    bool InvClose(uint16_t code, bool first, bool second);
    bool InvCancel(uint16_t code);
    bool InvSetPref(uint16_t code, bool p1, bool p2, bool p3, bool p4, bool p5, bool p6, bool p7, bool p8,
                    bool p9, bool p10, bool p11, const std::string& autoPayDescription);
    bool InvGetPref(uint16_t code);
    bool InvGetInfo(uint16_t code);
    bool InvGetVATInfo(uint16_t code, bool flag);
    bool InvGetPayInfo(uint16_t code);
    bool InvGetSalesInfo(uint16_t code, bool flag);
    bool InvGetIntTaxesInfo(uint16_t code, bool flag);
    bool InvGetPercepInfo(uint16_t code, bool flag);
    bool InvPercep(uint16_t code, bool flag, TPercepType type, const std::string& description,
                   const std::string& second, const std::string& third);

    // The two audit command sets share their builders.
    bool StartDetailDateAudit(uint16_t code, bool flag, const std::string& from, const std::string& to);
    bool StartDetailZAudit(uint16_t code, bool flag, int16_t from, int16_t to);
    bool ContDetailAudit(uint16_t code);
    bool EndDetailAudit(uint16_t code);
    bool CancelDetailAudit(uint16_t code);

    // Starts a multi-step operation that the cancel commands recognise by
    // className while it runs ("TLogoOperation", "TScanOperation", "TAuditOperation").
    bool StartNamedOperation(const char* className, std::unique_ptr<TBaseOperation> operation);
    // True only while State() is EFP_S_Busy and the token of the latest named operation still
    // lives with text equal to className. The token stores the className pointer rather than a
    // copy, so that string must outlive the operation.
    bool RunningOperationIs(const char* className) const;
    // Cancels the running operation when it is of that class.
    void CancelRunningOperation(const char* className);
    // A named operation whose answers to dataCode are reported through
    // OnOperationProgress, as step of steps.
    bool StartReportingOperation(const char* className, std::unique_ptr<TBaseOperation> operation,
                                 uint16_t dataCode, int steps);

    // Reads the answered command before the base handler runs, and still reports progress when an
    // event handler throws, then rethrows that exception.
    void WindowProc(uint32_t message) override;

private:
    // Commands built from their definition (mirra_commands.h).
    template <const TMirraCommandDef& Def, class... Args>
    bool Send(uint16_t extension, const Args&... args);
    template <const TMirraCommandDef& Def, class... Args>
    bool SendAs(uint16_t code, uint16_t extension, const Args&... args);
    // Adds Def's fields to a command already begun by InitCommand, without starting or sending
    // one, as CmdNFHReceiptX does between its hand-built fields.
    template <const TMirraCommandDef& Def, class... Args>
    bool Append(const Args&... args);
    template <const TMirraCommandDef& Def, size_t... Index, class... Args>
    bool AppendFields(std::index_sequence<Index...>, const Args&... args);
    // 'P' adds a print field and 'D' a data field; any other kind returns false and adds nothing.
    bool AddArgField(char kind, const std::string& value);
    // 'I' adds a plain integer field, '4' passes 4 along with the value, 'B' a binary field, 'X'
    // the value reinterpreted as unsigned, so -1 becomes 0xFFFF; any other kind fails.
    bool AddArgField(char kind, int16_t value);
    // Only kind 'L' accepts a bool; anything else fails without adding a field.
    bool AddArgField(char kind, bool value);
    // Sets LastError to EFP_E_InvalidDataInField without sending; always false.
    bool RejectArgument();

    // One pending replace line; a line of 0 leaves its slot written as two empty fields.
    struct TReplaceSlot {
        int16_t line = 0;
        std::string text;
    };

    bool cutPaper_ = true;
    bool prtHdsTrs_ = true;
    bool prtShpLns_ = true;
    std::array<TReplaceSlot, 3> replaceSlots_{};
    // While false, every slot is written empty, whatever the slots still hold.
    bool replaceLnsPending_ = false;
    // These five flags, protest 0, flag 7 and flag 8 are what CmdNFHPayNote uses until
    // SetPayNotePref is called; the five land on masks 0x0008 through 0x0080.
    std::array<bool, 5> payNoteFlags_{true, true, true, true, true};
    // Not checked when stored; CmdNFHPayNote rejects values above 2 and shifts the rest into bits
    // 8 and 9, e.g. 2 becomes 0x0200.
    TProtestLn payNoteProtest_ = 0;
    // Merged at 0x1000 of the pay-note extension; flag 8 goes to 0x2000.
    bool payNoteFlag7_ = true;
    bool payNoteFlag8_ = true;
    // Read in order, one per 'O' entry in kNFHPayNoteLayout.
    std::array<std::string, 25> payNoteOptionalLines_{};
    // Passed with each optional line while a pay note is built, and cleared once that note's
    // fields are all added.
    bool payNoteLinesPending_ = false;

    // Held by the running named operation; expires when the operation thread
    // destroys it.
    std::weak_ptr<const char> namedOperation_;

    // Filled by StartReportingOperation; it stays after the operation ends, and ReportProgress
    // ignores it once RunningOperationIs no longer matches its name.
    struct TProgressPlan {
        // Stores the caller's pointer, not a copy; nullptr means no plan, and ReportProgress then
        // returns at once.
        const char* className = nullptr;
        // Only answers to this command code are counted; answers to other commands in the same
        // operation are ignored.
        uint16_t dataCode = 0;
        int steps = 0;
        // Reset to 0 at start and raised before the handler runs, so with steps 4 the handler sees
        // 1, 2, 3 and 4.
        int step = 0;
    };
    // Counts an answer only when the named operation still runs, LastError is EFP_Success,
    // ReturnCode is 0 and the answered command equals dataCode.
    void ReportProgress(uint16_t answered);
    TProgressPlan progress_;
};

} // namespace kelt
