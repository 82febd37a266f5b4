#pragma once
// The XML parser reports in English; the technician reads its messages about
// a broken Settings.xml in the catalogue's Spanish.

#include <QString>

namespace kelt {

// The message in Spanish, its quoted names kept; unchanged when the
// catalogue does not know it.
QString ParserMessageInSpanish(const QString& message);

} // namespace kelt
