#pragma once
// One piece of work run on many printers at once: each printer on its own
// worker (its own component instance and threads), at most `jobs` of them at
// a time, the rest waiting their turn. The caller's thread only starts,
// cancels and hears the outcome; it never waits for a printer unless it asks
// to (Wait, for the command line).
//
//   TPrinterRun run(printers, 4, [](TPrinterSession& s, size_t i) { ... });
//   run.OnFinished = [] { ... };   // on the thread of the printer that ended last
//   run.Start();

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "printers/printer_list.h"

namespace kelt {

class TPrinterSession;
class TPrinterWorker;

class TPrinterRun {
public:
    // The work on printer index, on that printer's worker. Must not throw.
    using TWork = std::function<void(TPrinterSession& session, size_t index)>;
    // A printer whose work could not run at all, with the reason (Spanish).
    using TNotRun = std::function<void(size_t index, const std::string& why)>;

    // jobs: how many printers work at once; 0 or less: all of them.
    TPrinterRun(std::vector<TPrinterEntry> printers, int jobs, TWork work, TNotRun notRun = {});
    // Stops what still runs and waits for the workers to end (each ends its
    // exchange on the line first).
    ~TPrinterRun();
    TPrinterRun(const TPrinterRun&) = delete;
    TPrinterRun& operator=(const TPrinterRun&) = delete;

    // Returns at once. Once only.
    void Start();
    // Any thread: the printers at work stop at their next safe point, and
    // those still waiting their turn do not start (their work is told so
    // through the stop the session shows).
    void Cancel();
    bool CancelRequested() const;

    // Every printer has ended, and OnFinished has returned.
    bool Finished() const;
    // Blocks until Finished, or the time limit passes; true when finished.
    bool WaitFor(std::chrono::milliseconds limit);

    const std::vector<TPrinterEntry>& Printers() const { return printers_; }

    // On the thread of the printer that ended last (the caller's, for an
    // empty list). Set before Start.
    std::function<void()> OnFinished;

private:
    void StartNext();
    void Ended();
    void Finish();

    std::vector<TPrinterEntry> printers_;
    size_t parallel_;
    TWork work_;
    TNotRun notRun_;

    std::vector<std::unique_ptr<TPrinterWorker>> workers_;

    mutable std::mutex lock_;
    std::condition_variable ended_;
    size_t next_ = 0;
    size_t done_ = 0;
    bool cancelled_ = false;
    bool started_ = false;
    bool finished_ = false;  // every printer has ended and OnFinished has returned
    bool closing_ = false;  // the run is going: nothing starts, nobody is told
};

} // namespace kelt
