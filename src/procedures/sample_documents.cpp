/*
 * Prints the sample documents of a printer test: a ticket, a ticket invoice or debit note, a
 * credit note, a non-fiscal roll document, the X, Z and journal reports, and eleven homologated
 * non-fiscal documents. Every entry point first calls SyncFP so that no document left open blocks
 * the opening command. Each command then runs as one TPrinterSteps step, so the first refusal or
 * line failure throws and stops the sample. The three fiscal documents share the item texts of
 * TSampleItem and, when complete, the same tail of items, subtotal, adjustments and payment,
 * passed in as command callbacks.
 */
#include "procedures/sample_documents.h"

#include <functional>
#include <string>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

// The texts of the one sales item every fiscal sample carries.
struct TSampleItem {
    // The extra description lines stay empty unless SampleItem is asked for a complete item.
    std::string extra1, extra2, extra3, extra4;
    // Quantity, unit price and the other texts go to the item command as they stand; the fourth
    // and fifth texts stay empty.
    std::string description = "descripcion";
    std::string quantity = "10000";
    std::string unitPrice = "100";
    std::string third = "0";
    std::string fourth, fifth;
};

TSampleItem SampleItem(bool complete)
{
    TSampleItem item;
    if (complete) {
        item.extra1 = "descripcion extra #1";
        item.extra2 = "descripcion extra #2";
        item.extra3 = "descripcion extra #3";
        item.extra4 = "descripcion extra #4";
    }
    return item;
}

// What follows the first item in a complete sample; the fiscal documents
// differ only in which commands they use for it.
struct TCompleteTail {
    // Each callback returns the command's bool result, which the caller passes to steps.Run for
    // checking.
    std::function<bool(TItemType, const TSampleItem&)> item;
    std::function<bool()> subtotal;
    // Discount takes the type, a description and an amount; payment takes a flag and three texts,
    // in the order the document's payment command takes them.
    std::function<bool(TDiscType, const std::string&, const std::string&)> discount;
    std::function<bool(bool, const std::string&, const std::string&, const std::string&)> payment;
};

void RunCompleteTail(TPrinterSteps& steps, const TCompleteTail& tail)
{
    const TSampleItem item = SampleItem(true);
    // Kinds 0 to 3 are each sold once with the complete item, after the first item of kind 0 that
    // the caller has already printed.
    for (TItemType kind : {TItemType{0}, TItemType{1}, TItemType{2}, TItemType{3}})
        steps.Run([&] { return tail.item(kind, item); });
    steps.Run([&] { return tail.subtotal(); });
    // Discount type 1 goes with the surcharge description and type 0 with the discount
    // description, both for "50", and the surcharge is sent first.
    steps.Run([&] { return tail.discount(1, "descripcion recargo", "50"); });
    steps.Run([&] { return tail.discount(0, "descripcion descuento", "50"); });
    // One payment ends the tail; the caller still sends the document's own close command
    // afterwards.
    steps.Run([&] { return tail.payment(false, "descripcion extra pago", "descripcion pago", "2"); });
}

// "Linea de datos libre 1" ... as the samples number their free lines.
std::string Numbered(const char* text, int n)
{
    // Numbered("Linea opcional", 3) gives "Linea opcional 3".
    return std::string(text) + " " + std::to_string(n);
}

std::string Free(int n)
{
    return Numbered("Linea de datos libre", n);
}

// The component prints the service payment without cutting the paper and
// without header, trailer or establishment lines; whatever happens, the next
// document has them back.
class TServicePaymentFlags {
public:
    explicit TServicePaymentFlags(TFPMirraHostControl& fp) : fp_(fp)
    {
        fp_.SetCutPaper(false);
        fp_.SetPrtHdsTrs(false);
        fp_.SetPrtShpLns(false);
    }
    // The destructor sets all three flags to true, and it runs even when the step in between
    // throws.
    ~TServicePaymentFlags()
    {
        fp_.SetCutPaper(true);
        fp_.SetPrtHdsTrs(true);
        fp_.SetPrtShpLns(true);
    }
    // Copying is deleted so that only one object restores the flags.
    TServicePaymentFlags(const TServicePaymentFlags&) = delete;
    TServicePaymentFlags& operator=(const TServicePaymentFlags&) = delete;

private:
    TFPMirraHostControl& fp_;
};

