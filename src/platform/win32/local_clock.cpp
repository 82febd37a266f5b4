#include "platform/local_clock.h"

#include <windows.h>

namespace kelt {

namespace {

// The user's locale names its separators as texts of their own.
char LocaleSeparator(LCTYPE type, char fallback)
{
    wchar_t text[8] = {};
    if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 8) < 2)
        return fallback;
    const wchar_t c = text[0];
    // Only a one-byte punctuation mark fits the 8-bit files that carry it.
    return c > 0x20 && c < 0x7F && !iswalnum(c) ? static_cast<char>(c) : fallback;
}

} // namespace

std::tm LocalTime(std::time_t when)
{
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}

char LocaleDateSeparator()
{
    return LocaleSeparator(LOCALE_SDATE, '/');
}

char LocaleTimeSeparator()
{
    return LocaleSeparator(LOCALE_STIME, ':');
}

} // namespace kelt
