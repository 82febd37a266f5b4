/*
 * Converts text between QString and the byte strings of the printer (Latin-1) and of the component
 * (UTF-8), always passing the size, so an embedded zero byte does not cut the text short.
 */
#include "app/printer_text.h"

#include <QByteArray>

namespace kelt {

std::string ToPrinterText(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString FromPrinterText(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString FromComponentMessage(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace kelt
