/*
 * Splits the audit answer text into records by table. The first character of each record picks its
 * kind, and the kind fixes the record's length and the 1-based place and width of each field.
 * Daily closings also take their Z number, reduced to letters, digits, "-" and "_", as a
 * section-name suffix. ParseAuditRecords walks the text with FindAuditRecordKind and Cut;
 * TAuditOperation writes the result.
 */
#include "audit_records.h"

#include <cstring>

namespace kelt {

namespace {

constexpr TAuditField kHeaderFields[] = {
    {"CUIT", 2, 11},
    {"RazonSocial", 13, 40},
    {"NumeroSerie", 53, 10},
    {"FechaExtraccion", 63, 6},
    {"PuntoVenta", 69, 4},
    {"NroZInicial", 73, 4},
    {"FechaZInicial", 77, 6},
    {"NroZFinal", 83, 4},
    {"FechaZFinal", 87, 6},
};

constexpr TAuditField kClosingFields[] = {
    {"Fecha", 2, 6},
    {"Numero", 8, 4},
    {"TotalVentas", 12, 9},
    {"TotalImpuestos", 21, 9},
    {"NroUltimoTiqFacBC", 30, 8},
    {"NroUltimoTiqFacA", 38, 8},
    {"TotalNotaCredito", 46, 9},
    {"TotalCreditoFiscal", 55, 9},
    {"NroUltimoNotaCredBC", 64, 8},
    {"NroUltimoNotaCredA", 72, 8},
    {"NroUltimoRemito", 80, 8},
    {"CantDF", 88, 8},
    {"CantDNFH", 96, 8},
    {"CantDNF", 104, 8},
    {"CantNotasCredito", 112, 8},
    {"CantDFCancelados", 120, 8},
    {"CantBloqueos", 128, 4},
};

constexpr TAuditField kSummaryFields[] = {
    {"TotalVentas", 2, 18},
    {"TotalImpuestos", 20, 18},
    {"NroUltimoTiqFacBC", 38, 8},
    {"NroUltimoTiqFacA", 46, 8},
    {"TotalNotaCredito", 54, 18},
    {"TotalCreditoFiscal", 72, 18},
    {"NroUltimoNotaCredBC", 90, 8},
    {"NroUltimoNotaCredA", 98, 8},
    {"NroUltimoRemito", 106, 8},
    {"CantDF", 114, 8},
    {"CantDNFH", 122, 8},
    {"CantDNF", 130, 8},
    {"CantNotasCredito", 138, 8},
    {"CantDFCancelados", 146, 8},
    {"CantBloqueos", 154, 8},
};

// Each length ends where the last field ends: header 87+6-1 = 92, closing 128+4-1 = 131, summary
// 154+8-1 = 161.
constexpr TAuditRecordKind kRecordKinds[] = {
    {"01", "Encabezado", false, 92, kHeaderFields},
    {"23", "CierreZ", true, 131, kClosingFields},
    {"78", "Resumen", false, 161, kSummaryFields},
};

// The Z number of a daily closing: characters 8 to 11.
constexpr TAuditField kClosingNumber = {"Numero", 8, 4};

std::string Cut(std::string_view record, const TAuditField& field)
{
    // A position past the end gives an empty text, and substr clips a field that runs past the
    // end. For position 8 and width 4, indexes 7 to 10 are taken.
    const size_t from = static_cast<size_t>(field.position - 1);
    if (from >= record.size())
        return {};
    return std::string(record.substr(from, static_cast<size_t>(field.width)));
}

// The Z number names a section of the audit file: a "]" or a line break in
// what the printer sent would end the name and forge another section. Only
// the characters a file name keeps stay.
std::string SectionNamePart(std::string text)
{
    // For example, "00]2" becomes "00_2".
    for (char& c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        if (!kept)
            c = '_';
    }
    return text;
}

} // namespace

const TAuditRecordKind* FindAuditRecordKind(char first)
{
    // strchr finds the terminator of every firsts string for '\0', so without this check a zero
    // byte would match the first kind.
    if (first == '\0')
        return nullptr;
    for (const TAuditRecordKind& kind : kRecordKinds)
        if (std::strchr(kind.firsts, first) != nullptr)
            return &kind;
    return nullptr;
}

std::vector<TAuditRecord> ParseAuditRecords(std::string_view text)
{
    std::vector<TAuditRecord> records;
    while (!text.empty()) {
        const TAuditRecordKind* kind = FindAuditRecordKind(text.front());
        // A character that opens no record is dropped by itself, and the scan goes on at the next
        // one.
        if (kind == nullptr) {
            text.remove_prefix(1);
            continue;
        }
        // Near the end of the text substr clips the record short; removing its real size then
        // empties the text and ends the loop.
        const std::string_view record = text.substr(0, static_cast<size_t>(kind->length));
        TAuditRecord parsed;
        parsed.section = kind->section;
        if (kind->numbered)
            parsed.suffix = SectionNamePart(Cut(record, kClosingNumber));
        for (const TAuditField& field : kind->fields)
            parsed.values.emplace_back(field.name, Cut(record, field));
        records.push_back(std::move(parsed));
        text.remove_prefix(record.size());
    }
    return records;
}

} // namespace kelt
