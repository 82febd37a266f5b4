// Commands beyond the samples, sent by the host control with representative
// arguments: the emulated printer takes each as the host builds it.

#include <gtest/gtest.h>

#include "mirra_e2e_samples.h"

namespace kelt::testing {
namespace {

struct TCommandCase {
    const char* name;
    std::vector<THostStep> before;
    THostStep step;
};

void PrintTo(const TCommandCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<THostStep> Head(std::vector<THostStep> steps, size_t count)
{
    steps.resize(count);
    return steps;
}

class MirraCommand : public MirraEndToEnd, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(MirraCommand, AnsweredWithZero)
{
    ASSERT_TRUE(RunAll(GetParam().before));
    EXPECT_TRUE(Run(GetParam().step));
}

const std::string E;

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

} // namespace
} // namespace kelt::testing
