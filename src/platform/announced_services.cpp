/*
 * Looks up a TXT key by exact, case-sensitive match. The first record with that key wins, and an
 * absent key gives an empty string.
 */
#include "platform/announced_services.h"

namespace kelt {

std::string TAnnouncedService::Txt(const std::string& key) const
{
    for (const auto& [name, value] : txt)
        if (name == key)
            return value;
    return {};
}

} // namespace kelt
