// Building a command's fields and reading an answer's extra fields, in the
// printer's encodings.

#include "control/custom_control.h"

#include <limits>

#include "control/charset.h"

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

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An optional sign and decimal digits, nothing else.
bool ParseDecimal(const std::string& text, int64_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (!AllDigits(text.substr(i)))
        return false;
    // Accumulate towards the negative side, which holds one more value.
    int64_t v = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        const int digit = text[i] - '0';
        if (v < (lowest + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == lowest)
            return false;
        v = -v;
    }
    value = v;
    return true;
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
    int64_t value = 0;
    if (!ParseDecimal(GetExtraField(n), value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(value);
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
    uint32_t value = 0;
    for (unsigned char byte : GetExtraField(n))
        value = (value << 8) + byte;  // more than four bytes keep the last four
    return value;
}

TDate TFPCustomControl::GetExtraDateField(int32_t n)
{
    const std::string field = GetExtraField(n);
    auto part = [&](size_t position, size_t length, int& value) {
        if (position >= field.size())
            return false;
        const std::string digits = field.substr(position, length);
        if (!AllDigits(digits))
            return false;
        value = std::stoi(digits);
        return true;
    };
    int day = 0, month = 0, year = 0;
    if (!part(0, 2, day) || !part(2, 2, month) || !part(4, 4, year))
        return {};
    return TDate::FromYmd(year, month, day);
}

TCurrency TFPCustomControl::GetExtraCurrField(int32_t n, int16_t decimals)
{
    int64_t mantissa = 0;
    if (!ParseDecimal(GetExtraField(n), mantissa))
        return {};
    // mantissa / 10^decimals, kept with four decimal places.
    const int shift = 4 - decimals;
    __int128 scaled = mantissa;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i) {
            scaled *= 10;
            if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min())
                return {};  // beyond what a currency value holds
        }
    } else {
        const int drop = -shift;
        if (drop > 19)
            return {};
        __int128 divisor = 1;
        for (int i = 0; i < drop; ++i)
            divisor *= 10;
        __int128 quotient = scaled / divisor;
        const __int128 remainder = scaled % divisor;
        const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        // Halves go to the even neighbour, as the floating-point unit rounds.
        if (twice > divisor || (twice == divisor && quotient % 2 != 0))
            quotient += scaled < 0 ? -1 : 1;
        scaled = quotient;
    }
    return TCurrency::FromScaled(static_cast<int64_t>(scaled));
}

} // namespace kelt
