/*
 * Converts between the technician's markup lines and the printer's ESC-attribute lines in both
 * directions. ToPrinterText and FlagsAt share one left-to-right scan that gathers attribute
 * changes and writes them as one ESC byte just before the next character. FromPrinterText compares
 * each attribute byte with the previous one to emit on and off codes, then expands the barcode's
 * five parameter bytes back into six markup characters. BarcodeCode builds the markup code that
 * the scan consumes.
 */
#include "procedures/rt_format_tools.h"

#include <cctype>
#include <cstring>

namespace kelt {

namespace {

using Tools = TKELTRTFormatTools;

// The bit a code letter switches; 0 for a letter that is no attribute code.
uint8_t CodeBit(char letter)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    // A letter whose lower case is the nul character is excluded first, because strchr would find
    // the string's terminator and yield bit 6.
    const char* at = lower ? std::strchr(Tools::kCodeLetters, lower) : nullptr;
    return at ? static_cast<uint8_t>(1u << (at - Tools::kCodeLetters)) : 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int DigitValue(char c)
{
    // Any non-digit counts as 0.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

const char kHex[] = "0123456789ABCDEF";

// One pass over a markup line: the printer line it makes and the attribute
// byte in effect at its end.
struct TMarkupScan {
    std::string out;
    uint8_t attributes = 0;
    // Set by a code and cleared by Flush, so several codes before one character merge into one ESC
    // byte: "^e^uA" gives ESC, 0x03, 'A'.
    bool pending = false;

    void Flush()
    {
        if (!pending)
            return;
        out += Tools::kEsc;
        out += static_cast<char>(attributes);
        pending = false;
    }

    // Reads the barcode code whose "^b" ends just before at; false when the
    // rest of the line cannot be converted.
    bool Barcode(const std::string& markup, size_t& at)
    {
        // The barcode bit is set and flushed at once, so the parameter bytes follow its ESC byte
        // directly instead of waiting for a character.
        attributes |= Tools::fmtBarcode;
        pending = true;
        Flush();
        // Six characters must remain after "^b"; otherwise the scan stops and the rest of the line
        // is not converted.
        if (markup.size() - at < Tools::kBarcodeCodeLength - 2)
            return false;
        const char type = markup[at];
        if (type < '0' || type > '8')
            return false;
        // Type digits 0 to 8 become 'A' to 'I', the two height characters become one byte (0 when
        // either is not hex), and width, position and font become raw bytes 0 to 9: "^b30A210"
        // gives 'D', 0x0A, 0x02, 0x01, 0x00.
        out += static_cast<char>('A' + (type - '0'));
        const int high = HexDigit(markup[at + 1]);
        const int low = HexDigit(markup[at + 2]);
        out += static_cast<char>(high < 0 || low < 0 ? 0 : high * 16 + low);
        out += static_cast<char>(DigitValue(markup[at + 3]));
        out += static_cast<char>(DigitValue(markup[at + 4]));
        out += static_cast<char>(DigitValue(markup[at + 5]));
        at += Tools::kBarcodeCodeLength - 2;
        return true;
    }

    void Run(const std::string& markup)
    {
        size_t i = 0;
        while (i < markup.size()) {
            const char c = markup[i];
            // A '^' that ends the line is copied as text.
            if (c != '^' || i + 1 == markup.size()) {
                Flush();
                out += c;
                ++i;
                continue;
            }
            const char code = markup[i + 1];
            i += 2;
            if (code == '^') {
                Flush();
                out += '^';
            } else if (code == 'b') {
                if (!Barcode(markup, i))
                    return;
            } else if (const uint8_t bit = CodeBit(code)) {
                if (std::islower(static_cast<unsigned char>(code)))
                    attributes |= bit;
                else
                    attributes &= static_cast<uint8_t>(~bit);
                pending = true;
            }
            // Any other code is dropped.
        }
        // A change that no character follows is dropped.
    }
};

// The markup digit of a barcode parameter byte; -1 when the byte is not one.
int TypeDigit(unsigned char b)
{
    // Raw values 0 to 6 and the letters 'A' to 'I' both map to a type digit; ToPrinterText writes
    // the letter form.
    if (b <= 6)
        return b;
    if (b >= 'A' && b <= 'I')
        return b - 'A';
    return -1;
}

int SmallDigit(unsigned char b, int max)
{
    if (b <= max)
        return b;
    if (b >= '0' && b <= '0' + max)
        return b - '0';
    return -1;
}

} // namespace

std::string TKELTRTFormatTools::ToPrinterText(const std::string& markup) const
{
    TMarkupScan scan;
    scan.Run(markup);
    return std::move(scan.out);
}

uint8_t TKELTRTFormatTools::FlagsAt(const std::string& markup, size_t n) const
{
    TMarkupScan scan;
    // A cut inside a code leaves a trailing '^' that is read as text; attribute changes not yet
    // flushed still count in the result.
    scan.Run(n < markup.size() ? markup.substr(0, n) : markup);
    return scan.attributes;
}

std::string TKELTRTFormatTools::FromPrinterText(const std::string& printerLine) const
{
    std::string out;
    uint8_t previous = 0;
    size_t i = 0;
    while (i < printerLine.size()) {
        const char c = printerLine[i];
        if (c != kEsc || i + 1 == printerLine.size()) {
            // A literal '^' is doubled so that ToPrinterText reads it back as one.
            if (c == '^')
                out += '^';
            out += c;
            ++i;
            continue;
        }
        const auto attributes = static_cast<uint8_t>(printerLine[i + 1]);
        i += 2;
        const uint8_t set = attributes & static_cast<uint8_t>(~previous);
        const uint8_t cleared = previous & static_cast<uint8_t>(~attributes);
        // Only the six letter bits 0 to 5 are written as codes; the barcode bit is handled below
        // and bit 6 is dropped.
        for (int bit = 0; kCodeLetters[bit]; ++bit)
            if (set & (1u << bit))
                out += {'^', kCodeLetters[bit]};
        for (int bit = 0; kCodeLetters[bit]; ++bit)
            if (cleared & (1u << bit))
                out += {'^', static_cast<char>(std::toupper(static_cast<unsigned char>(kCodeLetters[bit])))};
        previous = attributes;
        if (!(set & fmtBarcode))
            continue;

        out += "^b";
        // Fewer than five parameter bytes, or a type, position or font byte out of range, ends the
        // line after what has been written so far.
        if (printerLine.size() - i < 5)
            return out;
        const auto at = [&](size_t k) { return static_cast<unsigned char>(printerLine[i + k]); };
        const int type = TypeDigit(at(0));
        if (type < 0)
            return out;
        out += static_cast<char>('0' + type);
        out += kHex[at(1) >> 4];
        out += kHex[at(1) & 0x0F];
        // Width is written as decimal text, so a byte above 9 gives more than one character.
        out += std::to_string(at(2));
        const int position = SmallDigit(at(3), 3);
        if (position < 0)
            return out;
        out += static_cast<char>('0' + position);
        const int font = SmallDigit(at(4), 1);
        if (font < 0)
            return out;
        out += static_cast<char>('0' + font);
        i += 5;
    }
    return out;
}

std::string TKELTRTFormatTools::BarcodeCode(int type, int height, int width, int position, int font)
{
    std::string code = "^b";
    code += static_cast<char>('0' + type);
    code += kHex[(height >> 4) & 0x0F];
    code += kHex[height & 0x0F];
    code += std::to_string(width);
    code += static_cast<char>('0' + position);
    code += static_cast<char>('0' + font);
    return code;
}

} // namespace kelt
