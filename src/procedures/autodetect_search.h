#pragma once
// Finding the printer: the component tries port and speed pairs, asking for
// the printer's status on each, and stops at the first pair on which anything
// answers (a refusal too). The current pair goes first, then the candidates.
//
// The search never waits: it starts an attempt and returns; Advance, called
// whenever the component has handled its messages, takes it on from the
// component's state. The component runs in asynchronous mode meanwhile and is
// back in synchronous mode, with its port closed, once the search has ended.
// It is left set to the pair tried last (the one found, after a success); the
// port and speed it keeps stored are not touched: taking the pair found, or
// putting the former one back, is the caller's choice.
//
//   TAutodetectSearch search(steps);
//   search.Start();
//   while (!search.Finished()) { fp.PumpOnce(); search.Advance(); }
//
// RunAutodetect does exactly that for callers without an event loop of their own.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/link_types.h"

namespace kelt {

class TPrinterSteps;
class TFPMirraHostControl;

struct TPortSpeed {
    TCommPort port = Com1;
    TBaudRate baud = br9600;
    // A device no port reaches yet, tried on this port in place of the port's
    // own; empty: the port's own device.
    std::string device{};
    friend bool operator==(const TPortSpeed&, const TPortSpeed&) = default;
};

// USB at 9600, then COM1 to COM16 each at 9600, 115200, 57600, 38400, 19200.
std::vector<TPortSpeed> AutodetectCandidates();

// What the search is doing, for the person watching it.
enum class TAutodetectAction : uint8_t {
    None,
    ClosingPort,      // "Cerrando puerto serie"
    OpeningPort,      // "Abriendo puerto serie"
    OpenFailed,       // "No se pudo abrir puerto serie"
    Searching,        // "Buscando IF"
    SendFailed,       // "No se pudo enviar comando"
    WaitingAnswer,    // "Esperando respuesta de la IF"
    NotHere,          // "No se encontró IF en este puerto"
    Detected,         // "IF detectada"
    NoneDetected,     // "No se detectó ninguna IF"
    Cancelled,        // "Busqueda cancelada"
};

// The texts shown for an action, a port and a speed (UTF-8). Port and speed
// are the ordinals of TCommPort and TBaudRate (br9600 is 3, not 9600).
std::string AutodetectActionText(TAutodetectAction action);
std::string PortLabel(int port);    // 0..15 "COM 1" ... "COM 16", 16 "USB", else "???"
std::string BaudLabel(int baud);    // 0..7 "1200 bps" ... "115200 bps", else "????"

class TAutodetectSearch {
public:
    enum class TState : uint8_t {
        Idle,            // not started
        Closing,         // the port of the previous attempt is closing
        WaitingAnswer,   // the status query is on the line
        Finishing,       // found or exhausted: the port is closing
        Cancelling,      // cancelled: the port is closing
        Found,
        NotFound,
        Cancelled,
    };

    // The candidates are walked in order after the current pair.
    explicit TAutodetectSearch(TPrinterSteps& steps, std::vector<TPortSpeed> candidates = AutodetectCandidates());
    ~TAutodetectSearch();
    TAutodetectSearch(const TAutodetectSearch&) = delete;
    TAutodetectSearch& operator=(const TAutodetectSearch&) = delete;

    // Switches the component to asynchronous mode and starts the first
    // attempt with the component's current port and speed.
    void Start();
    // Takes the search on from the component's state; returns at once.
    void Advance();
    // Stops at once: the exchange is purged and the port closes. Also allowed
    // from within a handler of OnAction.
    void Cancel();

    TState State() const { return state_; }
    bool Finished() const;
    bool Found() const { return state_ == TState::Found; }
    // The pair tried last; after a success the pair that found the printer.
    const TPortSpeed& Current() const { return current_; }
    TAutodetectAction Action() const { return action_; }
    // Pairs tried so far, the current one included.
    int Attempts() const { return attempts_; }

    // Each change of action, and each new pair (before it is opened).
    std::function<void(TAutodetectAction action)> OnAction;
    std::function<void(const TPortSpeed& pair)> OnPair;

private:
    // One look at the component; false when nothing changed.
    bool Step();
    void Drive();
    void StartAttempt(const TPortSpeed& pair);
    void OpenAttempt();
    bool OpenCurrent();
    void NextAttempt();
    void CloseThen(TState closing);
    void End();
    void SetAction(TAutodetectAction action);

    TFPMirraHostControl& fp_;
    std::vector<TPortSpeed> candidates_;
    size_t next_ = 0;
    TState state_ = TState::Idle;
    TState ending_ = TState::NotFound;
    TPortSpeed current_;
    TAutodetectAction action_ = TAutodetectAction::None;
    int attempts_ = 0;
    bool driving_ = false;
    bool again_ = false;
    bool cancelRequested_ = false;
    bool closeRefused_ = false;
};

// A whole search for callers without an event loop: pumps the component's
// messages until the search ends or cancelRequested says so (checked after
// every message, and at least every pump slice).
struct TAutodetectResult {
    bool found = false;
    bool cancelled = false;
    TPortSpeed pair;      // the pair that found the printer; else the last one tried
    int attempts = 0;
};
TAutodetectResult RunAutodetect(TPrinterSteps& steps, std::vector<TPortSpeed> candidates = AutodetectCandidates(),
                                const std::function<bool()>& cancelRequested = {},
                                const std::function<void(TAutodetectAction, const TPortSpeed&)>& progress = {});

} // namespace kelt
