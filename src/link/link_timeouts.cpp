/*
 * Keeps one process-wide set of link time-outs behind a mutex; readers get a copy and writers
 * replace the whole set. It also turns a baud rate and a byte count into a write budget.
 */
#include "link_timeouts.h"

#include <mutex>

namespace kelt {

namespace {
std::mutex g_mutex;
TLinkTimeouts g_timeouts;
}

int TLinkTimeouts::WriteBudgetMs(TBaudRate baud, size_t bytes) const
{
    // Rates not listed here, 9600 bit/s and up, keep the faster rate. For example, 100 bytes at
    // br2400 give 100 × 20 + 1500 = 3500 ms.
    int perByte = msPerByteFaster;
    switch (baud) {
    case br1200: perByte = msPerByte1200; break;
    case br2400: perByte = msPerByte2400; break;
    case br4800: perByte = msPerByte4800; break;
    default: break;
    }
    return static_cast<int>(bytes) * perByte + writeExtraMs;
}

TLinkTimeouts LinkTimeouts()
{
    std::lock_guard lock(g_mutex);
    return g_timeouts;
}

void SetLinkTimeouts(const TLinkTimeouts& timeouts)
{
    std::lock_guard lock(g_mutex);
    g_timeouts = timeouts;
}

} // namespace kelt
