// Building a command's fields and reading an answer's extra fields, in the
// printer's encodings.

#include "control/custom_control.h"

#include "control/charset.h"
#include "control/field_readers.h"

namespace kelt {

namespace {

// The port reads x' or X' anywhere in a field as the start of a hex literal.
// In a print text they are two characters of the text, so each such pair goes
// as a literal of its own two bytes and reaches the printer as typed.
std::string KeepLiteralOpeners(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool isX = c == 'x' || c == 'X';
        if (isX && i + 1 < text.size() && text[i + 1] == '\'') {
            out += c == 'x' ? "x'7827'" : "x'5827'";
            ++i;
        } else if (isX && i + 1 < text.size()) {
            // The port takes an x and the character after it as plain text.
            out.append(text, i, 2);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

bool TFPCustomControl::FieldEncodes(const std::string& text)
{
    std::string encoded;
    size_t length = 0;
    lastError_ = TCommPortControl::EncodeField(text, port_->Protocol(), encoded, length);
    return lastError_ == EFP_Success;
}

bool TFPCustomControl::InitCommand(uint16_t code, uint16_t extension)
{
    command_.clear();
    return AddDataField(WordLiteral(code)) && AddDataField(WordLiteral(extension));
}

bool TFPCustomControl::SendEmptyCommand(uint16_t code, uint16_t extension)
{
    return InitCommand(code, extension) && SendCommand();
}

bool TFPCustomControl::AddDataField(const std::string& text)
{
    if (!FieldEncodes(text))
        return false;
    command_.push_back(text);
    return true;
}

bool TFPCustomControl::AddOptionalLn(bool present, const std::string& text)
{
    return AddDataField(present ? text : std::string());
}

bool TFPCustomControl::AddPrintField(const std::string& text)
{
    return AddDataField(KeepLiteralOpeners(ToPrinterCharset(text)));
}

bool TFPCustomControl::AddIntDataField(int16_t value)
{
    return AddDataField(std::to_string(value));
}

bool TFPCustomControl::AddInt32DataField(int32_t value)
{
    return AddDataField(std::to_string(value));
}

bool TFPCustomControl::AddIntDataField(int16_t value, int16_t width)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return AddDataField(text);
}

bool TFPCustomControl::AddBinDataField(int16_t value)
{
    return AddDataField(BinLiteral(value));
}

bool TFPCustomControl::AddBoolDataField(bool value)
{
    return AddDataField(value ? "S" : "N");
}

std::string TFPCustomControl::GetExtraField(int32_t n)
{
    if (n < 1 || n > GetExtraFieldsCount()) {
        lastError_ = EFP_E_InvalidIndex;
        return {};
    }
    lastError_ = EFP_Success;
    return extras_[static_cast<size_t>(n) - 1];
}

std::string TFPCustomControl::GetExtraPrintField(int32_t n)
{
    return FromPrinterCharset(GetExtraField(n));
}

int32_t TFPCustomControl::GetExtraInt32Field(int32_t n)
{
    return ReadInt32Field(GetExtraField(n));
}

int16_t TFPCustomControl::GetExtraIntField(int32_t n)
{
    return static_cast<int16_t>(GetExtraInt32Field(n));
}

bool TFPCustomControl::GetExtraBoolField(int32_t n)
{
    return GetExtraField(n) == "S";
}

uint32_t TFPCustomControl::GetExtraBinField(int32_t n)
{
    return ReadBinField(GetExtraField(n));
}

TDate TFPCustomControl::GetExtraDateField(int32_t n)
{
    return ReadDateField(GetExtraField(n));
}

TCurrency TFPCustomControl::GetExtraCurrField(int32_t n, int16_t decimals)
{
    return ReadCurrencyField(GetExtraField(n), decimals);
}

} // namespace kelt
