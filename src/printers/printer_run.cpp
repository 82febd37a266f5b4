#include "printers/printer_run.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/utf8_path.h"
#include "printers/printer_worker.h"

namespace kelt {

namespace {

namespace fs = std::filesystem;

// The component keeps its link settings in a settings file and saves every
// change there: each worker's goes into a folder of the run's own, never
// into the user's.
std::string ScratchFolder()
{
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec)
        return {};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = temporary / ("kelt-printers-" + std::to_string(random()));
        if (fs::create_directory(folder, ec))
            return PathUtf8(folder);
    }
    return {};
}

} // namespace

TPrinterRun::TPrinterRun(std::vector<TPrinterEntry> printers, int jobs, TWork work, TNotRun notRun)
    : printers_(std::move(printers)),
      parallel_(jobs <= 0 ? printers_.size() : std::min(static_cast<size_t>(jobs), printers_.size())),
      work_(std::move(work)),
      notRun_(std::move(notRun)),
      scratch_(ScratchFolder())
{
    // A folder that could not be made leaves the files unwritable: the
    // component then keeps its settings in memory, which is all it needs.
    const std::string folder = scratch_.empty() ? PathUtf8(fs::temp_directory_path() / "kelt-printers-unwritable")
                                                : scratch_;
    for (size_t i = 0; i < printers_.size(); ++i)
        workers_.push_back(
            std::make_unique<TPrinterWorker>(printers_[i], folder + "/" + std::to_string(i + 1) + ".ini"));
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
    if (!scratch_.empty()) {
        std::error_code ec;
        fs::remove_all(Utf8Path(scratch_), ec);
    }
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
