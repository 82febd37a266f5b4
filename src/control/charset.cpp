#include "charset.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelt {

namespace {

struct CharPair {
    uint8_t host;
    uint8_t printer;
};

constexpr std::array<CharPair, 16> kCharset{{
    {0xA1, 0xAD},  // inverted exclamation mark
    {0xBF, 0xA8},  // inverted question mark
    {0xC1, 0xB5},  // A acute
    {0xC9, 0x90},  // E acute
    {0xCD, 0xD6},  // I acute
    {0xD1, 0xA5},  // N tilde
    {0xD3, 0xE0},  // O acute
    {0xDA, 0xE9},  // U acute
    {0xDC, 0x9A},  // U diaeresis
    {0xE1, 0xA0},  // a acute
    {0xE9, 0x82},  // e acute
    {0xED, 0xA1},  // i acute
    {0xF1, 0xA4},  // n tilde
    {0xF3, 0xA2},  // o acute
    {0xFA, 0xA3},  // u acute
    {0xFC, 0x81},  // u diaeresis
}};

constexpr uint8_t kEsc = 0x1B;

using ByteMap = std::array<uint8_t, 256>;

ByteMap MakeMap(bool toPrinter)
{
    ByteMap map{};
    for (int b = 0; b < 256; ++b)
        map[b] = static_cast<uint8_t>(b);
    for (const CharPair& p : kCharset) {
        if (toPrinter)
            map[p.host] = p.printer;
        else
            map[p.printer] = p.host;
    }
    return map;
}

std::string Convert(const std::string& text, const ByteMap& map)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c != kEsc) {
            out.push_back(static_cast<char>(map[c]));
            ++i;
            continue;
        }
        // ESC and its selector; a selector from 0x80 up carries five more
        // bytes. A sequence cut short by the end goes as far as the text.
        size_t length = 2;
        if (i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80)
            length = 7;
        length = std::min(length, text.size() - i);
        out.append(text, i, length);
        i += length;
    }
    return out;
}

} // namespace

std::string ToPrinterCharset(const std::string& hostText)
{
    static const ByteMap map = MakeMap(true);
    return Convert(hostText, map);
}

std::string FromPrinterCharset(const std::string& printerText)
{
    static const ByteMap map = MakeMap(false);
    return Convert(printerText, map);
}

} // namespace kelt