void PrintPayNote(TPrinterSteps& steps)
{
    TFPMirraHostControl& fp = steps.FP();
    // The pay note takes three steps in order: preferences, the optional lines of the next note,
    // then the note itself. A refusal at any step throws before the note prints.
    steps.Run([&] { return fp.SetPayNotePref(true, true, true, true, true, 0, true, true); });
    steps.Run([&] {
        // Nine transfer lines numbered 1 to 9 and four free lines fill the optional lines of the
        // pay note that comes next.
        return fp.SetNextPayNoteOptionalLines(
            "12345678", "lugar y fecha", "lugar y fecha opcional 1", "lugar y fecha opcional 2", "marco legal 1",
            "marco legal 2", Numbered("transferencia o cesion", 1), Numbered("transferencia o cesion", 2),
            Numbered("transferencia o cesion", 3), Numbered("transferencia o cesion", 4),
            Numbered("transferencia o cesion", 5), Numbered("transferencia o cesion", 6),
            Numbered("transferencia o cesion", 7), Numbered("transferencia o cesion", 8),
            Numbered("transferencia o cesion", 9), "domicilio", "localidad", "telefono", "010101", "cant cuotas",
            "000000000100", Free(1), Free(2), Free(3), Free(4));
    });
    steps.Run([&] {
        return fp.CmdNFHPayNote("000000000100", "fecha de pago", "nombre acreedor", "moneda", "monto en letras 1",
                                "monto en letras 2", "texto libre", "titular", "12345678");
    });
}

} // namespace

void PrintSampleTicket(TPrinterSteps& steps, bool complete)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    steps.Run([&] { return fp.CmdTckOpen(true, true); });
    const TSampleItem first = SampleItem(complete);
    // The same item callback serves the first item and the complete tail, so both use the same
    // command with the same fixed flag.
    auto item = [&fp](TItemType kind, const TSampleItem& i) {
        return fp.CmdTckItem(kind, false, i.extra1, i.extra2, i.extra3, i.extra4, i.description, i.quantity,
                             i.unitPrice, i.third, i.fourth, i.fifth);
    };
    // The first item is sold with kind 0 and is the only item of a short sample.
    steps.Run([&] { return item(0, first); });
    if (complete) {
        // Subtotal, discount and payment are bound to the ticket's own commands; the
        // ticket-invoice and credit-note samples bind theirs the same way.
        RunCompleteTail(steps, {item, [&fp] { return fp.CmdTckSubtotal(true); },
                                [&fp](TDiscType t, const std::string& d, const std::string& a) {
                                    return fp.CmdTckDiscount(t, d, a);
                                },
                                [&fp](bool f, const std::string& e, const std::string& d, const std::string& a) {
                                    return fp.CmdTckPayment(f, e, d, a);
                                }});
    }
    // The close runs for a short sample too, which then holds only the one item.
    steps.Run([&] { return fp.CmdTckClose(false, false); });
}

void PrintSampleTicketInvoice(TPrinterSteps& steps, bool complete, bool debitNote)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    steps.Run([&] {
        // debitNote picks a debit note in the same opening command. complete adds the second buyer
        // name, the extra address lines, the remito lines and the tourist line, which are sent
        // empty otherwise.
        return fp.CmdTckInvOpen(false, true, true, false, debitNote, "Nombre del Comprador 1",
                                complete ? "Nombre del Comprador 2" : "", "Domicilio del comprador 1",
                                complete ? "Domicilio del comprador 2" : "",
                                complete ? "Domicilio del comprador 3" : "", 0, "12345678", 5,
                                complete ? "Linea de remitos asociados 1" : "",
                                complete ? "Linea de remitos asociados 2" : "",
                                complete ? "Linea de cheque de reintegro para turista" : "");
    });
    const TSampleItem first = SampleItem(complete);
    auto item = [&fp](TItemType kind, const TSampleItem& i) {
        return fp.CmdTckInvItem(kind, true, false, i.extra1, i.extra2, i.extra3, i.extra4, i.description,
                                i.quantity, i.unitPrice, i.third, i.fourth, i.fifth);
    };
    steps.Run([&] { return item(0, first); });
    if (complete) {
        RunCompleteTail(steps, {item, [&fp] { return fp.CmdTckInvSubtotal(true, 0); },
                                [&fp](TDiscType t, const std::string& d, const std::string& a) {
                                    return fp.CmdTckInvDiscount(t, d, a);
                                },
                                [&fp](bool f, const std::string& e, const std::string& d, const std::string& a) {
                                    return fp.CmdTckInvPayment(f, e, d, a);
                                }});
    }
    steps.Run([&] { return fp.CmdTckInvClose(false, false); });
}

