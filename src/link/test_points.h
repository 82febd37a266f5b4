#pragma once
// Places where a test can hold one of the link's threads, to reproduce an
// interleaving of the threads that the line alone cannot force. Nothing is
// installed outside tests, and an empty hook costs one atomic load.

#include <functional>

namespace kelt {

enum class TLinkPoint {
    OperationBeforeSend,   // the operation thread has its next command, not yet handed to the port
    OperationEnded,        // the operation thread has posted an operation's end
    CommBeforeThreadEnd,   // the comm thread leaves its loop, WM_FP_THREAD_END not yet posted
};

using TLinkPointHook = std::function<void(TLinkPoint)>;

// An empty hook removes the installed one.
void SetLinkPointHook(TLinkPointHook hook);
// Called by the link's threads; runs the installed hook, if any.
void ReachLinkPoint(TLinkPoint point);

} // namespace kelt
