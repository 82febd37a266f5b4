/*
 * Reads and writes the --fault text. Split cuts a list into items and each item's arguments, and
 * ParseOne matches each item's name against one table, checks how many arguments it has and turns
 * them into numbers. ParseFaults gives either every item or none. FaultText uses the same table in
 * the other direction, so every kind named there can be written back in a form ParseFaults
 * accepts.
 */
#include "sim_fault.h"

#include <charconv>

namespace kelt {

namespace {

// One row per fault kind; takesTwoNumbers means the item needs the A:B pair before the optional
// count.
struct FaultRow {
    TFaultKind kind;
    const char* name;
    bool takesTwoNumbers;
};

constexpr FaultRow kFaults[] = {
    {TFaultKind::BadChecksum, "badsum", false},
    {TFaultKind::Nak, "nak", false},
    {TFaultKind::Silent, "silent", false},
    {TFaultKind::AckSilent, "acksilent", false},
    {TFaultKind::Stale, "stale", false},
    {TFaultKind::Chunk, "chunk", true},
    {TFaultKind::Dc2, "dc2", true},
    {TFaultKind::Intermediate, "intermediate", true},
    {TFaultKind::Garbled, "garbled", false},
    {TFaultKind::Noise, "noise", true},
};

// Empty pieces are kept: "a,,b" gives "a", "", "b", and an empty text gives one empty piece. That
// lets callers reject empty items.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The whole text must be a non-negative decimal; from_chars takes no leading '+', and "-1" parses
// but is refused by the value check.
std::optional<int> Number(const std::string& text)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> CommandCount(const std::string& text)
{
    if (text == "*")
        return kUntilCleared;
    auto count = Number(text);
    // Zero is refused because 0 is kUntilCleared, which only "*" may ask for.
    if (!count || *count == 0)
        return std::nullopt;
    return count;
}

std::optional<TSimFault> ParseOne(const std::string& item, std::string& error)
{
    size_t equals = item.find('=');
    // Without '=' the whole item is the name and there are no arguments.
    std::string name = item.substr(0, equals);
    std::vector<std::string> args;
    if (equals != std::string::npos)
        args = Split(item.substr(equals + 1), ':');

    for (const auto& row : kFaults) {
        if (name != row.name)
            continue;
        TSimFault fault;
        fault.kind = row.kind;
        size_t numbers = row.takesTwoNumbers ? 2 : 0;
        // Two-number kinds take 2 or 3 arguments, the others 0 or 1; the extra one is always the
        // count.
        if (args.size() < numbers || args.size() > numbers + 1) {
            error = row.takesTwoNumbers ? "«" + name + "» lleva dos números: " + name + "=A:B[:K]"
                                        : "«" + name + "» sólo lleva una cantidad de comandos: " + name + "[=K]";
            return std::nullopt;
        }
        if (row.takesTwoNumbers) {
            auto first = Number(args[0]);
            auto second = Number(args[1]);
            if (!first || !second) {
                error = "números inválidos en «" + item + "»";
                return std::nullopt;
            }
            fault.first = *first;
            fault.second = *second;
            // A piece of no bytes, or keep-alives with no gap, would never end.
            bool zeroStep = row.kind == TFaultKind::Chunk ? fault.first == 0 : fault.second == 0;
            if (zeroStep) {
                error = "«" + item + "» no terminaría nunca";
                return std::nullopt;
            }
        }
        if (args.size() == numbers + 1) {
            auto count = CommandCount(args.back());
            if (!count) {
                error = "cantidad de comandos inválida en «" + item + "» (un número desde 1, o *)";
                return std::nullopt;
            }
            // Without a count the default of one command from TSimFault is kept; "chunk=8:20:3"
            // gives first 8, second 20 and commands 3.
            fault.commands = *count;
        }
        return fault;
    }
    error = "falla desconocida «" + name + "»";
    return std::nullopt;
}

} // namespace

std::optional<std::vector<TSimFault>> ParseFaults(const std::string& text, std::string& error)
{
    std::vector<TSimFault> faults;
    for (const auto& item : Split(text, ',')) {
        if (item.empty()) {
            error = "falla vacía en «" + text + "»";
            return std::nullopt;
        }
        auto fault = ParseOne(item, error);
        // The first bad item ends the parse; faults parsed before it are dropped and error holds
        // that item's message.
        if (!fault)
            return std::nullopt;
        faults.push_back(*fault);
    }
    return faults;
}

std::string FaultText(const TSimFault& fault)
{
    for (const auto& row : kFaults) {
        if (row.kind != fault.kind)
            continue;
        // The count is always written, even the default: a single nak comes out as "nak=1".
        std::string count = fault.commands == kUntilCleared ? "*" : std::to_string(fault.commands);
        if (!row.takesTwoNumbers)
            return std::string(row.name) + "=" + count;
        return std::string(row.name) + "=" + std::to_string(fault.first) + ":" +
               std::to_string(fault.second) + ":" + count;
    }
    // A kind missing from the table gives an empty text.
    return {};
}

} // namespace kelt