void PrintSampleCreditNote(TPrinterSteps& steps, bool complete)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    steps.Run([&] {
        // Unlike the ticket invoice, the first remito line is sent even in a short sample, and the
        // originating-document text is always sent.
        return fp.CmdCrNtOpen(false, "Nombre del Comprador 1", complete ? "Nombre del Comprador 2" : "",
                              "Domicilio del comprador 1", complete ? "Domicilio del comprador 2" : "",
                              complete ? "Domicilio del comprador 3" : "", 0, "12345678", 5,
                              "Linea de remitos asociados 1", complete ? "Linea de remitos asociados 2" : "",
                              "comprobante de origen");
    });
    const TSampleItem first = SampleItem(complete);
    auto item = [&fp](TItemType kind, const TSampleItem& i) {
        return fp.CmdCrNtItem(kind, true, false, i.extra1, i.extra2, i.extra3, i.extra4, i.description,
                              i.quantity, i.unitPrice, i.third, i.fourth, i.fifth);
    };
    steps.Run([&] { return item(0, first); });
    if (complete) {
        RunCompleteTail(steps, {item, [&fp] { return fp.CmdCrNtSubtotal(true, 0); },
                                [&fp](TDiscType t, const std::string& d, const std::string& a) {
                                    return fp.CmdCrNtDiscount(t, d, a);
                                },
                                [&fp](bool f, const std::string& e, const std::string& d, const std::string& a) {
                                    return fp.CmdCrNtPayment(f, e, d, a);
                                }});
    }
    steps.Run([&] { return fp.CmdCrNtClose(false, 0); });
}

void PrintSampleNonFiscal(TPrinterSteps& steps)
{
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    // Opens a non-fiscal document on the roll station, prints one line and closes it, in three
    // steps.
    steps.Run([&] { return fp.CmdNFOpen(stRoll, true); });
    // The line is 16 dashes, " Linea DNF " and 15 dashes, 42 characters in all.
    steps.Run([&] { return fp.CmdNFText(std::string(16, '-') + " Linea DNF " + std::string(15, '-')); });
    steps.Run([&] { return fp.CmdNFClose(true); });
}

void PrintXReport(TPrinterSteps& steps)
{
    // Reports also sync first, so an open document is cancelled before the report is requested.
    steps.SyncFP();
    steps.Run([&] { return steps.FP().CmdXReport(true); });
}

void PrintZReport(TPrinterSteps& steps)
{
    // The Z report runs in one step after the sync; its command takes no arguments.
    steps.SyncFP();
    steps.Run([&] { return steps.FP().CmdZReport(); });
}

void PrintJournalReport(TPrinterSteps& steps)
{
    steps.SyncFP();
    steps.Run([&] { return steps.FP().CmdJrnlInfo(); });
}

// Names are listed in the order of PrintSampleHomologated's cases, so index n names case n.
const std::array<const char*, HomologatedSampleCount>& HomologatedSampleNames()
{
    // The array is static, so the returned reference stays valid for the life of the program.
    static constexpr std::array<const char*, HomologatedSampleCount> names = {
        "Tarjeta de Crédito/Débito/Talón Promocional",
        "Farmacia",
        "Talón de Estacionamiento",
        "Talón de Reparto a domicilio",
        "Talón de Cobro de servicios",
        "Ingreso/Retiro de dinero",
        "Talón de Cambio",
        "Talón de Cuenta corriente",
        "Pagaré",
        "Recibo X",
        "Aviso de Operación de Crédito",
    };
    return names;
}

