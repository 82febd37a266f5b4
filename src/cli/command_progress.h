#pragma once
// Counts the commands a long operation sends and shows how far it got on the
// progress line, for as long as it lives.

#include <functional>
#include <string>

namespace kelt {

class TCliSession;

class TCommandProgress {
public:
    // text: the progress line for the number of commands sent so far.
    TCommandProgress(TCliSession& session, std::function<std::string(size_t sent)> text);
    ~TCommandProgress();
    TCommandProgress(const TCommandProgress&) = delete;
    TCommandProgress& operator=(const TCommandProgress&) = delete;

    size_t Sent() const { return sent_; }

private:
    TCliSession& session_;
    std::function<std::string(size_t)> text_;
    size_t sent_ = 0;
};

} // namespace kelt
