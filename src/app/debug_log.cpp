#include "app/debug_log.h"

namespace kelt {

// Debug messages below the default level of info stay silent.
Q_LOGGING_CATEGORY(lcKeltDebug, "kelt.workbench", QtInfoMsg)

} // namespace kelt
