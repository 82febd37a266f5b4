#pragma once
// The process's peak resident memory over a stretch of work: the kernel's
// high-water mark, reset before the work and read after it.

#include <fstream>
#include <string>

namespace kelt::testing {

inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM, in KiB; 0 when the system does not say.
inline long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace kelt::testing
