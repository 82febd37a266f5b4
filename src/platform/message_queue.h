#pragma once
// The hidden window of the host control: worker threads post message numbers,
// the owner thread takes them one at a time and runs its window procedure.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kelt {

constexpr uint32_t WM_USER = 1024;

// A posted message and the number its poster attached to it (0 when none).
// It reads as its message number, so a procedure may take a plain number.
struct TWindowMessage {
    uint32_t message = 0;
    uint32_t param = 0;
    operator uint32_t() const { return message; }
};

class TMessageWindow {
public:
    using Procedure = std::function<void(const TWindowMessage& message)>;
    using ErrorReporter = std::function<void(const std::string& what)>;

    explicit TMessageWindow(Procedure procedure = {});

    // Any thread. Never blocks on the owner.
    void Post(uint32_t message, uint32_t param = 0);
    // Any thread: ends the owner's wait in DispatchOne (and wakes a GUI event
    // loop through the post notifier) without a message, for an owner that
    // waits on something else than the link's messages.
    void Wake();

    // Owner thread. Runs the procedure for one message, waiting up to timeout
    // for one to arrive. Returns false when nothing was dispatched.
    bool DispatchOne(std::chrono::milliseconds timeout);
    // Owner thread. Dispatches the messages queued when it is called, not
    // those posted meanwhile; returns the count.
    int DispatchPending();

    std::optional<TWindowMessage> TryTake();
    size_t Pending() const;

    void SetProcedure(Procedure procedure);
    // An exception thrown by the procedure is caught and handed here.
    void SetErrorReporter(ErrorReporter reporter);
    // Called after every Post, on the posting thread: lets a GUI event loop
    // wake up at once.
    void SetPostNotifier(std::function<void()> notifier);

private:
    void Run(const TWindowMessage& message);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<TWindowMessage> queue_;
    bool woken_ = false;
    Procedure procedure_;
    ErrorReporter reportError_;
    std::function<void()> notifyPost_;
};

using TWindowHandle = std::shared_ptr<TMessageWindow>;

} // namespace kelt
