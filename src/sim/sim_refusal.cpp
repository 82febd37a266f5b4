/*
 * Reads and writes the --refuse text. ParseRefusals splits on commas, and ParseOne breaks each
 * item into command, return code and optional count, checking each part. HexWord reads both
 * hexadecimal fields and Count reads the count. RefusalText writes a refusal back in the form
 * ParseOne reads, with both words as four upper-case digits.
 */
#include "sim_refusal.h"

#include <charconv>
#include <cstdio>

namespace kelt {

namespace {

// "0A01", "0x0A01", "a01": one to four hexadecimal digits.
std::optional<uint16_t> HexWord(std::string text)
{
    // The prefix is stripped only when something follows it; a bare "0x" is parsed as is and
    // fails, because parsing stops after the 0.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length check comes after stripping, so "0x0A01" passes; an empty text or more than four
    // digits fails.
    if (text.empty() || text.size() > 4 || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<int> Count(const std::string& text)
{
    if (text == "*")
        return kUntilCleared;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only "*" can mean kUntilCleared; a literal 0 is refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

std::string Hex(uint16_t value)
{
    char text[5];
    // Five bytes hold four digits and the terminator; "%04X" pads, so 0xA01 is written as "0A01".
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::optional<TSimRefusal> ParseOne(const std::string& item, std::string& error)
{
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
        error = "«" + item + "» no dice con qué código rechazar: COMANDO=CÓDIGO[:K], p. ej. 0A01=0304";
        return std::nullopt;
    }
    std::string code = item.substr(equals + 1);
    std::string count;
    // Only the first colon splits; anything after it, even more colons, becomes the count text and
    // Count refuses it.
    if (const size_t colon = code.find(':'); colon != std::string::npos) {
        count = code.substr(colon + 1);
        code = code.substr(0, colon);
    }
    TSimRefusal refusal;
    // The command is checked before the return code, so an item with both wrong reports only the
    // command.
    const auto command = HexWord(item.substr(0, equals));
    if (!command) {
        error = "comando inválido en «" + item + "» (de uno a cuatro dígitos hexadecimales, p. ej. 0A01)";
        return std::nullopt;
    }
    const auto returnCode = HexWord(code);
    if (!returnCode) {
        error = "código de retorno inválido en «" + item + "» (de uno a cuatro dígitos hexadecimales, p. ej. 0304)";
        return std::nullopt;
    }
    if (*returnCode == 0) {
        error = "«" + item + "»: el código 0000 es «resultado exitoso», no un rechazo";
        return std::nullopt;
    }
    refusal.command = *command;
    refusal.returnCode = *returnCode;
    // The length test catches a colon with nothing after it. In "0A01=0304:" equals is 4 and code
    // is "0304", so 4+4+1 = 9 is less than the length 10, and Count("") rejects the item. With no
    // colon the sum equals the length and the default is kept.
    if (!count.empty() || code.size() + equals + 1 < item.size()) {
        const auto commands = Count(count);
        if (!commands) {
            error = "cantidad de comandos inválida en «" + item + "» (un número desde 1, o *)";
            return std::nullopt;
        }
        // Without a count, commands stays kUntilCleared from TSimRefusal and every such command is
        // refused; "0A01=0304:2" refuses two.
        refusal.commands = *commands;
    }
    return refusal;
}

} // namespace

std::optional<std::vector<TSimRefusal>> ParseRefusals(const std::string& text, std::string& error)
{
    std::vector<TSimRefusal> refusals;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(',', start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty text, a trailing comma or ",," all give an empty item and fail the whole list.
        if (item.empty()) {
            error = "rechazo vacío en «" + text + "»";
            return std::nullopt;
        }
        auto refusal = ParseOne(item, error);
        // All or nothing: the refusals already parsed are dropped when a later item fails.
        if (!refusal)
            return std::nullopt;
        refusals.push_back(*refusal);
        if (end == std::string::npos)
            return refusals;
        start = end + 1;
    }
}

std::string RefusalText(const TSimRefusal& refusal)
{
    // The count is always written, so a refusal with the default count comes out as "0A01=0304:*".
    return Hex(refusal.command) + "=" + Hex(refusal.returnCode) + ":" +
           (refusal.commands == kUntilCleared ? std::string("*") : std::to_string(refusal.commands));
}

} // namespace kelt
