#pragma once
// What a kelt_printer handle of the C interface holds: the host control in
// sync mode, the one-call-at-a-time gate, the cancel request another thread
// may raise, the message of the last status and the caller's callbacks.

#include <atomic>
#include <string>

#include "capi/kelt.h"
#include "control/mirra_host_control.h"

struct kelt_printer {
    kelt_printer();
    ~kelt_printer();
    kelt_printer(const kelt_printer&) = delete;
    kelt_printer& operator=(const kelt_printer&) = delete;

    kelt::TFPMirraHostControl fp;
    kelt::TCommPortControl::DeviceResolver ownDevices;  // the ports' own devices

    std::atomic<bool> inCall{false};
    std::atomic<bool> cancelRequested{false};
    bool cancelled = false;   // the running call was stopped by a cancel
    bool cancelling = false;
    bool operationEnded = false;  // the running call's operation ended normally

    bool strictText = false;
    int lastStatus = KELT_OK;
    std::string message;
    std::string portText;     // the port as the caller named it, for messages

    kelt_progress_fn progress = nullptr;
    void* progressContext = nullptr;
    kelt_traffic_fn traffic = nullptr;
    void* trafficContext = nullptr;

    // Every wait for the printer passes here, on the calling thread: a cancel
    // asked for meanwhile stops the running operation.
    void Pump();
    // Wakes a wait of the calling thread; any thread.
    void Wake();
};
