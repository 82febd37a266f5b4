/*
 * Builds the command steps the tests send to MirraSim; each step is a command word, an extension
 * word and a list of fields. The ticket, invoice and credit-note samples open a document, send one
 * item, optionally add CompleteTail's further items, subtotal, adjustments and payment, and then
 * close with the NoReplaceLines fields. SampleItem and BuyerFields supply the fixed field layouts
 * those steps share. HomologatedSamples returns eleven one-command documents that tests pick by
 * index, so their order matters to those tests.
 */
#pragma once
// The workbench's sample documents as the command frames the host sends for
// them (cut paper, headers and trailers, establishment lines all on).

#include <string>
#include <vector>

#include "mirra_sim.h"

namespace kelt {

// Ten fields: four extra descriptions, blank when not complete so the rest keep their places, then
// six item fields.
inline TFieldList SampleItem(bool complete)
{
    // TFieldList(4) gives four empty fields, not an empty list.
    TFieldList extras = complete ? TFieldList{"descripcion extra #1", "descripcion extra #2", "descripcion extra #3",
                                              "descripcion extra #4"}
                                 : TFieldList(4);
    return Concat(extras, {"descripcion", "10000", "100", "0", "", ""});
}

// Items 2 to 5 of kinds 0, 1, 2, 3, subtotal, surcharge, discount, payment.
inline std::vector<TStep> CompleteTail(uint16_t group, uint16_t itemBits)
{
    std::vector<TStep> steps;
    // The group's low byte picks the step: group | 0x02 sends an item, 0x03 the subtotal, 0x04 the
    // surcharge with extension 1 or the discount with extension 0, 0x05 a payment; e.g. group
    // 0x0B00 sends items as 0x0B02.
    for (uint16_t kind : {0x0000, 0x0001, 0x0004, 0x0005})
        steps.push_back({static_cast<uint16_t>(group | 0x02), static_cast<uint16_t>(kind | itemBits),
                         SampleItem(true)});
    steps.push_back({static_cast<uint16_t>(group | 0x03), 0, {}});
    steps.push_back({static_cast<uint16_t>(group | 0x04), 1, {"descripcion recargo", "50"}});
    steps.push_back({static_cast<uint16_t>(group | 0x04), 0, {"descripcion descuento", "50"}});
    steps.push_back({static_cast<uint16_t>(group | 0x05), 0, {"descripcion extra pago", "descripcion pago", "2"}});
    return steps;
}

inline std::vector<TStep> TicketSample(bool complete)
{
    std::vector<TStep> steps{{0x0A01, 0x0180}, {0x0A02, 0x0000, SampleItem(complete)}};
    if (complete) {
        auto tail = CompleteTail(0x0A00, 0);
        steps.insert(steps.end(), tail.begin(), tail.end());
    }
    // Every document closes with extension 1 and the fields that keep the default header and
    // trailer.
    steps.push_back({0x0A06, 0x0001, NoReplaceLines()});
    return steps;
}

inline TFieldList BuyerFields(bool complete, const std::string& lastLine, bool creditNote)
{
    // Eleven positional fields; blank strings hold unused places so later fields such as "D",
    // "12345678" and "F" keep their positions. The first remitos line is filled for complete
    // documents and for every credit note.
    return {"Nombre del Comprador 1",
            complete ? "Nombre del Comprador 2" : "",
            "Domicilio del comprador 1",
            complete ? "Domicilio del comprador 2" : "",
            complete ? "Domicilio del comprador 3" : "",
            "D",
            "12345678",
            "F",
            complete || creditNote ? "Linea de remitos asociados 1" : "",
            complete ? "Linea de remitos asociados 2" : "",
            lastLine};
}

inline std::vector<TStep> InvoiceSample(bool complete, bool debitNote)
{
    // Setting 0x2000 on top of 0x0180 turns the same open into a debit note, which the documents
    // test expects to print as TIQUE NOTA DE DEBITO B.
    const uint16_t open = static_cast<uint16_t>(0x0180 | (debitNote ? 0x2000 : 0));
    std::vector<TStep> steps{
        {0x0B01, open, BuyerFields(complete, complete ? "Linea de cheque de reintegro para turista" : "", false)},
        {0x0B02, 0x0008, SampleItem(complete)}};
    if (complete) {
        auto tail = CompleteTail(0x0B00, 0x0008);
        steps.insert(steps.end(), tail.begin(), tail.end());
    }
    steps.push_back({0x0B06, 0x0001, NoReplaceLines()});
    return steps;
}

inline std::vector<TStep> CreditNoteSample(bool complete)
{
    std::vector<TStep> steps{{0x0D01, 0x0000, BuyerFields(complete, "comprobante de origen", true)},
                             {0x0D02, 0x0008, SampleItem(complete)}};
    if (complete) {
        auto tail = CompleteTail(0x0D00, 0x0008);
        steps.insert(steps.end(), tail.begin(), tail.end());
    }
    // The credit note's close takes one field more than the others, a "0" after the no-replace
    // fields.
    steps.push_back({0x0D06, 0x0001, Concat(NoReplaceLines(), {"0"})});
    return steps;
}

inline std::vector<TStep> NonFiscalSample()
{
    return {{0x0E01, 0x0000},
            {0x0E02, 0, {"---------------- Linea DNF ---------------"}},
            {0x0E06, 0x0001, NoReplaceLines()}};
}

// Inclusive at both ends: Numbered("x", 1, 3) gives "x 1", "x 2", "x 3"; from above to gives an
// empty list.
inline TFieldList Numbered(const std::string& text, int from, int to)
{
    TFieldList fields;
    for (int i = from; i <= to; ++i)
        fields.push_back(text + " " + std::to_string(i));
    return fields;
}

// The eleven homologated documents, one command each.
inline std::vector<TStep> HomologatedSamples()
{
    // Appended to every sample except index 4, which is sent without replace fields.
    const TFieldList replace = NoReplaceLines();
    // Tests address these by index 0 to 10, so inserting or reordering entries changes which
    // document each test checks.
    return {
        {0x0F01, 0x0CF9,
         Concat(Concat({"<-- tipo de tarjeta", "<-- tarjeta", "<-- cliente", "010101", "<-- nro de establecimiento",
                        "<-- nro de cupon", "<-- nro de comprobante", "<-- cod de autorizacion", "<-- operacion",
                        "<-- importe", "<-- cant de cuotas", "<-- moneda", "<-- nro de terminal", "<-- nro de lote",
                        "<-- nro de T.P.V.", "<-- nro de id. de sucursal", "<-- operador", "<-- doc de referencia"},
                       Numbered("Linea de datos libre", 1, 6)),
                replace)},
        {0x0F02, 0x0DFF,
         Concat(Concat({"<-- obra social", "<-- coseguro 1", "<-- coseguro 2", "<-- coseguro 3", "010101",
                        "<-- nombre del afiliado", "<-- nro de afiliado", "<-- domicilio 1", "<-- domicilio 2",
                        "<-- nro de establecimiento", "<-- nro de cupon", "<-- datos extra 1", "<-- datos extra 2"},
                       Numbered("Linea de datos libre", 1, 6)),
                replace)},
        {0x0F03, 0x0C01,
         Concat({"patente", "010101", "000000", "Linea de datos libre 1", "Linea de datos libre 2", "cod de barra"},
                replace)},
        {0x0F04, 0x0C01, Concat(Concat(Numbered("Linea de domicilio", 1, 3), Numbered("Linea de datos libre", 1, 4)),
                                replace)},
        {0x0F05, 0x0003, Concat({"titulo", "date", "param", "100"}, Numbered("Linea opcional", 1, 9))},
        {0x0F06, 0x0D71, Concat(Concat({"100"}, Numbered("Linea de datos libre", 1, 6)), replace)},
        {0x0F07, 0x0C01, Concat(Numbered("Linea de datos libre", 1, 4), replace)},
        {0x0F08, 0x0CF1, Concat(Numbered("Linea de datos libre", 1, 3), replace)},
        {0x0F09, 0x3CF9, Concat(TFieldList{"", "000000000100", "", "", "", "fecha de pago", "", "",
                                           "nombre acreedor", "moneda", "monto en letras 1", "monto en letras 2",
                                           "texto libre", "", "", "", "", "", "", "", "", "", "titular", "12345678",
                                           "", "", "", "", "", "", "", "", "", ""},
                                replace)},
        {0x0F0A, 0x0C39,
         Concat(Concat(Concat({"12345678", "nombre del comprador 1", "nombre del comprador 2",
                               "domicilio del comprador 1", "domicilio del comprador 2", "D", "nro documento", "F",
                               "12345678"},
                              Numbered("monto en letras", 1, 3)),
                       Concat(Numbered("Linea de concepto", 1, 4), {"000000000100"})),
                Concat(Numbered("Linea de datos libre", 1, 3), replace))},
        {0x0F0B, 0x0C19,
         Concat(Concat(Concat({"12345678", "12354678"}, Numbered("Linea de datos libre", 1, 3)),
                       Concat({"100", "cant cuotas", "100", "010101", "sucursal", "nro interno"},
                              Numbered("Linea de datos libre", 4, 7))),
                Concat({"nombre", "nro documento"}, replace))},
    };
}

} // namespace kelt
