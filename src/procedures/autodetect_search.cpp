/*
 * Finds the port and speed on which a printer answers by running the component through open,
 * status query and close steps, without ever blocking. Start, Advance and Cancel all go through
 * Drive, which repeats Step until nothing changes. Step reads the component's port state and moves
 * the state machine from Closing to an open and a query, from WaitingAnswer to the next attempt or
 * to Finishing, and from Finishing or Cancelling to a final state. Two scope guards restore the
 * driving flag and the port's device resolver on every exit.
 */
#include "procedures/autodetect_search.h"

#include <iterator>

#include "control/mirra_host_control.h"
#include "procedures/printer_steps.h"

namespace kelt {

namespace {

// Clears a flag however the scope is left.
class TFlagScope {
public:
    // Marks that Drive is running, so nested calls re-entered from pumped messages only ask for
    // another pass.
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

// Opens every port on one device while it lasts.
class TResolverScope {
public:
    // Saves the port's resolver, installs one that maps every port to device, and gives the saved
    // one back on destruction.
    TResolverScope(TCommPortControl& port, std::string device) : port_(port), own_(port.Resolver())
    {
        port_.SetDeviceResolver([device = std::move(device)](TCommPort) { return device; });
    }
    ~TResolverScope() { port_.SetDeviceResolver(std::move(own_)); }
    TResolverScope(const TResolverScope&) = delete;
    TResolverScope& operator=(const TResolverScope&) = delete;

private:
    TCommPortControl& port_;
    TCommPortControl::DeviceResolver own_;
};

} // namespace

std::vector<TPortSpeed> AutodetectCandidates()
{
    std::vector<TPortSpeed> pairs;
    // 81 pairs in all: USB once, since it takes no line speed, and five speeds for each of the
    // sixteen COM ports.
    pairs.push_back({USB, br9600});
    for (int port = Com1; port <= Com16; ++port)
        for (TBaudRate baud : {br9600, br115200, br57600, br38400, br19200})
            pairs.push_back({static_cast<TCommPort>(port), baud});
    return pairs;
}

std::string AutodetectActionText(TAutodetectAction action)
{
    switch (action) {
    case TAutodetectAction::None: return {};
    case TAutodetectAction::ClosingPort: return "Cerrando puerto serie";
    case TAutodetectAction::OpeningPort: return "Abriendo puerto serie";
    case TAutodetectAction::OpenFailed: return "No se pudo abrir puerto serie";
    case TAutodetectAction::Searching: return "Buscando IF";
    case TAutodetectAction::SendFailed: return "No se pudo enviar comando";
    case TAutodetectAction::WaitingAnswer: return "Esperando respuesta de la IF";
    case TAutodetectAction::NotHere: return "No se encontró IF en este puerto";
    case TAutodetectAction::Detected: return "IF detectada";
    case TAutodetectAction::NoneDetected: return "No se detectó ninguna IF";
    case TAutodetectAction::Cancelled: return "Busqueda cancelada";
    }
    return {};
}

std::string PortLabel(int port)
{
    if (port >= Com1 && port <= Com16)
        return "COM " + std::to_string(port + 1);
    if (port == USB)
        return "USB";
    return "???";
}

std::string BaudLabel(int baud)
{
    static const char* const labels[] = {"1200 bps",  "2400 bps",  "4800 bps",  "9600 bps",
                                         "19200 bps", "38400 bps", "57600 bps", "115200 bps"};
    if (baud < 0 || baud >= static_cast<int>(std::size(labels)))
        return "????";
    return labels[baud];
}

TAutodetectSearch::TAutodetectSearch(TPrinterSteps& steps, std::vector<TPortSpeed> candidates)
    : fp_(steps.FP()), candidates_(std::move(candidates))
{
}

TAutodetectSearch::~TAutodetectSearch()
{
    if (state_ == TState::Idle || Finished())
        return;
    // Abandoned half-way: the component must not stay asynchronous or busy.
    OnAction = {};
    OnPair = {};
    if (fp_.State() != EFP_S_Close) {
        fp_.Purge();
        if (fp_.ClosePort())
            while (fp_.State() != EFP_S_Close)
                fp_.PumpOnce();
    }
    fp_.SetSyncMode(true);
}

bool TAutodetectSearch::Finished() const
{
    return state_ == TState::Found || state_ == TState::NotFound || state_ == TState::Cancelled;
}

void TAutodetectSearch::Start()
{
    // A call while a search is running is ignored; a finished search starts again from the first
    // candidate.
    if (state_ != TState::Idle && !Finished())
        return;
    next_ = 0;
    attempts_ = 0;
    cancelRequested_ = false;
    action_ = TAutodetectAction::None;
    fp_.SetSyncMode(false);
    {
        // The first close can pump messages, so the flag is held across it; any nested Drive then
        // only asks for a pass, which the Drive below runs.
        TFlagScope driving(driving_);
        StartAttempt({fp_.CommPort(), fp_.BaudRate()});
    }
    Drive();
}

void TAutodetectSearch::Advance()
{
    Drive();
}

void TAutodetectSearch::Cancel()
{
    if (state_ == TState::Idle || Finished())
        return;
    // The request is only recorded here. Step consumes it at the top of its next pass, so a cancel
    // from an OnAction handler takes effect once the current step returns.
    cancelRequested_ = true;
    Drive();
}

// Closing the port and purging pump the component's messages, and with them
// the caller's events: a nested Advance or Cancel only marks that there is
// more to do, and the outer loop does it.
void TAutodetectSearch::Drive()
{
    // Set before the re-entry check so that a nested call, which returns at once, still makes the
    // outer loop run Step once more.
    again_ = true;
    if (driving_)
        return;
    TFlagScope driving(driving_);
    while (again_) {
        again_ = false;
        while (Step()) {
        }
    }
}

bool TAutodetectSearch::Step()
{
    if (cancelRequested_) {
        cancelRequested_ = false;
        // The flag is cleared above whatever the state, so a request that arrives while the port
        // is already closing for the end is dropped.
        if (state_ != TState::Finishing && state_ != TState::Cancelling && !Finished()) {
            ending_ = TState::Cancelled;
            CloseThen(TState::Cancelling);
            return true;
        }
    }
    const TComState port = fp_.State();
    switch (state_) {
    case TState::Closing:
        if (port != EFP_S_Close && !closeRefused_)
            return false;
        OpenAttempt();
        return true;
    case TState::WaitingAnswer:
        if (port == EFP_S_Busy)
            return false;
        // Any answer counts, a refusal too; a silence, a garbled answer or a
        // port that went away do not.
        if (port == EFP_S_Idle && fp_.LastError() == EFP_Success) {
            SetAction(TAutodetectAction::Detected);
            ending_ = TState::Found;
            CloseThen(TState::Finishing);
            return true;
        }
        SetAction(TAutodetectAction::NotHere);
        NextAttempt();
        return true;
    case TState::Finishing:
    case TState::Cancelling:
        if (port != EFP_S_Close && !closeRefused_)
            return false;
        End();
        return true;
    default:
        return false;
    }
}

void TAutodetectSearch::StartAttempt(const TPortSpeed& pair)
{
    current_ = pair;
    // Counted before the open, so pairs that fail to open or to send still count; the component's
    // own pair is attempt 1.
    ++attempts_;
    CloseThen(TState::Closing);
}

void TAutodetectSearch::NextAttempt()
{
    // Once every candidate has been tried, the port is closed for the end with NotFound as the
    // outcome.
    if (next_ < candidates_.size()) {
        StartAttempt(candidates_[next_++]);
        return;
    }
    SetAction(TAutodetectAction::NoneDetected);
    ending_ = TState::NotFound;
    CloseThen(TState::Finishing);
}

void TAutodetectSearch::CloseThen(TState closing)
{
    state_ = closing;
    closeRefused_ = false;
    // If the port is already closed, this returns at once, and the next Step sees it closed and
    // goes on.
    if (fp_.State() == EFP_S_Close)
        return;
    if (closing == TState::Closing)
        SetAction(TAutodetectAction::ClosingPort);
    fp_.Purge();
    // A port that refuses to close is not waited for; the next open says so.
    closeRefused_ = !fp_.ClosePort();
}

void TAutodetectSearch::OpenAttempt()
{
    if (OnPair)
        OnPair(current_);
    // The stored pair changes only when the caller takes the one found.
    fp_.SetLinkPair(current_.port, current_.baud, false);
    SetAction(TAutodetectAction::OpeningPort);
    // A device that does not exist fails here at once.
    if (!OpenCurrent()) {
        // A failed open or send moves straight to the next pair; Step then returns true and the
        // loop carries that pair on.
        SetAction(TAutodetectAction::OpenFailed);
        NextAttempt();
        return;
    }
    SetAction(TAutodetectAction::Searching);
    if (!fp_.CmdGetStatus()) {
        SetAction(TAutodetectAction::SendFailed);
        NextAttempt();
        return;
    }
    SetAction(TAutodetectAction::WaitingAnswer);
    state_ = TState::WaitingAnswer;
}

bool TAutodetectSearch::OpenCurrent()
{
    if (current_.device.empty())
        return fp_.OpenPort();
    // Only this open reaches the device; the port's own mapping is back at once.
    TResolverScope trial(fp_.Port(), current_.device);
    return fp_.OpenPort();
}

void TAutodetectSearch::End()
{
    fp_.SetSyncMode(true);
    // The outcome was chosen when the closing began, and Detected or NoneDetected was announced
    // then, so only a cancel gets its action here.
    state_ = ending_;
    if (state_ == TState::Cancelled)
        SetAction(TAutodetectAction::Cancelled);
}

void TAutodetectSearch::SetAction(TAutodetectAction action)
{
    action_ = action;
    if (OnAction)
        OnAction(action);
}

TAutodetectResult RunAutodetect(TPrinterSteps& steps, std::vector<TPortSpeed> candidates,
                                const std::function<bool()>& cancelRequested,
                                const std::function<void(TAutodetectAction, const TPortSpeed&)>& progress)
{
    TAutodetectSearch search(steps, std::move(candidates));
    if (progress)
        search.OnAction = [&](TAutodetectAction action) { progress(action, search.Current()); };
    search.Start();
    while (!search.Finished()) {
        if (cancelRequested && cancelRequested())
            search.Cancel();
        // Cancel can end the search at once when the port is already closed, so the search is
        // checked again before pumping.
        if (search.Finished())
            break;
        steps.FP().PumpOnce();
        search.Advance();
    }
    return {search.Found(), search.State() == TAutodetectSearch::TState::Cancelled, search.Current(),
            search.Attempts()};
}

} // namespace kelt
