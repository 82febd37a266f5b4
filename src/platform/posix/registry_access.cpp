/*
 * POSIX has no registry: no location counts as one, and both reads and writes return false without
 * touching their arguments.
 */
#include "platform/registry_access.h"

namespace kelt {

bool IsRegistryLocation(const std::string&)
{
    return false;
}

bool ReadRegistryKey(const std::string&, const std::string&, std::vector<TRegistryValue>&)
{
    return false;
}

bool WriteRegistryKey(const std::string&, const std::string&, const std::vector<TRegistryValue>&,
                      const std::vector<std::string>&)
{
    return false;
}

} // namespace kelt
