/*
 * Carries message numbers from any thread to the owner thread through a queue guarded by one
 * mutex. Post and Wake add to the queue or set a wake flag, signal the condition variable and then
 * call the post notifier. DispatchOne, DispatchPending and TryTake take messages off the front in
 * posting order. Run copies the procedure and error reporter under the lock and calls them
 * unlocked, with exceptions caught.
 */
#include "message_queue.h"

#include <cstdio>
#include <exception>

namespace kelt {

TMessageWindow::TMessageWindow(Procedure procedure) : procedure_(std::move(procedure)) {}

void TMessageWindow::Post(uint32_t message, uint32_t param)
{
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(TWindowMessage{message, param});
        // The notifier is copied under the lock and called after it is released, so a notifier
        // that calls Post again cannot deadlock on the non-recursive mutex.
        notify = notifyPost_;
    }
    posted_.notify_all();
    if (notify)
        notify();
}

void TMessageWindow::Wake()
{
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        notify = notifyPost_;
    }
    posted_.notify_all();
    if (notify)
        notify();
}

std::optional<TWindowMessage> TMessageWindow::TryTake()
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return std::nullopt;
    TWindowMessage m = queue_.front();
    queue_.pop_front();
    return m;
}

size_t TMessageWindow::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool TMessageWindow::DispatchOne(std::chrono::milliseconds timeout)
{
    TWindowMessage message;
    {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, timeout, [this] { return !queue_.empty() || woken_; });
        // Cleared whether the wait ended by a message, a Wake or the timeout; a Wake with an empty
        // queue makes this call return false.
        woken_ = false;
        if (queue_.empty())
            return false;
        message = queue_.front();
        queue_.pop_front();
    }
    Run(message);
    return true;
}

int TMessageWindow::DispatchPending()
{
    // Only what is queued now: while the link's threads answer as fast as the
    // owner dispatches, a loop until the queue is empty would never give the
    // owner's own event loop a turn.
    size_t queued = Pending();
    int count = 0;
    while (queued-- > 0) {
        auto m = TryTake();
        if (!m)
            break;  // a nested dispatch took it
        // Pending counted 3, so at most three messages run here even if more arrive during them.
        Run(*m);
        ++count;
    }
    return count;
}

void TMessageWindow::Run(const TWindowMessage& message)
{
    Procedure procedure;
    ErrorReporter report;
    {
        std::lock_guard lock(mutex_);
        // Copied so the procedure runs without the lock: it may Post, dispatch again or be
        // replaced by SetProcedure from another thread meanwhile.
        procedure = procedure_;
        report = reportError_;
    }
    if (!procedure)
        return;
    try {
        procedure(message);
    } catch (const std::exception& e) {
        if (report) report(e.what()); else std::fprintf(stderr, "KELT: %s\n", e.what());
    } catch (...) {
        if (report) report("unknown error"); else std::fprintf(stderr, "KELT: unknown error\n");
    }
}

void TMessageWindow::SetProcedure(Procedure procedure)
{
    std::lock_guard lock(mutex_);
    procedure_ = std::move(procedure);
}

void TMessageWindow::SetErrorReporter(ErrorReporter reporter)
{
    std::lock_guard lock(mutex_);
    reportError_ = std::move(reporter);
}

void TMessageWindow::SetPostNotifier(std::function<void()> notifier)
{
    std::lock_guard lock(mutex_);
    notifyPost_ = std::move(notifier);
}

} // namespace kelt
