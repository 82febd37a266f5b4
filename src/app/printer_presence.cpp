/*
 * Follows the open port's device with three states. Quiet goes to Gone when the device disappears,
 * Gone goes to Back when it returns, and Back goes to Gone again. Only PortOpened or Forget return
 * to Quiet. Update reports true only on an actual transition.
 */
#include "app/printer_presence.h"

namespace kelt {

void TPrinterPresence::PortOpened(const std::string& device)
{
    device_ = device;
    state_ = TState::Quiet;
}

void TPrinterPresence::Forget()
{
    device_.clear();
    state_ = TState::Quiet;
}

bool TPrinterPresence::Update(bool present)
{
    // Until a port is opened, or after Forget, every report is ignored.
    if (device_.empty())
        return false;
    TState next = state_;
    switch (state_) {
    case TState::Quiet:
        if (!present)
            next = TState::Gone;
        break;
    case TState::Gone:
        if (present)
            next = TState::Back;
        break;
    case TState::Back:
        if (!present)
            next = TState::Gone;
        break;
    }
    if (next == state_)
        return false;
    state_ = next;
    return true;
}

} // namespace kelt
