/*
 * Returns kRegistryLocation unchanged as the store's location.
 */
#include "platform/user_store.h"

namespace kelt {

std::string TUserStore::DefaultPath()
{
    return kRegistryLocation;
}

} // namespace kelt
