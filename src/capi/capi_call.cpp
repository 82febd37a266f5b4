/*
 * Carries one C-interface call from entry to result. The constructor takes the handle's inCall
 * gate and clears the cancel flags. The argument converters record only the first refusal and
 * still return a value. Command or Setting then either finish with that refusal or run the
 * component, and FromComponent maps its outcome to a status and a message stored on the handle.
 * The destructor releases the gate only if the constructor took it.
 */
#include "capi/capi_call.h"

#include "capi/capi_messages.h"

namespace kelt::capi {

TCall::TCall(kelt_printer* printer) : printer_(printer)
{
    if (!printer_) {
        refusedStatus_ = KELT_E_MISUSE;
        return;
    }
    bool idle = false;
    // compare_exchange_strong sets inCall only when it was false, so a second call on the same
    // handle while one is running gets KELT_E_BUSY, and its destructor leaves the first call's
    // flag alone.
    if (!printer_->inCall.compare_exchange_strong(idle, true)) {
        refusedStatus_ = KELT_E_BUSY;
        return;
    }
    entered_ = true;
    // A cancel asked for between calls is not this call's.
    printer_->cancelRequested = false;
    printer_->cancelled = false;
    printer_->operationEnded = false;
}

TCall::~TCall()
{
    if (entered_)
        printer_->inCall = false;
}

std::string TCall::Text(const char* utf8, TPrinterField field, const char* name)
{
    if (!utf8)
        return {};
    TPrinterText converted = Utf8ToPrinterText(utf8, field);
    // Unprintable characters fail the call only in strict mode; either way the converted text is
    // returned.
    if (converted.unprintable > 0 && printer_->strictText)
        Refuse(KELT_E_UNPRINTABLE, std::string("el texto «") + name + "» tiene " +
                                       std::to_string(converted.unprintable) +
                                       " caracteres que la impresora no puede imprimir: «" + utf8 + "»");
    return std::move(converted.text);
}

int16_t TCall::Int16(int value, const char* name)
{
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        Refuse(KELT_E_INVALID_DATA, std::string("el argumento «") + name + "» no admite el valor " +
                                        std::to_string(value) + " (va de -32768 a 32767)");
    return static_cast<int16_t>(value);
}

TBaudRate TCall::Baud(int bitsPerSecond, const char* name)
{
    const std::optional<TBaudRate> rate = BaudRateOf(bitsPerSecond);
    if (!rate) {
        Refuse(KELT_E_MISUSE, std::string("el argumento «") + name + "»: " + BaudRateRefusal(bitsPerSecond));
        // A placeholder so the caller can go on building arguments; the recorded refusal stops the
        // call before anything is sent.
        return br9600;
    }
    return *rate;
}

void TCall::Refuse(int status, const std::string& message)
{
    if (refusedStatus_ != KELT_OK)
        return;  // the first refusal is the one to tell
    refusedStatus_ = status;
    refusedMessage_ = message;
}

int TCall::Finish(int status, const std::string& message)
{
    // A refusal finished without a message, as Command and Setting do, gets the refusal's own text
    // back by recursing once with it.
    if (status == refusedStatus_ && message.empty() && !refusedMessage_.empty())
        return Finish(status, refusedMessage_);
    if (query_ && status == KELT_OK)
        return status;
    printer_->lastStatus = status;
    printer_->message = message.empty() ? kelt_errstr(status) : message;
    return status;
}

int TCall::FromComponent(bool ok, bool command)
{
    TFPMirraHostControl& fp = FP();
    if (printer_->cancelled)
        return Finish(KELT_E_CANCELLED, "la operación se canceló");
    if (!ok) {
        const TErrorType error = fp.LastError();
        if (error == EFP_Success)
            return Finish(KELT_E_INVALID_DATA, kelt_errstr(KELT_E_INVALID_DATA));
        // A refusal in the middle of an operation ends it as a process error.
        if ((error == EFP_E_ProcessError) && fp.ReturnCode() != 0)
            return Finish(KELT_REFUSED, RefusalMessage(fp));
        return Finish(static_cast<int>(error), LinkFailureMessage(*printer_));
    }
    // A command can get through on the link and still be refused by the printer, which shows as a
    // nonzero return code.
    if (command && fp.ReturnCode() != 0)
        return Finish(KELT_REFUSED, RefusalMessage(fp));
    return Finish(KELT_OK);
}

int TCall::Command(const std::function<bool()>& send)
{
    if (Refused())
        return Finish(refusedStatus_);
    return FromComponent(send(), true);
}

int TCall::Setting(const std::function<bool()>& set)
{
    if (Refused())
        return Finish(refusedStatus_);
    if (!set())
        return Finish(KELT_E_INVALID_DATA, "la preferencia no admite esos valores");
    return Finish(KELT_OK);
}

} // namespace kelt::capi
