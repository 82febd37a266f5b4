#include "capi/capi_printer.h"

#include <chrono>

#include "platform/user_store.h"

namespace {

// Posted to the handle's window to wake a wait; the window procedure has no
// use for it.
constexpr uint32_t kWakeMessage = kelt::WM_USER + 200;

} // namespace

kelt_printer::kelt_printer() : fp(kelt::TUserStore::kNowhere)
{
    fp.SetSyncMode(true);
    ownDevices = fp.Port().Resolver();
    fp.SetMessagePump([this] { Pump(); });
    fp.OnWrite = [this](kelt::TFPCustomControl&, const std::string& bytes) {
        if (traffic)
            traffic(trafficContext, KELT_TRAFFIC_SENT, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    };
    fp.OnRead = [this](kelt::TFPCustomControl&, const std::string& bytes) {
        if (traffic)
            traffic(trafficContext, KELT_TRAFFIC_RECEIVED, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    };
    fp.OnFinalAnswer = [this](kelt::TFPCustomControl&) { operationEnded = true; };
    fp.OnOperationProgress = [this](kelt::TFPCustomControl&, int step, int steps) {
        if (progress && progress(progressContext, step, steps) != 0)
            cancelRequested = true;
    };
}

kelt_printer::~kelt_printer()
{
    if (fp.State() != kelt::EFP_S_Close)
        fp.ClosePort();
}

void kelt_printer::Pump()
{
    // The operation is stopped from here, on the calling thread, never from
    // inside an event: the host control is not re-entered by its own handler.
    if (cancelRequested && !cancelling && fp.State() == kelt::EFP_S_Busy) {
        cancelling = true;
        fp.CancelOperation();
        // An operation whose last answer came in meanwhile was done, not cancelled.
        cancelled = !operationEnded;
        cancelling = false;
    }
    fp.Window()->DispatchOne(std::chrono::milliseconds(250));
}

void kelt_printer::Wake()
{
    fp.Window()->Post(kWakeMessage);
}