void PrintSampleHomologated(TPrinterSteps& steps, int kind)
{
    // An unknown kind is refused before anything is sent, including the sync.
    if (kind < 0 || kind >= HomologatedSampleCount)
        throw EProcedureError("Tipo de documento no fiscal homologado desconocido: " + std::to_string(kind));
    TFPMirraHostControl& fp = steps.FP();
    steps.SyncFP();
    switch (kind) {
    case 0:
        steps.Run([&] {
            // Each field gets a text naming it, and the six free lines come from Free(1) to
            // Free(6).
            return fp.CmdNFHCreditCard(true, true, true, true, true, 0, "<-- tipo de tarjeta", "<-- tarjeta",
                                       "<-- cliente", "010101", "<-- nro de establecimiento", "<-- nro de cupon",
                                       "<-- nro de comprobante", "<-- cod de autorizacion", "<-- operacion",
                                       "<-- importe", "<-- cant de cuotas", "<-- moneda", "<-- nro de terminal",
                                       "<-- nro de lote", "<-- nro de T.P.V.", "<-- nro de id. de sucursal",
                                       "<-- operador", "<-- doc de referencia", Free(1), Free(2), Free(3),
                                       Free(4), Free(5), Free(6));
        });
        break;
    case 1:
        steps.Run([&] {
            return fp.CmdNFHPharmacy(true, true, true, true, true, true, true, true, "<-- obra social",
                                     "<-- coseguro 1", "<-- coseguro 2", "<-- coseguro 3", "010101",
                                     "<-- nombre del afiliado", "<-- nro de afiliado", "<-- domicilio 1",
                                     "<-- domicilio 2", "<-- nro de establecimiento", "<-- nro de cupon",
                                     "<-- datos extra 1", "<-- datos extra 2", Free(1), Free(2), Free(3), Free(4),
                                     Free(5), Free(6));
        });
        break;
    case 2:
        // Parking takes a plate text, two six-digit texts, two free lines and a barcode text.
        steps.Run([&] { return fp.CmdNFHParking("patente", "010101", "000000", Free(1), Free(2), "cod de barra"); });
        break;
    case 3:
        steps.Run([&] {
            return fp.CmdNFHDelivery("Linea de domicilio 1", "Linea de domicilio 2", "Linea de domicilio 3",
                                     Free(1), Free(2), Free(3), Free(4));
        });
        break;
    // The braces scope the flags object to this case, so the component's flags are restored right
    // after the service payment step, or as it throws.
    case 4: {
        const TServicePaymentFlags flags(fp);
        steps.Run([&] {
            // Nine optional lines, "Linea opcional 1" to "Linea opcional 9", follow the first five
            // arguments.
            return fp.CmdNFHServicePayment(stRoll, "titulo", "date", "param", "100",
                                           Numbered("Linea opcional", 1), Numbered("Linea opcional", 2),
                                           Numbered("Linea opcional", 3), Numbered("Linea opcional", 4),
                                           Numbered("Linea opcional", 5), Numbered("Linea opcional", 6),
                                           Numbered("Linea opcional", 7), Numbered("Linea opcional", 8),
                                           Numbered("Linea opcional", 9));
        });
        break;
    }
    case 5:
        steps.Run([&] {
            return fp.CmdNFHMoneyInOut(true, true, true, true, "100", Free(1), Free(2), Free(3), Free(4), Free(5),
                                       Free(6));
        });
        break;
    case 6:
        steps.Run([&] { return fp.CmdNFHChangeCoupon(Free(1), Free(2), Free(3), Free(4)); });
        break;
    case 7:
        steps.Run([&] { return fp.CmdNFHCurAcntCoupon(true, true, true, true, Free(1), Free(2), Free(3)); });
        break;
    case 8:
        // The pay note needs three commands, so it has a function of its own.
        PrintPayNote(steps);
        break;
    case 9:
        steps.Run([&] {
            return fp.CmdNFHReceiptX(true, true, true, "12345678", "nombre del comprador 1",
                                     "nombre del comprador 2", "domicilio del comprador 1",
                                     "domicilio del comprador 2", 0, "nro documento", 5, "12345678",
                                     "monto en letras 1", "monto en letras 2", "monto en letras 3",
                                     "Linea de concepto 1", "Linea de concepto 2", "Linea de concepto 3",
                                     "Linea de concepto 4", "000000000100", Free(1), Free(2), Free(3));
        });
        break;
    case 10:
        // "12354678" is the sample's own second number, not a copy of the first.
        steps.Run([&] {
            return fp.CmdNFHCreditOperWarn(true, true, "12345678", "12354678", Free(1), Free(2), Free(3), "100",
                                           "cant cuotas", "100", "010101", "sucursal", "nro interno", Free(4),
                                           Free(5), Free(6), Free(7), "nombre", "nro documento");
        });
        break;
    }
}

} // namespace kelt
