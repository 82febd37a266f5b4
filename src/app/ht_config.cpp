/*
 * Holds thirty lines for each named configuration. Out-of-range indexes are dropped on write and
 * read as empty. The stored forms pass through FromStoredText and ToStoredText on the way in and
 * out.
 */
#include "app/ht_config.h"

#include "app/stored_text.h"

namespace kelt {

TKELTHTConfig::TKELTHTConfig(const QString& name) : Name(name) {}

void TKELTHTConfig::SetLine(int index, const QString& text)
{
    if (ValidIndex(index))
        Lines[index] = text;
}

QString TKELTHTConfig::GetLine(int index) const
{
    return ValidIndex(index) ? Lines[index] : QString();
}

void TKELTHTConfig::SetStoredLine(int index, const QString& text)
{
    SetLine(index, FromStoredText(text));
}

QString TKELTHTConfig::GetStoredLine(int index) const
{
    return ToStoredText(GetLine(index));
}

} // namespace kelt
