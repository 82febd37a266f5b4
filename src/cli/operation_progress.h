#pragma once
// Shows how far a multi-step operation (logo upload, detailed audit) got on
// the progress line, for as long as it lives.

#include <functional>
#include <string>

namespace kelt {

class TCliSession;

class TOperationProgress {
public:
    // text: the progress line for step of steps (steps 0: the printer decides).
    TOperationProgress(TCliSession& session, std::function<std::string(int step, int steps)> text);
    ~TOperationProgress();
    TOperationProgress(const TOperationProgress&) = delete;
    TOperationProgress& operator=(const TOperationProgress&) = delete;

    int Steps() const { return step_; }

private:
    TCliSession& session_;
    std::function<std::string(int, int)> text_;
    int step_ = 0;
};

} // namespace kelt
