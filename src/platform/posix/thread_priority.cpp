#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelt {

void RunBelowNormalPriority()
{
    // On Linux the nice value is each thread's own, and threads started
    // later inherit it. Refused or not, the work runs as it would.
    constexpr int kBackgroundNice = 10;
    [[maybe_unused]] const int result =
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBackgroundNice);
}

} // namespace kelt
