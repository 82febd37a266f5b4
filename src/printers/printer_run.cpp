#include "printers/printer_run.h"

#include <algorithm>

#include "printers/printer_worker.h"

namespace kelt {

TPrinterRun::TPrinterRun(std::vector<TPrinterEntry> printers, int jobs, TWork work, TNotRun notRun)
    : printers_(std::move(printers)),
      parallel_(jobs <= 0 ? printers_.size() : std::min(static_cast<size_t>(jobs), printers_.size())),
      work_(std::move(work)),
      notRun_(std::move(notRun))
{
    for (const TPrinterEntry& printer : printers_)
        workers_.push_back(std::make_unique<TPrinterWorker>(printer));
}

TPrinterRun::~TPrinterRun()
{
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    // Every worker winds down at once; then each is waited for.
    for (const auto& worker : workers_)
        worker->RequestStop();
    workers_.clear();
}

void TPrinterRun::Start()
{
    {
        std::lock_guard guard(lock_);
        if (started_)
            return;
        started_ = true;
    }
    if (printers_.empty()) {
        Finish();
        return;
    }
    for (size_t n = 0; n < parallel_; ++n)
        StartNext();
}

void TPrinterRun::StartNext()
{
    // Posted under the lock, so that a run going away never finds a worker
    // half posted to; posting waits for nobody.
    std::lock_guard guard(lock_);
    if (closing_ || next_ >= printers_.size())
        return;
    const size_t index = next_++;
    workers_[index]->Post(
        [this, index](TPrinterSession& session) {
            // Whatever the work does, the printer counts as done: a run
            // never waits for one that will not end.
            try {
                work_(session, index);
            } catch (...) {
            }
            try {
                // The port is free again before anyone hears the printer is done.
                TPrinterSession::TCleanup cleanup(session);
                session.ClosePort();
            } catch (...) {
            }
            Ended();
        },
        [this, index](const std::string& why) {
            {
                std::lock_guard closing(lock_);
                if (closing_)
                    return;
            }
            if (notRun_)
                notRun_(index, why);
            Ended();
        });
}

void TPrinterRun::Ended()
{
    bool last = false;
    {
        std::lock_guard guard(lock_);
        ++done_;
        last = done_ == printers_.size();
        if (closing_)
            return;
    }
    if (!last) {
        StartNext();
        return;
    }
    Finish();
}

// Whoever waits hears of the end once OnFinished has done its part.
void TPrinterRun::Finish()
{
    if (OnFinished)
        OnFinished();
    {
        std::lock_guard guard(lock_);
        finished_ = true;
    }
    ended_.notify_all();
}

void TPrinterRun::Cancel()
{
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    for (const auto& worker : workers_)
        worker->Cancel();
}

bool TPrinterRun::CancelRequested() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

bool TPrinterRun::Finished() const
{
    std::lock_guard guard(lock_);
    return finished_;
}

bool TPrinterRun::WaitFor(std::chrono::milliseconds limit)
{
    std::unique_lock guard(lock_);
    return ended_.wait_for(guard, limit, [this] { return finished_; });
}

} // namespace kelt
