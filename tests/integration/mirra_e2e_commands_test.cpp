// Commands beyond the samples, sent by the host control with representative
// arguments: the emulated printer takes each as the host builds it. The
// summary audits print on the roll or refuse their range.

#include <gtest/gtest.h>

#include "mirra_e2e_samples.h"

namespace kelt::testing {
namespace {

// One host command under test, with the steps that must run first to put the emulator in the state
// that command needs. `before` goes through RunAll and `step` through Run, so each of them must
// send exactly one frame and be answered with 0.
struct TCommandCase {
    const char* name;
    std::vector<THostStep> before;
    THostStep step;
};

// GoogleTest calls this overload to print a parameter in failure messages and test listings.
// Printing only the name keeps that output to the case label.
void PrintTo(const TCommandCase& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps the first `count` steps of a document's sequence, so the document is left open at the
// point where the command under test applies. Callers pass a count no larger than the sequence.
std::vector<THostStep> Head(std::vector<THostStep> steps, size_t count)
{
    // `steps` arrives by value, so shrinking it leaves the caller's vector as it was.
    steps.resize(count);
    return steps;
}

class MirraCommand : public MirraEndToEnd, public ::testing::WithParamInterface<TCommandCase> {};

// `before` is asserted, so a failure while preparing stops the test there rather than being
// reported against the command itself.
TEST_P(MirraCommand, AnsweredWithZero)
{
    ASSERT_TRUE(RunAll(GetParam().before));
    EXPECT_TRUE(Run(GetParam().step));
}

// Shared argument for every field the host leaves blank, so the long argument lists below stay
// readable.
const std::string E;

// Cases with an empty `before` run on the emulator as SetUp leaves it. The perception and info
// cases first open a document with Head(..., 2). The journal cases run a whole ticket first, so
// the fiscal day already holds a sale. The last lambda names each instance after its case, so
// every name must be unique and a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Commands, MirraCommand,
    ::testing::Values(
        TCommandCase{"SetVATRespMonotributo", {}, {"Config. situación frente al IVA", [](C& c) { return c.CmdSetVATResp(2); }}},
        TCommandCase{"SetVATRespSocial", {}, {"Config. situación frente al IVA", [](C& c) { return c.CmdSetVATResp(6); }}},
        TCommandCase{"SetStandardVATRate", {}, {"Config. tasa de IVA estándar", [](C& c) { return c.CmdSetStandardVATRate("2100"); }}},
        TCommandCase{"SetTckInvMaxAmount", {}, {"Config. monto máximo de tique-factura", [](C& c) { return c.CmdSetTckInvMaxAmount("500000"); }}},
        TCommandCase{"SetAddressData", {}, {"Config. datos de domicilio", [](C& c) { return c.CmdSetAddressData("Calle Falsa", "123", "1", "A", "Rosario", "S2000ABC", 20); }}},
        TCommandCase{"GetFiscalizeDataPrinted", {}, {"Obtener datos de fiscalización", [](C& c) { return c.CmdGetFiscalizeData(true); }}},
        TCommandCase{"PaperForward", {}, {"Avanzar papel", [](C& c) { return c.CmdPaperFwd(stRoll, 3); }}},
        TCommandCase{"PaperCut", {}, {"Cortar papel", [](C& c) { return c.CmdPaperCut(); }}},
        TCommandCase{"CashDrawer1", {}, {"Abrir cajón de dinero", [](C& c) { return c.CmdOpenCashDrawer(1); }}},
        TCommandCase{"CashDrawer2", {}, {"Abrir cajón de dinero", [](C& c) { return c.CmdOpenCashDrawer(2); }}},
        TCommandCase{"DisplayShowLine", {}, {"Enviar línea de texto al display", [](C& c) { return c.CmdDspShowLine("Hola"); }}},
        TCommandCase{"DisplayDelLine", {}, {"Borrar línea de texto del display", [](C& c) { return c.CmdDspDelLine(true); }}},
        TCommandCase{"DisplayCursor", {}, {"Manejar cursor del display", [](C& c) { return c.CmdDspCursor(1, 1, 1); }}},
        TCommandCase{"DisplayPref", {}, {"Config. preferencias del display", [](C& c) { return c.CmdDspSetPref(1, 1); }}},
        TCommandCase{"DisplayDiag", {}, {"Inf. de diagnóstico del display", [](C& c) { return c.CmdDspDiagInfo(false, false); }}},
        TCommandCase{"TicketUnique", {}, {"Tique unitario", [](C& c) { return c.CmdTckUnique(false, E, E, E, E, "descripcion", "10000", "100", "0", E, E, "Efectivo", "100"); }}},
        TCommandCase{"NonFiscalUnique", {}, {"Doc no fiscal unitario", [](C& c) { return c.CmdNFUnique(stRoll, "linea 1", "linea 2", E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E); }}},
        TCommandCase{"InvoicePerception", Head(InvoiceSteps(false, false), 2), {"Percepciones tique-factura", [](C& c) { return c.CmdTckInvPercep(false, 0, "Percepcion IIBB", "300", ""); }}},
        TCommandCase{"CreditNotePerception", Head(CreditNoteSteps(false), 2), {"Percepciones tique-nota de credito", [](C& c) { return c.CmdCrNtPercep(false, 1, "Percepcion IVA", "", "5"); }}},
        TCommandCase{"TicketVATInfo", Head(TicketSteps(false), 2), {"Inf. de impuestos tique", [](C& c) { return c.CmdTckGetVATInfo(false); }}},
        TCommandCase{"TicketPayInfo", Head(TicketSteps(false), 2), {"Inf. de pagos tique", [](C& c) { return c.CmdTckGetPayInfo(); }}},
        TCommandCase{"InvoicePercepInfo", Head(InvoiceSteps(false, false), 2), {"Inf. de percepciones tique-factura", [](C& c) { return c.CmdTckInvGetPercepInfo(false); }}},
        TCommandCase{"JournalGeneral", TicketSteps(false), {"Inf. elec. gral de la jorn. fisc. en curso", [](C& c) { return c.CmdJrnlGenInfo(true); }}},
        TCommandCase{"JournalTax", TicketSteps(false), {"Inf. elec. de impuestos de la jorn. fisc. en curso", [](C& c) { return c.CmdJrnlTaxInfo(false); }}},
        TCommandCase{"JournalPercep", TicketSteps(false), {"Inf. elec. de percep. de la jorn. fisc. en curso", [](C& c) { return c.CmdJrnlPercepInfo(false, true); }}},
        TCommandCase{"JournalCreditTax", TicketSteps(false), {"Inf. elec. de impuestos en notas de cred. de la jorn. fisc. en curso", [](C& c) { return c.CmdJrnlCrNtTaxInfo(false); }}},
        TCommandCase{"XReportWithoutList", {}, {"Reporte X", [](C& c) { return c.CmdXReport(false); }}}),
    [](const auto& info) { return std::string(info.param.name); });

// The summary audits, the way the workbench's audit group sends them: each
// prints its summary of the journal's closings on the roll.
struct TSummaryAuditCase {
    // Label of the test instance; PrintTo prints it too.
    const char* name;
    // The audit call, run through Run, so it must send one frame and be answered with 0.
    THostStep step;
    // Heading the audit prints, compared after Center.
    const char* title;
    // Compared as text three times: as the Z closings, as the fiscal documents, and as the whole
    // part of total sales, because each closed day holds one ticket of 1,00.
    const char* closings;   // how many closings the range holds
};

void PrintTo(const TSummaryAuditCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two fiscal days, 15 and 16 May 2024, each with one ticket of 1,00 and its Z.
class MirraSummaryAudit : public MirraEndToEnd, public ::testing::WithParamInterface<TSummaryAuditCase> {
protected:
    // Closes Z 1 on 15 May, moves the fixture's clock on 24 hours, then closes Z 2 on 16 May.
    // MarkPaper comes last, so NewPaper in the test holds only what the audit prints.
    void CloseTwoDays()
    {
        ASSERT_TRUE(RunAll(TicketSteps(false)));
        ASSERT_TRUE(RunAll(ZReportSteps()));
        // Without this step both closings would fall on 15 May, and the date-range cases would
        // count differently.
        Advance(std::chrono::hours(24));
        ASSERT_TRUE(RunAll(TicketSteps(false)));
        ASSERT_TRUE(RunAll(ZReportSteps()));
        MarkPaper();
    }
};

// Checks four lines of the audit's printout against the case.
TEST_P(MirraSummaryAudit, AnsweredWithZeroAndPrinted)
{
    CloseTwoDays();
    ASSERT_TRUE(Run(GetParam().step));
    const std::string paper = NewPaper();
    EXPECT_TRUE(HasLine(paper, Center(GetParam().title))) << paper;
    EXPECT_TRUE(HasLine(paper, LR("Cierres Z:", GetParam().closings))) << paper;
    // For example, closings "2" becomes "2,00", because there are two days with one 1,00 ticket
    // each.
    EXPECT_TRUE(HasLine(paper, LR("Total ventas", std::string(GetParam().closings) + ",00"))) << paper;
    EXPECT_TRUE(HasLine(paper, LR("Documentos fiscales", GetParam().closings))) << paper;
}

// Dates are sent as DDMMYY. ByDate covers 15–16 May, so 2 closings. ByZ starts at Z 2, so only the
// second day, 1 closing. ByDateCounter covers 15 May alone, 1 closing. ByZCounter runs from Z 1,
// so 2 closings. An upper Z of 9999, beyond the last closing, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Audits, MirraSummaryAudit,
    ::testing::Values(
        TSummaryAuditCase{"ByDate", {"Auditoria resumida de jorn. fisc. por rango de fechas", [](C& c) { return c.CmdAuditDateResume(true, "150524", "160524"); }}, "AUDITORIA RESUMIDA", "2"},
        TSummaryAuditCase{"ByZ", {"Auditoria resumida de jorn. fisc. por rango de cierres Z", [](C& c) { return c.CmdAuditZResume(true, 2, 9999); }}, "AUDITORIA RESUMIDA", "1"},
        TSummaryAuditCase{"ByDateCounter", {"Auditoria resumida de jorn. fisc. por rango de fechas (contador)", [](C& c) { return c.CmdAuditDateAcntResume(true, "150524", "150524"); }}, "AUDITORIA RESUMIDA (CONTADOR)", "1"},
        TSummaryAuditCase{"ByZCounter", {"Auditoria resumida de jorn. fisc. por rango de cierres Z (contador)", [](C& c) { return c.CmdAuditZAcntResume(true, 1, 9999); }}, "AUDITORIA RESUMIDA (CONTADOR)", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// An audit the printer must refuse, with the return code and text it answers.
struct TSummaryRefusalCase {
    const char* name;
    THostStep step;
    uint16_t returnCode;
    const char* message;
};

void PrintTo(const TSummaryRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirraSummaryRefused : public MirraEndToEnd, public ::testing::WithParamInterface<TSummaryRefusalCase> {};

// Only one day is closed here (Z 1, 15 May). The step's call is made directly instead of through
// Run, because Run fails on any nonzero return code. Here the call itself must succeed with
// EFP_Success while the return code carries the refusal.
TEST_P(MirraSummaryRefused, AnswersTheReturnCodeWithItsTextAndPrintsNothing)
{
    ASSERT_TRUE(RunAll(TicketSteps(false)));
    ASSERT_TRUE(RunAll(ZReportSteps()));
    MarkPaper();
    const TSummaryRefusalCase& c = GetParam();
    ASSERT_TRUE(c.step.call(Control())) << Control().LastErrorMsg();
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Control().ReturnCode(), c.returnCode);
    EXPECT_EQ(Control().ReturnCodeMsg(), c.message);
    // The refused command is still the one LastCommandMsg names.
    EXPECT_EQ(Control().LastCommandMsg(), c.step.command);
    // An empty new paper shows the refusal printed nothing.
    EXPECT_EQ(NewPaper(), "");
}

// Backwards ranges of dates or Z numbers answer 0x0808. January 2024 holds no closing, and Z 2
// does not exist after a single closing, so both answer 0x0807. The same ByZ range succeeds in the
// audit suite above, where two days are closed.
INSTANTIATE_TEST_SUITE_P(
    Audits, MirraSummaryRefused,
    ::testing::Values(
        TSummaryRefusalCase{"DatesBackwards", {"Auditoria resumida de jorn. fisc. por rango de fechas", [](C& c) { return c.CmdAuditDateResume(true, "160524", "150524"); }}, 0x0808, "Rango auditado inválido"},
        TSummaryRefusalCase{"ZBackwardsCounter", {"Auditoria resumida de jorn. fisc. por rango de cierres Z (contador)", [](C& c) { return c.CmdAuditZAcntResume(true, 9, 1); }}, 0x0808, "Rango auditado inválido"},
        TSummaryRefusalCase{"NoClosingsInTheDates", {"Auditoria resumida de jorn. fisc. por rango de fechas (contador)", [](C& c) { return c.CmdAuditDateAcntResume(true, "010124", "310124"); }}, 0x0807, "Periodo auditado sin datos"},
        TSummaryRefusalCase{"NoClosingsAfterTheLast", {"Auditoria resumida de jorn. fisc. por rango de cierres Z", [](C& c) { return c.CmdAuditZResume(true, 2, 9999); }}, 0x0807, "Periodo auditado sin datos"}),
    [](const auto& info) { return std::string(info.param.name); });

// After one ticket and one Z, the counters are read back as extra fields of the answer.
TEST_F(MirraEndToEnd, CounterInformationAnswersTheDocumentCounters)
{
    ASSERT_TRUE(RunAll(TicketSteps(false)));
    ASSERT_TRUE(RunAll(ZReportSteps()));
    ASSERT_TRUE(Run({"Información de contadores", [](C& c) { return c.CmdAcntInfo(); }}));
    // The answer of the counter information command carries 14 extra fields.
    EXPECT_EQ(Control().ExtraFieldsCount(), 14);
    EXPECT_EQ(Control().GetExtraIntField(1), 1);   // last Z
    EXPECT_EQ(Control().GetExtraIntField(2), 1);   // last ticket
}

} // namespace
} // namespace kelt::testing
