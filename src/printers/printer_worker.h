#pragma once
// One printer of a bench on a thread of its own. The thread builds the
// printer's own component instance and owns it: the host control's messages
// are handled there and its synchronous waits block there, on its own queue.
// It runs the jobs given to it one after another and destroys the instance
// before it ends. The caller is never made to wait for the printer: Post and
// Cancel return at once, and no lock is held while anything waits.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/message_queue.h"
#include "printers/printer_list.h"
#include "procedures/procedure_cancel.h"

namespace kelt {

class TFPMirraHostControl;
class TPrinterSteps;
class TPrinterWorker;

// Thrown inside a job, on the worker's thread, when a stop was asked for; the
// job's own handler catches it.
class EJobCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelado"; }
};

// What a job gets: the printer's component and the command steps over it.
// Lives on the worker's thread only.
class TPrinterSession {
public:
    TPrinterSession(TPrinterWorker& worker, const TPrinterEntry& printer);
    ~TPrinterSession();
    TPrinterSession(const TPrinterSession&) = delete;
    TPrinterSession& operator=(const TPrinterSession&) = delete;

    TFPMirraHostControl& FP() { return *fp_; }
    TPrinterSteps& Steps() { return *steps_; }
    const TPrinterEntry& Printer() const { return printer_; }

    // A stop has been asked for (it stays asked for).
    bool CancelRequested() const;
    // Throws EJobCancelled when a stop has been asked for: between steps.
    void StopIfCancelled();

    // While it lives, a stop request goes to the procedure's own cancel
    // (which stops at a safe point and leaves the printer clean) instead of
    // cutting the exchange short.
    class TSafeStop {
    public:
        explicit TSafeStop(TPrinterSession& session) : session_(session) { session_.safeStop_ = true; }
        ~TSafeStop() { session_.safeStop_ = false; }
        TSafeStop(const TSafeStop&) = delete;
        TSafeStop& operator=(const TSafeStop&) = delete;
        TProcedureCancel* Cancel() { return &session_.procedureCancel_; }

    private:
        TPrinterSession& session_;
    };

    // While it lives, a stop request no longer cuts anything short: the work
    // that leaves the printer clean after a stop (cancelling a document) runs.
    class TCleanup {
    public:
        explicit TCleanup(TPrinterSession& session) : session_(session), before_(session.cleaningUp_)
        {
            session_.cleaningUp_ = true;
        }
        ~TCleanup() { session_.cleaningUp_ = before_; }
        TCleanup(const TCleanup&) = delete;
        TCleanup& operator=(const TCleanup&) = delete;

    private:
        TPrinterSession& session_;
        bool before_;
    };

    // Closes the port when it is open: between jobs the printer is free for
    // whoever else needs it (a point of sale, the workbench's main window).
    void ClosePort();

private:
    void Pump();

    TPrinterWorker& worker_;
    TPrinterEntry printer_;
    std::unique_ptr<TFPMirraHostControl> fp_;
    std::unique_ptr<TPrinterSteps> steps_;
    TProcedureCancel procedureCancel_;
    bool safeStop_ = false;
    bool cleaningUp_ = false;
    bool cancelling_ = false;
};

class TPrinterWorker {
public:
    using TJob = std::function<void(TPrinterSession&)>;
    // A job that will not run (the component could not be built, or the
    // worker went first), with the reason in Spanish.
    using TNotRun = std::function<void(const std::string& why)>;

    // The component keeps its link settings in memory: they are the entry's,
    // and the user's store is never written.
    explicit TPrinterWorker(TPrinterEntry printer);
    // Asks the running job to stop, then waits for the thread to end.
    ~TPrinterWorker();
    // Any thread: the running job is asked to stop and the thread ends after
    // it, without waiting here; many workers end side by side this way
    // before each is waited for.
    void RequestStop();
    TPrinterWorker(const TPrinterWorker&) = delete;
    TPrinterWorker& operator=(const TPrinterWorker&) = delete;

    // Any thread: runs the job on the worker's thread after those before it,
    // or tells notRun why it will not. A job must not throw; one that does
    // has its exception dropped there.
    void Post(TJob job, TNotRun notRun = {});
    // Any thread: the running job stops at its next safe point, and later
    // jobs see the stop asked for.
    void Cancel();
    bool CancelRequested() const { return cancel_; }

    const TPrinterEntry& Printer() const { return printer_; }

    // Posted to the component's window to wake a wait for a stop request.
    static constexpr uint32_t kWakeMessage = WM_USER + 101;

private:
    void Run();

    const TPrinterEntry printer_;
    std::atomic<bool> cancel_{false};

    std::mutex lock_;
    std::condition_variable posted_;
    struct TPosted {
        TJob job;
        TNotRun notRun;
    };
    std::deque<TPosted> jobs_;
    bool stopping_ = false;
    TWindowHandle window_;  // the component's, once the thread has built it

    std::thread thread_;
};

} // namespace kelt
