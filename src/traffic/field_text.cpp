#include "traffic/field_text.h"

#include <algorithm>
#include <array>

#include "control/charset.h"

namespace kelt {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Code points of 0x80..0x9F in Windows-1252; 0 where the code page has none.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The printer's bytes for the accented letters and signs of the character set.
constexpr std::array<uint8_t, 16> kPrinterLetters{
    0xAD, 0xA8, 0xB5, 0x90, 0xD6, 0xA5, 0xE0, 0xE9, 0x9A, 0xA0, 0x82, 0xA1, 0xA4, 0xA2, 0xA3, 0x81};

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsControl(uint8_t b) { return b < 0x20 || b == 0x7F; }

bool IsPrinterLetter(uint8_t b)
{
    return std::find(kPrinterLetters.begin(), kPrinterLetters.end(), b) != kPrinterLetters.end();
}

// Length of the attribute sequence at i: ESC and its selector, five more
// bytes after a selector from 0x80 up; cut short by the end of the field.
size_t SequenceLength(const std::string& raw, size_t i)
{
    size_t length = 2;
    if (i + 1 < raw.size() && static_cast<uint8_t>(raw[i + 1]) >= 0x80)
        length = 7;
    return std::min(length, raw.size() - i);
}

bool HoldsText(const std::string& raw)
{
    bool letters = false;
    bool foreign = false;
    for (size_t i = 0; i < raw.size();) {
        const uint8_t b = static_cast<uint8_t>(raw[i]);
        if (b == kEsc) {
            i += SequenceLength(raw, i);
            continue;
        }
        if (IsControl(b))
            return false;
        if (b < 0x80 || IsPrinterLetter(b))
            letters = true;
        else
            foreign = true;
        ++i;
    }
    // Only bytes that no printed text uses (x'FFFF') is a number, not a text.
    return letters || !foreign;
}

} // namespace

std::string Win1252ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0)
            c = kHighControls[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

std::string HexLiteral(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out = "x'";
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    out.push_back('\'');
    return out;
}

TFieldText FieldText(const std::string& raw)
{
    if (!HoldsText(raw))
        return {TFieldKind::Binary, HexLiteral(raw)};

    const std::string host = FromPrinterCharset(raw);
    TFieldText field;
    std::string plain;
    auto flush = [&] {
        field.text += Win1252ToUtf8(plain);
        plain.clear();
    };
    for (size_t i = 0; i < host.size();) {
        const uint8_t b = static_cast<uint8_t>(host[i]);
        if (b == kEsc) {
            const size_t length = SequenceLength(host, i);
            flush();
            field.text += HexLiteral(host.substr(i, length));
            i += length;
        } else {
            plain.push_back(static_cast<char>(b));
            ++i;
        }
    }
    flush();
    return field;
}

} // namespace kelt
