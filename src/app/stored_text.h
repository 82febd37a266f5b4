#pragma once
// The stored form of a printable line in Settings.xml: leading spaces become
// "^s" pairs, because the XML reader drops the spaces at the start of a text.

#include <QString>

namespace kelt {

QString ToStoredText(const QString& text);
QString FromStoredText(const QString& text);

} // namespace kelt
