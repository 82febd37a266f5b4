#include "printers/printer_worker.h"

#include "control/mirra_host_control.h"
#include "platform/thread_priority.h"
#include "platform/user_store.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

// A wait for the printer looks at a stop request at least this often; a
// request also wakes it at once.
constexpr std::chrono::milliseconds kPumpSlice{250};

} // namespace

TPrinterSession::TPrinterSession(TPrinterWorker& worker, const TPrinterEntry& printer)
    : worker_(worker), printer_(printer)
{
    fp_ = std::make_unique<TFPMirraHostControl>(TUserStore::kNowhere);
    fp_->SetSyncMode(true);
    fp_->SetCutPaper(true);
    fp_->SetPrtHdsTrs(true);
    // The printer's port is the entry's own device or address; the port
    // number is only the component's handle for it.
    fp_->SetLinkPair(Com1, printer.baud, false);
    fp_->SetProtocolType(printer.protocol);
    fp_->Port().SetDeviceResolver([path = printer.port](TCommPort) { return path; });
    fp_->Port().SetTlsResolver([tls = printer.tls](TCommPort) { return tls; });
    fp_->SetMessagePump([this] { Pump(); });
    steps_ = std::make_unique<TPrinterSteps>(*fp_);
}

TPrinterSession::~TPrinterSession()
{
    TCleanup cleanup(*this);
    ClosePort();
    steps_.reset();
    fp_.reset();
}

bool TPrinterSession::CancelRequested() const
{
    return worker_.CancelRequested();
}

void TPrinterSession::StopIfCancelled()
{
    if (CancelRequested() && !cleaningUp_)
        throw EJobCancelled();
}

void TPrinterSession::ClosePort()
{
    if (fp_->State() == EFP_S_Close)
        return;
    fp_->Purge();
    fp_->ClosePort();
}

// Every wait for the printer passes here, on the worker's thread. A stop
// request lets the exchange on the line end, stops the operation and unwinds
// the job; a procedure that stops itself is asked to instead.
void TPrinterSession::Pump()
{
    if (CancelRequested() && !cleaningUp_ && !cancelling_) {
        if (safeStop_) {
            if (!procedureCancel_.Requested()) {
                cancelling_ = true;
                procedureCancel_.Request();
                cancelling_ = false;
            }
        } else {
            cancelling_ = true;
            fp_->CancelOperation();
            cancelling_ = false;
            throw EJobCancelled();
        }
    }
    fp_->Window()->DispatchOne(kPumpSlice);
}

TPrinterWorker::TPrinterWorker(TPrinterEntry printer) : printer_(std::move(printer))
{
    thread_ = std::thread(&TPrinterWorker::Run, this);
}

TPrinterWorker::~TPrinterWorker()
{
    std::deque<TPosted> dropped;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    Cancel();
    posted_.notify_all();
    thread_.join();
    for (TPosted& posted : dropped)
        if (posted.notRun)
            posted.notRun("se canceló antes de empezar");
}

void TPrinterWorker::RequestStop()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    Cancel();
    posted_.notify_all();
}

void TPrinterWorker::Post(TJob job, TNotRun notRun)
{
    {
        std::lock_guard guard(lock_);
        jobs_.push_back({std::move(job), std::move(notRun)});
    }
    posted_.notify_one();
}

void TPrinterWorker::Cancel()
{
    cancel_ = true;
    TWindowHandle window;
    {
        std::lock_guard guard(lock_);
        window = window_;
    }
    // Posting never waits for the worker.
    if (window)
        window->Post(kWakeMessage);
}

void TPrinterWorker::Run()
{
    // A bench's printers start and work in bursts; the window they report
    // to keeps the processor first. The component's threads, started from
    // here, inherit it.
    RunBelowNormalPriority();
    std::unique_ptr<TPrinterSession> session;
    std::string noSession;
    try {
        session = std::make_unique<TPrinterSession>(*this, printer_);
    } catch (const std::exception& e) {
        noSession = std::string("no se pudo preparar la impresora en este equipo: ") + e.what();
    }
    if (session) {
        std::lock_guard guard(lock_);
        window_ = session->FP().Window();
    }
    for (;;) {
        TPosted posted;
        {
            std::unique_lock guard(lock_);
            posted_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                break;
            posted = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!session) {
            if (posted.notRun)
                posted.notRun(noSession);
            continue;
        }
        try {
            posted.job(*session);
        } catch (...) {
            // A job reports its own outcome; nothing crosses to another thread.
        }
        // Each job leaves the printer's port free.
        try {
            TPrinterSession::TCleanup cleanup(*session);
            session->ClosePort();
        } catch (...) {
        }
    }
    {
        std::lock_guard guard(lock_);
        window_.reset();
    }
    session.reset();
}

} // namespace kelt
