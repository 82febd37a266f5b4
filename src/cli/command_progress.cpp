/*
 * For as long as the object lives, it hooks the control's send-command event: each command sent
 * bumps the count and redraws the progress line, and the destructor unhooks the event and ends the
 * line.
 */
#include "cli/command_progress.h"

#include "cli/cli_session.h"
#include "control/mirra_host_control.h"

namespace kelt {

TCommandProgress::TCommandProgress(TCliSession& session, std::function<std::string(size_t sent)> text)
    : session_(session), text_(std::move(text))
{
    session_.FP().OnSendCommand = [this](TFPCustomControl&, const std::string&) {
        ++sent_;
        session_.Output().Progress(text_(sent_));
    };
}

TCommandProgress::~TCommandProgress()
{
    session_.FP().OnSendCommand = nullptr;
    session_.Output().EndProgress();
}

} // namespace kelt
