/*
 * Local time comes from localtime_r. The date and time separators are read from the locale's D_FMT
 * and T_FMT formats through FormatSeparator, with '/' and ':' passed as the fallbacks.
 */
#include "platform/local_clock.h"

#include <langinfo.h>

namespace kelt {

std::tm LocalTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

char LocaleDateSeparator()
{
    return FormatSeparator(nl_langinfo(D_FMT), '/');
}

char LocaleTimeSeparator()
{
    return FormatSeparator(nl_langinfo(T_FMT), ':');
}

} // namespace kelt
