#include "control/printer_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "control/charset.h"

namespace kelt {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr size_t kLongSequence = 7;

// Code page 850, bytes 0x80 to 0xFF.
constexpr std::array<uint16_t, 128> kCp850High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The letters of U+00C0..U+017F without their accents, strokes or hooks.
constexpr std::string_view kBaseLetters =
    "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUYT?aaaaaa?ceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char32_t kFirstBaseLetter = 0xC0;

struct TSpelling {
    char32_t codePoint;
    std::string_view ascii;
};

// Signs a printer lacks that people type or paste all the same.
constexpr TSpelling kSpellings[] = {
    {0x00C6, "AE"}, {0x00E6, "ae"}, {0x00DF, "ss"}, {0x0132, "IJ"}, {0x0133, "ij"},
    {0x0152, "OE"}, {0x0153, "oe"}, {0x00B1, "+/-"}, {0x00BE, "3/4"}, {0x00B7, "."},
    {0x00B3, "3"},  {0x2018, "'"},  {0x2019, "'"},  {0x201A, "'"},  {0x2032, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x2033, "\""}, {0x2010, "-"},
    {0x2011, "-"},  {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},  {0x2212, "-"},
    {0x2026, "..."}, {0x20AC, "EUR"}, {0x2007, " "}, {0x2009, " "}, {0x202F, " "},
};

// Where each printer byte comes from in a field of each kind: the host byte
// that becomes it, or none when the field cannot carry it.
struct TByteRoutes {
    std::array<std::optional<unsigned char>, 256> print;
    std::array<std::optional<unsigned char>, 256> data;
};

TByteRoutes MakeRoutes()
{
    TByteRoutes routes;
    for (int b = 0; b < 256; ++b)
        routes.data[b] = static_cast<unsigned char>(b);
    // Each host byte reaches the printer as the byte the component's table
    // makes of it; a printer byte no host byte becomes (the value of one of
    // the table's own host bytes, say ß's 0xE1) cannot go in a print field.
    for (int h = 0; h < 256; ++h) {
        const std::string printer = ToPrinterCharset(std::string(1, static_cast<char>(h)));
        routes.print[static_cast<unsigned char>(printer[0])] = static_cast<unsigned char>(h);
    }
    return routes;
}

const TByteRoutes& Routes()
{
    static const TByteRoutes routes = MakeRoutes();
    return routes;
}

std::optional<unsigned char> PrinterByteOf(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    const auto at = std::find(kCp850High.begin(), kCp850High.end(), cp);
    if (at == kCp850High.end())
        return std::nullopt;
    return static_cast<unsigned char>(0x80 + (at - kCp850High.begin()));
}

// The code point of the UTF-8 sequence at i, moving i past it; none for a
// malformed sequence (i then moves by one byte).
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& i)
{
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (s.size() - i < static_cast<size_t>(extra))
        return std::nullopt;
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += static_cast<size_t>(extra);
    return cp;
}

std::string_view Replacement(char32_t cp)
{
    for (const TSpelling& s : kSpellings)
        if (s.codePoint == cp)
            return s.ascii;
    if (cp >= kFirstBaseLetter && cp < kFirstBaseLetter + kBaseLetters.size()) {
        const std::string_view letter = kBaseLetters.substr(cp - kFirstBaseLetter, 1);
        if (letter != "?")
            return letter;
    }
    return "?";
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the attribute sequence at i, cut short by the end of the text.
size_t SequenceLength(std::string_view s, size_t i)
{
    size_t length = 2;
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80)
        length = kLongSequence;
    return std::min(length, s.size() - i);
}

} // namespace

TPrinterText Utf8ToPrinterText(std::string_view utf8, TPrinterField field)
{
    const auto& routes = field == TPrinterField::Print ? Routes().print : Routes().data;
    TPrinterText result;
    result.text.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        if (static_cast<unsigned char>(utf8[i]) == kEsc) {
            const size_t length = SequenceLength(utf8, i);
            result.text.append(utf8.substr(i, length));
            i += length;
            continue;
        }
        const std::optional<char32_t> cp = NextCodePoint(utf8, i);
        const std::optional<unsigned char> printer = cp ? PrinterByteOf(*cp) : std::nullopt;
        if (printer && routes[*printer]) {
            result.text += static_cast<char>(*routes[*printer]);
            continue;
        }
        ++result.unprintable;
        if (!cp) {
            result.text += '?';
            continue;
        }
        // Replacements are ASCII, which every field carries.
        result.text.append(Replacement(*cp));
    }
    return result;
}

std::string PrinterBytesToUtf8(std::string_view printerBytes)
{
    std::string out;
    out.reserve(printerBytes.size() + printerBytes.size() / 2);
    size_t i = 0;
    while (i < printerBytes.size()) {
        const auto b = static_cast<unsigned char>(printerBytes[i]);
        if (b == kEsc) {
            const size_t length = SequenceLength(printerBytes, i);
            out.append(printerBytes.substr(i, length));
            i += length;
            continue;
        }
        AppendUtf8(out, b < 0x80 ? b : kCp850High[b - 0x80]);
        ++i;
    }
    return out;
}

} // namespace kelt
