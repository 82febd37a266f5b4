#pragma once
// A request to stop a long procedure, made on the owner's thread while the
// procedure waits for the printer (the "Cancelar" of a progress window, a
// signal of the command line). The procedure ends at its next safe point and
// leaves nothing open in the printer.

#include <functional>
#include <utility>

namespace kelt {

class TProcedureCancel {
public:
    void Request()
    {
        requested_ = true;
        if (stopWait_)
            stopWait_();
    }
    bool Requested() const { return requested_; }

    // Set by a procedure for as long as it waits on something the request
    // must cut short (a running operation of the component).
    class TWaitScope {
    public:
        TWaitScope(TProcedureCancel* cancel, std::function<void()> stopWait) : cancel_(cancel)
        {
            if (cancel_)
                cancel_->stopWait_ = std::move(stopWait);
        }
        ~TWaitScope()
        {
            if (cancel_)
                cancel_->stopWait_ = {};
        }
        TWaitScope(const TWaitScope&) = delete;
        TWaitScope& operator=(const TWaitScope&) = delete;

    private:
        TProcedureCancel* cancel_;
    };

private:
    bool requested_ = false;
    std::function<void()> stopWait_;
};

} // namespace kelt
