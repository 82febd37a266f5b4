#pragma once
// Text in UTF-8, as programs outside the component hold it, and text as the
// component and the printer take it.
//
// The component's own contract is single-byte: every print argument (a P
// field, AddPrintField) is host text in Windows-1252, and the component turns
// sixteen Spanish letters and signs into the printer's code page (850); data
// arguments (D fields) travel as they stand. These functions cross from UTF-8
// to that contract and back, so that the printer prints each character as
// itself:
//
// - ASCII passes unchanged, control bytes included.
// - Every other character the printer's code page has and the field can carry
//   reaches the printer as itself: the sixteen through the component's table,
//   the rest of code page 850 (ç, à, ö, ¿, °, ...) as the printer's own byte.
// - A character the printer cannot print is replaced, and counted: a letter
//   by the same letter without its accent or stroke (ã a, ł l), a few signs by
//   their ASCII spelling (ß ss, æ ae, œ oe, € EUR, “ ” ", ‘ ’ ', – — -, … ...),
//   anything else, and a byte that is not UTF-8, by '?'.
// - An attribute sequence of the printer (ESC, its selector byte, and five
//   more bytes when the selector is 0x80 or above) passes byte for byte, both
//   ways, as the component passes it.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelt {

enum class TPrinterField {
    Print,  // a P field: host text, converted by the component's table
    Data,   // a D field: sent as it stands
};

struct TPrinterText {
    std::string text;         // what the component's argument of that kind takes
    size_t unprintable = 0;   // characters replaced because the printer lacks them
};

TPrinterText Utf8ToPrinterText(std::string_view utf8, TPrinterField field = TPrinterField::Print);

// The printer's own bytes, as an answer field carries them (GetExtraField),
// as UTF-8: code page 850 throughout, attribute sequences byte for byte.
std::string PrinterBytesToUtf8(std::string_view printerBytes);

} // namespace kelt
