/*
 * Builds each workbench sample document as a list of host steps, each pairing the command name the
 * control should report with a call on the host control. Tests run the lists in order, cut them
 * short with Head to leave a document open, or compare the frames they put on the line with the
 * emulator's own samples. Each document opens first and closes last, so the close is always the
 * final step. The complete flag adds the four extra description lines, one item of each kind 0 to
 * 3, a subtotal, a surcharge, a discount and a payment. The steps share no state beyond the values
 * their lambdas capture by copy.
 */
#pragma once
// The workbench's sample documents as the calls it makes on the host control,
// each with the command name the control reports after it.

#include <array>
#include <string>
#include <vector>

#include "mirra_e2e_fixture.h"

namespace kelt::testing {

using C = TFPMirraHostControl;

// The four extra description lines of the sample item.
inline std::array<std::string, 4> ItemExtras(bool complete)
{
    // An empty array holds four empty strings, so a simple item sends its extra-line fields blank
    // rather than dropping them.
    if (!complete)
        return {};
    return {"descripcion extra #1", "descripcion extra #2", "descripcion extra #3", "descripcion extra #4"};
}

// A simple ticket has three steps: open, item, close. A complete one has eleven: open at 0, items
// at 1 to 5, subtotal at 6, surcharge at 7, discount at 8, payment at 9 and close at 10. The
// refusal tests cut at these positions.
inline std::vector<THostStep> TicketSteps(bool complete)
{
    // The extras are computed once, and every item step gets its own copy.
    const auto x = ItemExtras(complete);
    // x is captured by value, so each step still holds the extra lines after this function has
    // returned.
    auto item = [x](TItemType kind) {
        return THostStep{"Item tique", [x, kind](C& c) {
                             return c.CmdTckItem(kind, false, x[0], x[1], x[2], x[3], "descripcion", "10000", "100",
                                                 "0", "", "");
                         }};
    };
    // The first item is always of kind 0, so a complete ticket carries a kind-0 item twice: once
    // here and once from the loop.
    std::vector<THostStep> steps{{"Abrir tique", [](C& c) { return c.CmdTckOpen(true, true); }}, item(0)};
    if (complete) {
        // One item of each kind 0 to 3 follows the first.
        for (TItemType kind : {0, 1, 2, 3})
            steps.push_back(item(kind));
        steps.push_back({"Subtotal tique", [](C& c) { return c.CmdTckSubtotal(true); }});
        // The surcharge (kind 1) is sent before the discount (kind 0). A cut after eight steps
        // ends on the surcharge.
        steps.push_back({"Descuentos/recargos tique",
                         [](C& c) { return c.CmdTckDiscount(1, "descripcion recargo", "50"); }});
        steps.push_back({"Descuentos/recargos tique",
                         [](C& c) { return c.CmdTckDiscount(0, "descripcion descuento", "50"); }});
        // The payment starts the payment phase. A cut after ten steps ends here with the ticket
        // still open.
        steps.push_back({"Pagos tique", [](C& c) {
                             return c.CmdTckPayment(false, "descripcion extra pago", "descripcion pago", "2");
                         }});
    }
    // The close is appended in both cases, so back() of the list is always the close.
    steps.push_back({"Cerrar tique", [](C& c) { return c.CmdTckClose(false, false); }});
    return steps;
}

// The ticket-invoice, or with debitNote the ticket debit note: one routine.
inline std::vector<THostStep> InvoiceSteps(bool complete, bool debitNote)
{
    const auto x = ItemExtras(complete);
    auto item = [x](TItemType kind) {
        return THostStep{"Item tique-factura", [x, kind](C& c) {
                             return c.CmdTckInvItem(kind, true, false, x[0], x[1], x[2], x[3], "descripcion", "10000",
                                                    "100", "0", "", "");
                         }};
    };
    // Every optional buyer, address, delivery-note and tourist-refund line is sent empty when the
    // sample is simple. The fields are still sent.
    std::vector<THostStep> steps{
        {"Abrir tique-factura",
         [complete, debitNote](C& c) {
             return c.CmdTckInvOpen(false, true, true, false, debitNote, "Nombre del Comprador 1",
                                    complete ? "Nombre del Comprador 2" : "", "Domicilio del comprador 1",
                                    complete ? "Domicilio del comprador 2" : "",
                                    complete ? "Domicilio del comprador 3" : "", 0, "12345678", 5,
                                    complete ? "Linea de remitos asociados 1" : "",
                                    complete ? "Linea de remitos asociados 2" : "",
                                    complete ? "Linea de cheque de reintegro para turista" : "");
         }},
        item(0)};
    if (complete) {
        for (TItemType kind : {0, 1, 2, 3})
            steps.push_back(item(kind));
        // The subtotal here takes a second argument, 0, which the plain ticket's subtotal does
        // not.
        steps.push_back({"Subtotal tique-factura", [](C& c) { return c.CmdTckInvSubtotal(true, 0); }});
        steps.push_back({"Descuentos/recargos tique-factura",
                         [](C& c) { return c.CmdTckInvDiscount(1, "descripcion recargo", "50"); }});
        steps.push_back({"Descuentos/recargos tique-factura",
                         [](C& c) { return c.CmdTckInvDiscount(0, "descripcion descuento", "50"); }});
        steps.push_back({"Pagos tique-factura", [](C& c) {
                             return c.CmdTckInvPayment(false, "descripcion extra pago", "descripcion pago", "2");
                         }});
    }
    // A simple invoice is open, item, close, so a cut after two steps leaves it open with one
    // item.
    steps.push_back({"Cerrar tique-factura", [](C& c) { return c.CmdTckInvClose(false, false); }});
    return steps;
}

// The shape matches the ticket-invoice: three steps simple, eleven complete.
inline std::vector<THostStep> CreditNoteSteps(bool complete)
{
    const auto x = ItemExtras(complete);
    auto item = [x](TItemType kind) {
        return THostStep{"Item tique-nota de credito", [x, kind](C& c) {
                             return c.CmdCrNtItem(kind, true, false, x[0], x[1], x[2], x[3], "descripcion", "10000",
                                                  "100", "0", "", "");
                         }};
    };
    std::vector<THostStep> steps{
        {"Abrir tique-nota de credito",
         [complete](C& c) {
             // Unlike the invoice, the first delivery-note line and the origin voucher are sent
             // even in the simple sample. Only the second lines are optional.
             return c.CmdCrNtOpen(false, "Nombre del Comprador 1", complete ? "Nombre del Comprador 2" : "",
                                  "Domicilio del comprador 1", complete ? "Domicilio del comprador 2" : "",
                                  complete ? "Domicilio del comprador 3" : "", 0, "12345678", 5,
                                  "Linea de remitos asociados 1", complete ? "Linea de remitos asociados 2" : "",
                                  "comprobante de origen");
         }},
        item(0)};
    if (complete) {
        for (TItemType kind : {0, 1, 2, 3})
            steps.push_back(item(kind));
        steps.push_back({"Subtotal tique-nota de credito", [](C& c) { return c.CmdCrNtSubtotal(true, 0); }});
        steps.push_back({"Descuentos/recargos tique-nota de credito",
                         [](C& c) { return c.CmdCrNtDiscount(1, "descripcion recargo", "50"); }});
        steps.push_back({"Descuentos/recargos tique-nota de credito",
                         [](C& c) { return c.CmdCrNtDiscount(0, "descripcion descuento", "50"); }});
        steps.push_back({"Pagos tique-nota de credito", [](C& c) {
                             return c.CmdCrNtPayment(false, "descripcion extra pago", "descripcion pago", "2");
                         }});
    }
    // The close is always last, as in the other documents.
    steps.push_back({"Cerrar tique-nota de credito", [](C& c) { return c.CmdCrNtClose(false, 0); }});
    return steps;
}

// Three steps in all. A cut after two leaves a roll document open with one line printed.
inline std::vector<THostStep> NonFiscalSteps()
{
    return {{"Abrir doc. no fiscal", [](C& c) { return c.CmdNFOpen(stRoll, true); }},
            {"Imprimir texto no fiscal",
             [](C& c) { return c.CmdNFText("---------------- Linea DNF ---------------"); }},
            {"Cerrar doc. no fiscal", [](C& c) { return c.CmdNFClose(true); }}};
}

// The eleven homologated documents as the workbench's "Imprimir" sends them,
// by the index of its list.
inline std::vector<THostStep> HomologatedSteps(size_t index)
{
    // Indexes 0 to 10 each give one step, except 8, which gives three. Any other index gives an
    // empty list, so running it sends nothing.
    switch (index) {
    case 0:
        return {{"Doc. de tarjeta de crédito/débito/talón promocional", [](C& c) {
                     return c.CmdNFHCreditCard(
                         true, true, true, true, true, 0, "<-- tipo de tarjeta", "<-- tarjeta", "<-- cliente",
                         "010101", "<-- nro de establecimiento", "<-- nro de cupon", "<-- nro de comprobante",
                         "<-- cod de autorizacion", "<-- operacion", "<-- importe", "<-- cant de cuotas",
                         "<-- moneda", "<-- nro de terminal", "<-- nro de lote", "<-- nro de T.P.V.",
                         "<-- nro de id. de sucursal", "<-- operador", "<-- doc de referencia",
                         "Linea de datos libre 1", "Linea de datos libre 2", "Linea de datos libre 3",
                         "Linea de datos libre 4", "Linea de datos libre 5", "Linea de datos libre 6");
                 }}};
    case 1:
        return {{"Doc. de farmacia", [](C& c) {
                     return c.CmdNFHPharmacy(true, true, true, true, true, true, true, true, "<-- obra social",
                                             "<-- coseguro 1", "<-- coseguro 2", "<-- coseguro 3", "010101",
                                             "<-- nombre del afiliado", "<-- nro de afiliado", "<-- domicilio 1",
                                             "<-- domicilio 2", "<-- nro de establecimiento", "<-- nro de cupon",
                                             "<-- datos extra 1", "<-- datos extra 2", "Linea de datos libre 1",
                                             "Linea de datos libre 2", "Linea de datos libre 3",
                                             "Linea de datos libre 4", "Linea de datos libre 5",
                                             "Linea de datos libre 6");
                 }}};
    case 2:
        return {{"Talón de estacionamiento", [](C& c) {
                     return c.CmdNFHParking("patente", "010101", "000000", "Linea de datos libre 1",
                                            "Linea de datos libre 2", "cod de barra");
                 }}};
    case 3:
        return {{"Talón de reparto a domicilio", [](C& c) {
                     return c.CmdNFHDelivery("Linea de domicilio 1", "Linea de domicilio 2", "Linea de domicilio 3",
                                             "Linea de datos libre 1", "Linea de datos libre 2",
                                             "Linea de datos libre 3", "Linea de datos libre 4");
                 }}};
    case 4:
        // The workbench prints this one without cut, headers and trailers or
        // establishment lines, and turns them back on afterwards.
        return {{"Talón de cobro de servicios", [](C& c) {
                     // The three settings are switched off before the command goes out, so that
                     // command is built without cut, headers and trailers or establishment lines.
                     c.SetCutPaper(false);
                     c.SetPrtHdsTrs(false);
                     c.SetPrtShpLns(false);
                     const bool sent = c.CmdNFHServicePayment(
                         stRoll, "titulo", "date", "param", "100", "Linea opcional 1", "Linea opcional 2",
                         "Linea opcional 3", "Linea opcional 4", "Linea opcional 5", "Linea opcional 6",
                         "Linea opcional 7", "Linea opcional 8", "Linea opcional 9");
                     // The settings are turned back on whatever the command's outcome, because the
                     // result is saved first and returned only afterwards.
                     c.SetCutPaper(true);
                     c.SetPrtHdsTrs(true);
                     c.SetPrtShpLns(true);
                     // The step's result is the command's result alone. The setters' return values
                     // are ignored.
                     return sent;
                 }}};
    case 5:
        return {{"Doc. de ingreso/retiro de dinero", [](C& c) {
                     return c.CmdNFHMoneyInOut(true, true, true, true, "100", "Linea de datos libre 1",
                                               "Linea de datos libre 2", "Linea de datos libre 3",
                                               "Linea de datos libre 4", "Linea de datos libre 5",
                                               "Linea de datos libre 6");
                 }}};
    case 6:
        return {{"Talón de cambio", [](C& c) {
                     return c.CmdNFHChangeCoupon("Linea de datos libre 1", "Linea de datos libre 2",
                                                 "Linea de datos libre 3", "Linea de datos libre 4");
                 }}};
    case 7:
        return {{"Talón de cuenta corriente", [](C& c) {
                     return c.CmdNFHCurAcntCoupon(true, true, true, true, "Linea de datos libre 1",
                                                  "Linea de datos libre 2", "Linea de datos libre 3");
                 }}};
    case 8:
        // Both setters carry a null name because they are not reported as commands. The wire test
        // expects a single frame for this document, so their values travel inside the pay note's
        // frame that follows.
        return {{nullptr, [](C& c) { return c.SetPayNotePref(true, true, true, true, true, 0, true, true); }},
                {nullptr,
                 [](C& c) {
                     return c.SetNextPayNoteOptionalLines(
                         "12345678", "lugar y fecha", "lugar y fecha opcional 1", "lugar y fecha opcional 2",
                         "marco legal 1", "marco legal 2", "transferencia o cesion 1", "transferencia o cesion 2",
                         "transferencia o cesion 3", "transferencia o cesion 4", "transferencia o cesion 5",
                         "transferencia o cesion 6", "transferencia o cesion 7", "transferencia o cesion 8",
                         "transferencia o cesion 9", "domicilio", "localidad", "telefono", "010101", "cant cuotas",
                         "000000000100", "Linea de datos libre 1", "Linea de datos libre 2", "Linea de datos libre 3",
                         "Linea de datos libre 4");
                 }},
                {"Doc. pagaré", [](C& c) {
                     // The pay note itself is the only named step, and the only frame this index
                     // sends.
                     return c.CmdNFHPayNote("000000000100", "fecha de pago", "nombre acreedor", "moneda",
                                            "monto en letras 1", "monto en letras 2", "texto libre", "titular",
                                            "12345678");
                 }}};
    case 9:
        return {{"Doc. recibo X", [](C& c) {
                     return c.CmdNFHReceiptX(true, true, true, "12345678", "nombre del comprador 1",
                                             "nombre del comprador 2", "domicilio del comprador 1",
                                             "domicilio del comprador 2", 0, "nro documento", 5, "12345678",
                                             "monto en letras 1", "monto en letras 2", "monto en letras 3",
                                             "Linea de concepto 1", "Linea de concepto 2", "Linea de concepto 3",
                                             "Linea de concepto 4", "000000000100", "Linea de datos libre 1",
                                             "Linea de datos libre 2", "Linea de datos libre 3");
                 }}};
    case 10:
        return {{"Doc. aviso de operaciones de crédito", [](C& c) {
                     return c.CmdNFHCreditOperWarn(true, true, "12345678", "12354678", "Linea de datos libre 1",
                                                   "Linea de datos libre 2", "Linea de datos libre 3", "100",
                                                   "cant cuotas", "100", "010101", "sucursal", "nro interno",
                                                   "Linea de datos libre 4", "Linea de datos libre 5",
                                                   "Linea de datos libre 6", "Linea de datos libre 7", "nombre",
                                                   "nro documento");
                 }}};
    default:
        return {};
    }
}

// One step; the control reports it as "Reporte Z".
inline std::vector<THostStep> ZReportSteps()
{
    return {{"Reporte Z", [](C& c) { return c.CmdZReport(); }}};
}

// One step with the X report's flag set to true.
inline std::vector<THostStep> XReportSteps()
{
    return {{"Reporte X", [](C& c) { return c.CmdXReport(true); }}};
}

// One step with no arguments.
inline std::vector<THostStep> JournalReportSteps()
{
    return {{"Informe de jornada", [](C& c) { return c.CmdJrnlInfo(); }}};
}

} // namespace kelt::testing
