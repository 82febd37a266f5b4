/*
 * Holds at most one test hook, shared by the link's threads. An atomic flag lets ReachLinkPoint
 * skip the mutex when none is installed. The hook is copied under the lock and run outside it.
 */
#include "test_points.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kelt {

namespace {

std::atomic<bool> g_installed{false};
std::mutex g_mutex;
std::shared_ptr<const TLinkPointHook> g_hook;

} // namespace

void SetLinkPointHook(TLinkPointHook hook)
{
    std::lock_guard lock(g_mutex);
    g_hook = hook ? std::make_shared<const TLinkPointHook>(std::move(hook)) : nullptr;
    // The flag mirrors whether a hook is held, so clearing the hook also brings back the lock-free
    // early return.
    g_installed = static_cast<bool>(g_hook);
}

void ReachLinkPoint(TLinkPoint point)
{
    if (!g_installed.load(std::memory_order_acquire))
        return;
    // The shared pointer keeps the hook alive while it runs, even if it is replaced meanwhile. A
    // hook may itself call SetLinkPointHook without deadlock, because the lock is already
    // released.
    std::shared_ptr<const TLinkPointHook> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_hook;
    }
    if (hook)
        (*hook)(point);
}

} // namespace kelt
