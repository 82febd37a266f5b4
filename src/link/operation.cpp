/*
 * Builds command field lists for the operations and reads answer fields. Subclasses append a code
 * word, an extension word and fields to command_. TCommandOperation sends one fixed command once
 * and accepts any answer.
 */
#include "operation.h"

#include <cstdio>

namespace kelt {

std::string WordLiteral(uint16_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "x'%04X'", value);
    return text;
}

std::string BinLiteral(int32_t value)
{
    char text[16];
    // The cast makes negative values print as 32 bits, so -1 gives x'FFFFFFFF'. %02X pads to at
    // least two digits, so 5 gives x'05'.
    std::snprintf(text, sizeof text, "x'%02X'", static_cast<uint32_t>(value));
    return text;
}

void TBaseOperation::AddCommand(uint16_t code, uint16_t extension)
{
    command_.push_back(WordLiteral(code));
    command_.push_back(WordLiteral(extension));
}

void TBaseOperation::AddField(const std::string& text)
{
    command_.push_back(text);
}

void TBaseOperation::AddIntField(int16_t value)
{
    command_.push_back(std::to_string(value));
}

void TBaseOperation::AddBinField(int16_t value)
{
    command_.push_back(BinLiteral(value));
}

std::string TBaseOperation::GetAnswerField(const TFieldList& extras, int n)
{
    // Counting from 1: n = 1 reads extras[0], and n = 0 or any n past the end gives an empty
    // string.
    if (n < 1 || static_cast<size_t>(n) > extras.size())
        return {};
    return extras[static_cast<size_t>(n) - 1];
}

bool TBaseOperation::GetAnswerBoolField(const TFieldList& extras, int n)
{
    // Only an exact "S" counts as true; an empty or missing field is false.
    return GetAnswerField(extras, n) == "S";
}

TCommandOperation::TCommandOperation(const TFieldList& command)
{
    command_ = command;
}

const TFieldList& TCommandOperation::GetNextCommand()
{
    // This makes the operation one-shot: after its first command, HasNextCommand reports false.
    pending_ = false;
    return command_;
}

} // namespace kelt
