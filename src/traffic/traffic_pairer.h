#pragma once
// Pairs each command with what the printer made of it: its final answer and
// the time it took, or how the exchange failed. NAKs, intermediate answers
// and the port's events become rows of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "traffic/traffic_event.h"
#include "traffic/traffic_frame.h"

namespace kelt {

enum class TTrafficRowKind : uint8_t {
    Exchange,      // a command and its final answer (or an answer alone)
    NoAnswer,      // a command that ended without an answer
    WriteError,    // a command that could not be written
    Nak,           // the printer refused the command's frame
    NakSent,       // the host refused an answer with a bad checksum
    Intermediate,  // the printer was still working
    Event,         // the port or the log opened or closed
    Error,         // a failure outside an exchange
    BadLine        // a log line that cannot be read
};

struct TTrafficRecord {
    TTrafficRowKind kind = TTrafficRowKind::Event;
    int64_t timeMs = 0;
    bool exactTime = false;
    std::optional<int64_t> durationMs;  // from the command to its end
    std::optional<TDecodedFrame> command;
    std::optional<TDecodedFrame> answer;
    std::string text;  // what the row says when it is not a command (UTF-8)

    // A refusal, a failure or a frame that cannot be trusted.
    bool Highlighted() const;
};

class TTrafficPairer {
public:
    // Appends the rows this event completes, in the order of their start.
    void Feed(const TTrafficEvent& event, std::vector<TTrafficRecord>& rows);
    // A command still waiting ends as unanswered (the end of a log).
    void Finish(std::vector<TTrafficRecord>& rows);
    bool Pending() const { return pending_.has_value(); }

private:
    struct TPending {
        TTrafficRecord row;
        std::vector<TTrafficRecord> during;  // NAKs, intermediate answers
    };
    // Ends the pending command; returns where its row went.
    size_t End(TTrafficRowKind kind, const TTrafficEvent& event, const std::string& text,
               std::vector<TTrafficRecord>& rows);
    void Aside(TTrafficRecord row, std::vector<TTrafficRecord>& rows);

    std::optional<TPending> pending_;
};

// Every row of a whole traffic log.
std::vector<TTrafficRecord> DecodeTrafficLog(const std::string& logText);

} // namespace kelt
