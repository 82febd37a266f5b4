#pragma once
// One call through the C interface: it takes the handle's gate, converts the
// caller's arguments, runs the component and turns what it reports into a
// status code and a message. No exception leaves it.

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>

#include "capi/capi_printer.h"
#include "control/printer_text.h"

namespace kelt::capi {

class TCall {
public:
    explicit TCall(kelt_printer* printer);
    ~TCall();
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;

    // The handle was given and no other call holds it.
    bool Entered() const { return entered_; }
    kelt_printer& Printer() { return *printer_; }
    TFPMirraHostControl& FP() { return printer_->fp; }

    // Arguments. A value out of range or a refused text makes the call fail
    // before anything is sent.
    std::string Text(const char* utf8, TPrinterField field, const char* name);
    int16_t Int16(int value, const char* name);
    TBaudRate Baud(int bitsPerSecond, const char* name);
    template <class T>
    T Small(int value, const char* name)
    {
        if (value < 0 || value > std::numeric_limits<uint8_t>::max())
            Refuse(KELT_E_INVALID_DATA, std::string("el argumento «") + name + "» no admite el valor " +
                                            std::to_string(value));
        return static_cast<T>(value);
    }

    // A printer command of the component: OK, REFUSED or the link's error.
    int Command(const std::function<bool()>& send);
    // A setting of the component that sends nothing: OK or INVALID_DATA.
    int Setting(const std::function<bool()>& set);

    // A call that only reads what the handle holds: when it succeeds, the
    // last status and its message stay those of the call before.
    void Query() { query_ = true; }

    // Ends the call with this status and message.
    int Finish(int status, const std::string& message = {});
    // Marks the call failed before the component runs.
    void Refuse(int status, const std::string& message);
    bool Refused() const { return refusedStatus_ != KELT_OK; }
    int RefusedStatus() const { return refusedStatus_; }

    // The status of a component method's result: OK, REFUSED after a sent
    // command, CANCELLED, or the component's last error with its message.
    int FromComponent(bool ok, bool command);

private:
    kelt_printer* printer_;
    bool entered_ = false;
    bool query_ = false;
    int refusedStatus_ = KELT_OK;
    std::string refusedMessage_;
};

// Runs the body of one C function with its call; whatever escapes the body
// becomes KELT_E_NOMEM or KELT_E_INTERNAL.
template <class Body>
int Guarded(kelt_printer* printer, Body&& body) noexcept
{
    try {
        TCall call(printer);
        if (!call.Entered())
            return call.RefusedStatus();
        try {
            if (call.Refused())
                return call.Finish(call.RefusedStatus());
            return body(call);
        } catch (const std::bad_alloc&) {
            return call.Finish(KELT_E_NOMEM, "sin memoria");
        } catch (const std::exception& e) {
            return call.Finish(KELT_E_INTERNAL, std::string("error interno: ") + e.what());
        } catch (...) {
            return call.Finish(KELT_E_INTERNAL, "error interno");
        }
    } catch (...) {
        return KELT_E_NOMEM;
    }
}

} // namespace kelt::capi
