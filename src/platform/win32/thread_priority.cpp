#include "platform/thread_priority.h"

#include <windows.h>

namespace kelt {

void RunBelowNormalPriority()
{
    // Threads started later take the normal priority again; the link's own
    // threads wait on the line and need none.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

} // namespace kelt
