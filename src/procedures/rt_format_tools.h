#pragma once
// Header, trailer and establishment lines in their two forms. The technician
// edits a markup line: plain text in which "^" and a letter switch one
// attribute on (lower case) or off (upper case), "^^" is a literal "^" and
// "^b" plus six characters starts a barcode. The printer takes a printer
// line: characters with ESC and an attribute byte wherever the attributes
// change, the barcode's five parameter bytes after the byte that sets it.
//
// Both forms are byte strings in the host's code page (Windows-1252), one
// byte per character, as the component sends them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelt {

class TKELTRTFormatTools {
public:
    static constexpr char kEsc = '\x1B';

    // Bits of the attribute byte, the same in both forms.
    static constexpr uint8_t fmtEmphasized = 0x01;
    static constexpr uint8_t fmtUnderlined = 0x02;
    static constexpr uint8_t fmtDoubleWidth = 0x04;
    static constexpr uint8_t fmtDoubleHeight = 0x08;
    static constexpr uint8_t fmtInverted = 0x10;
    static constexpr uint8_t fmtColor = 0x20;
    static constexpr uint8_t fmtBarcode = 0x80;

    // Letters of the six attribute codes, in bit order ("^e" sets bit 0).
    static constexpr const char* kCodeLetters = "euwhic";
    // Length of a whole barcode code: "^b", type, two height digits, width,
    // position, font.
    static constexpr size_t kBarcodeCodeLength = 8;

    std::string ToPrinterText(const std::string& markup) const;
    std::string FromPrinterText(const std::string& printerLine) const;
    // The attribute byte in effect after the first n characters of the
    // markup line (n beyond the end reads the whole line).
    uint8_t FlagsAt(const std::string& markup, size_t n) const;

    // The markup code ("^b" and six characters) of a barcode with these
    // parameters: type 0 to 8 as listed by the editor, height 0 to 255,
    // width digit, human-readable-text position 0 to 3, font 0 or 1.
    static std::string BarcodeCode(int type, int height, int width, int position, int font);
};

} // namespace kelt
