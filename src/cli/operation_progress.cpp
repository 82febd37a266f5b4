/*
 * For the object's lifetime, the session's OnOperationProgress hook prints text_(step, steps) and
 * remembers the last step. The destructor removes the hook and closes the progress line.
 */
#include "cli/operation_progress.h"

#include "cli/cli_session.h"
#include "control/mirra_host_control.h"

namespace kelt {

TOperationProgress::TOperationProgress(TCliSession& session, std::function<std::string(int step, int steps)> text)
    : session_(session), text_(std::move(text))
{
    // The hook captures this, which is why copying is deleted.
    session_.FP().OnOperationProgress = [this](TFPCustomControl&, int step, int steps) {
        step_ = step;
        session_.Output().Progress(text_(step, steps));
    };
}

TOperationProgress::~TOperationProgress()
{
    session_.FP().OnOperationProgress = nullptr;
    session_.Output().EndProgress();
}

} // namespace kelt
