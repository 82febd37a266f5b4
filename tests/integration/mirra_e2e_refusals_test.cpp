// Commands out of order, sent by the host control to the emulated printer:
// the printer's return code reaches the control with the family's text, the
// command keeps its name, and nothing is printed.

#include <gtest/gtest.h>

#include "mirra_e2e_samples.h"

namespace kelt::testing {
namespace {

// One refusal scenario. The steps in before leave the printer in some state, later turns the clock
// (an empty value turns it by zero hours), and then refused is sent and should come back with
// returnCode, message and documentAfter.
struct TRefusalCase {
    const char* name;
    std::vector<THostStep> before;
    std::chrono::hours later;        // clock turned after the steps before
    THostStep refused;
    uint16_t returnCode;
    const char* message;             // ReturnCodeMsg
    TDocument documentAfter;         // the refusal leaves the document as it was
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The copy is cut to its first count steps, so a document stops midway. For example,
// Head(TicketSteps(true), 8) ends on the surcharge, before the discount.
std::vector<THostStep> Head(std::vector<THostStep> steps, size_t count)
{
    steps.resize(count);
    return steps;
}

// A bare item with no extra lines, the same call as the simple ticket's item. Several cases use it
// as the step the printer refuses.
const THostStep kTicketItem{"Item tique", [](C& c) {
                                return c.CmdTckItem(0, false, "", "", "", "", "descripcion", "10000", "100", "0", "",
                                                    "");
                            }};
// The same call as the first step of TicketSteps.
const THostStep kTicketOpen{"Abrir tique", [](C& c) { return c.CmdTckOpen(true, true); }};

class MirraRefusal : public MirraEndToEnd, public ::testing::WithParamInterface<TRefusalCase> {};

// Order matters here. The earlier steps and the clock turn come first, then the paper is marked,
// so NewPaper shows only what the refused step printed.
TEST_P(MirraRefusal, AnswersTheReturnCodeWithItsText)
{
    const TRefusalCase& c = GetParam();
    ASSERT_TRUE(RunAll(c.before));
    Advance(c.later);
    MarkPaper();

    // The call itself succeeds. The refusal travels as the printer's return code, not as a
    // transport error, so LastError stays EFP_Success.
    ASSERT_TRUE(c.refused.call(Control())) << Control().LastErrorMsg();
    EXPECT_EQ(Control().LastError(), EFP_Success);
    EXPECT_EQ(Control().ReturnCode(), c.returnCode);
    EXPECT_EQ(Control().ReturnCodeMsg(), c.message);
    // The control still reports the refused command by its own name.
    EXPECT_EQ(Control().LastCommandMsg(), c.refused.command);
    EXPECT_EQ(Control().ExtraFieldsCount(), 0);
    // The document state after the refusal is the one the earlier steps left.
    EXPECT_EQ(Control().Document(), c.documentAfter);
    EXPECT_EQ(NewPaper(), "");
}

INSTANTIATE_TEST_SUITE_P(
    OutOfOrder, MirraRefusal,
    ::testing::Values(
        TRefusalCase{"ItemWithNoTicketOpen", {}, {}, kTicketItem, 0x0101,
                     "Comando inválido para el estado actual", dctNothing},
        TRefusalCase{"InvoiceItemInATicket", {kTicketOpen}, {},
                     {"Item tique-factura",
                      [](C& c) {
                          // A ticket-invoice item sent while a plain ticket is open is refused
                          // with the document-level code 0x0102.
                          return c.CmdTckInvItem(0, true, false, "", "", "", "", "descripcion", "10000", "100", "0",
                                                 "", "");
                      }},
                     0x0102, "Comando inválido para el documento actual", dctTicket},
        TRefusalCase{"CreditNoteCloseInANonFiscalDocument", Head(NonFiscalSteps(), 2), {},
                     {"Cerrar tique-nota de credito", [](C& c) { return c.CmdCrNtClose(false, 0); }}, 0x0102,
                     "Comando inválido para el documento actual", dctNFRoll},
        TRefusalCase{"ItemAfterASurcharge", Head(TicketSteps(true), 8), {}, kTicketItem, 0x0A01,
                     "No permitido luego de descuentos/recargos sobre el subtotal", dctTicket},
        TRefusalCase{"ItemAfterAPayment", Head(TicketSteps(true), 10), {}, kTicketItem, 0x0A02,
                     "No permitido luego de iniciar la fase de pago", dctTicket},
        TRefusalCase{"DiscountBeforeAnItem", {kTicketOpen}, {},
                     {"Descuentos/recargos tique", [](C& c) { return c.CmdTckDiscount(0, "descuento", "50"); }},
                     0x0A0F, "No permitido antes de un ítem", dctTicket},
        TRefusalCase{"ZReportWithATicketOpen", Head(TicketSteps(false), 2), {}, ZReportSteps()[0], 0x0101,
                     "Comando inválido para el estado actual", dctTicket},
        TRefusalCase{"HomologatedDocumentWithATicketOpen", {kTicketOpen}, {}, HomologatedSteps(6)[0], 0x0101,
                     "Comando inválido para el estado actual", dctTicket},
        TRefusalCase{"DateChangeInsideTheFiscalDay", TicketSteps(false), {},
                     {"Config. Fecha y Hora", [](C& c) { return c.CmdSetDateTime("160524", "090000"); }}, 0x0802,
                     "Comando inválido dentro de la jornada fiscal", dctNothing},
        TRefusalCase{"JournalInformationOutsideTheFiscalDay", {}, {},
                     {"Inf. elec. gral de la jorn. fisc. en curso", [](C& c) { return c.CmdJrnlGenInfo(false); }},
                     0x0801, "Comando inválido fuera de la jornada fiscal", dctNothing},
        TRefusalCase{"TicketTwoDaysAfterTheDayOpened", TicketSteps(false), std::chrono::hours(49), kTicketOpen,
                     0x0804, "Más de 48 hs desde la apertura de la jornada fiscal. Se requiere cierre Z",
                     dctNothing}),
    [](const auto& info) { return std::string(info.param.name); });

// After a refusal the document goes on where it was.
TEST_F(MirraEndToEnd, ARefusedItemLeavesTheTicketToFinish)
{
    // Cut after ten steps, the complete ticket has taken its payment but not its close.
    const auto ticket = TicketSteps(true);
    ASSERT_TRUE(RunAll(Head(ticket, 10)));
    // An item after the payment is refused with 0x0A02. The refusal is also checked here before
    // going on.
    ASSERT_TRUE(kTicketItem.call(Control()));
    ASSERT_EQ(Control().ReturnCode(), 0x0A02);
    MarkPaper();
    // back() is the ticket's close, so the same ticket finishes after the refusal.
    ASSERT_TRUE(Run(ticket.back()));
    // The close prints the ticket, and the printed paper must carry its total line.
    EXPECT_TRUE(HasLine(NewPaper(), LR("TOTAL", "1,00"))) << NewPaper();
    // After the close no document is open.
    EXPECT_EQ(Control().Document(), dctNothing);
}

// Whatever is left open, the workbench cancels before the next sample.
TEST_F(MirraEndToEnd, CancelEndsTheOpenDocument)
{
    // Open and one item of a debit note, which the control reports as dctDebitNote.
    ASSERT_TRUE(RunAll(Head(InvoiceSteps(false, true), 2)));
    ASSERT_EQ(Control().Document(), dctDebitNote);
    // The ticket-invoice cancel also ends a debit note, since both come from the same routine.
    ASSERT_TRUE(Run({"Cancelar tique-factura", [](C& c) { return c.CmdTckInvCancel(); }}));
    EXPECT_EQ(Control().Document(), dctNothing);
    ASSERT_TRUE(RunAll(Head(CreditNoteSteps(false), 2)));
    ASSERT_TRUE(Run({"Cancelar tique-nota de credito", [](C& c) { return c.CmdCrNtCancel(); }}));
    // Only the open step, so an empty ticket is left for the cancel.
    ASSERT_TRUE(RunAll(Head(TicketSteps(false), 1)));
    ASSERT_TRUE(Run({"Cancelar tique", [](C& c) { return c.CmdTckCancel(); }}));
    EXPECT_EQ(Control().Document(), dctNothing);
    // A whole ticket then runs from open to close, so the cancels left no document behind.
    ASSERT_TRUE(RunAll(TicketSteps(false)));
}

} // namespace
} // namespace kelt::testing
