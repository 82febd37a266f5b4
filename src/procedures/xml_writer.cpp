/*
 * Escapes UTF-8 text for XML character data, and builds a document by appending tags to one string
 * while a stack of open names lets Close write the matching end tag. Open and Close must pair like
 * brackets; Element writes a whole element and leaves the stack alone; names are written as given,
 * unescaped.
 */
#include "procedures/xml_writer.h"

#include <cstdint>

namespace kelt {

namespace {

// Length of the well-formed UTF-8 sequence at text[i] and its character; 0 when there is none.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& c)
{
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length;
    char32_t minimum;
    if (lead < 0x80)
        return c = lead, 1;
    // The lead byte fixes the length and the smallest code point that length may carry, so
    // overlong forms such as C0 80 (decoding to 0, below 0x80) are refused, as are surrogates and
    // values past 0x10FFFF.
    if ((lead & 0xE0) == 0xC0)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool ControlCharacter(char32_t c)
{
    // C0 controls, tab, newline and carriage return among them, then DEL, the C1 range and the
    // noncharacters U+FFFE and U+FFFF.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

std::string XmlText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(utf8, i, c);
        // An ill-formed sequence drops only its first byte; the scan resumes at the next byte,
        // which may begin a valid character.
        if (length == 0) {
            ++i;
            continue;
        }
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (!ControlCharacter(c))
            out.append(utf8.substr(i, length));
        i += length;
    }
    return out;
}

TXmlWriter::TXmlWriter() : out_("<?xml version=\"1.0\"?>") {}

void TXmlWriter::Open(std::string_view name)
{
    out_ += '<';
    out_ += name;
    out_ += '>';
    open_.emplace_back(name);
}

void TXmlWriter::Close()
{
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
    open_.pop_back();
}

void TXmlWriter::Element(std::string_view name, std::string_view utf8)
{
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += XmlText(utf8);
    out_ += "</";
    out_ += name;
    out_ += '>';
}

} // namespace kelt
