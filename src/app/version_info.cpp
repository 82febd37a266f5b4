/*
 * Looks a key up in a fixed table filled from the build's version macros; keys match exactly and
 * case-sensitively, and an unknown key gives an empty string.
 */
#include "app/version_info.h"

#include "kelt_version.h"

namespace kelt {

QString VersionInfoValue(const QString& key)
{
    static constexpr std::pair<const char*, const char*> values[] = {
        {"ProductName", KELT_PRODUCT_NAME},
        {"FileVersion", KELT_FILE_VERSION},
        {"CompanyName", KELT_COMPANY_NAME},
        {"LegalCopyright", KELT_LEGAL_COPYRIGHT},
    };
    for (const auto& [name, value] : values)
        if (key == QLatin1String(name))
            return QString::fromUtf8(value);
    return QString();
}

} // namespace kelt
