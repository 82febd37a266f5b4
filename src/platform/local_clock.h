#pragma once
// The user's clock and the separators the user's locale writes dates and
// times with.

#include <ctime>

namespace kelt {

std::tm LocalTime(std::time_t when);

// The separator a date or time format of the locale puts between its fields
// ("%d/%m/%Y" gives '/'); fallback when it has none an 8-bit file can carry.
char FormatSeparator(const char* format, char fallback);

// The user's locale's separators: '/' and ':' when it names none.
char LocaleDateSeparator();
char LocaleTimeSeparator();

} // namespace kelt
