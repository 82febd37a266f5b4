#pragma once
// The host's side of the printer's answers: handshake bytes, keep-alives,
// intermediate and final answers, one byte at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "link_types.h"

namespace kelt {

class TAnswerParser {
public:
    enum class State : uint8_t {
        Idle, Acknowledged, Sequence, Data, Escaped,
        Checksum1, Checksum2, Checksum3, Checksum4
    };
    // GaveUp: too many answers to this command came with a bad checksum.
    enum class Result { Continue, Finished, GaveUp };

    // A printer that never gets an answer across intact would be NAKed for as
    // long as it talks.
    static constexpr int kDefaultRefusalLimit = 5;

    // What the parser needs from the line: posting a status message, writing
    // one handshake byte.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void Notify(uint32_t message) = 0;
        virtual bool WriteHandshake(uint8_t byte) = 0;
    };

    explicit TAnswerParser(Listener& listener) : listener_(listener) {}

    void SetSentSequence(uint8_t sequence) { sentSequence_ = sequence; }
    // The bad answer that makes this many is not NAKed: the command gives up.
    void SetRefusalLimit(int answers) { refusalLimit_ = answers; }
    // Feeds buffer[from .. from+count). Finished: our final answer is complete
    // and acknowledged; the rest of the bytes are not looked at. A refused frame
    // (bad checksum) also drops the rest of the bytes and returns Continue, or
    // GaveUp when it is one too many.
    Result Parse(const uint8_t* buffer, size_t from, size_t count);
    // Back to idle for the next command: also forgets the refused answers.
    void Reset();

    // Whether the bytes parsed since the last call held a sign of the
    // printer's life: a handshake, a keep-alive or a byte of a frame. Stray
    // bytes between frames are none.
    bool TakeLife() { return std::exchange(life_, false); }
    // Answers to the current command refused for their checksum.
    int RefusedAnswers() const { return refused_; }

    State GetState() const { return state_; }
    bool BetweenFrames() const { return state_ == State::Idle || state_ == State::Acknowledged; }
    // Positions in the caller's buffer of the answer's STX and one past its
    // last checksum digit.
    size_t FrameStart() const { return frameStart_; }
    size_t FrameEnd() const { return frameEnd_; }
    // The caller moved the bytes from FrameStart() to the front of its buffer.
    void FrameMovedToFront() { frameStart_ = 0; }
    bool AckWritten() const { return ackWritten_; }
    const TFieldList& Fields() const { return fields_; }

private:
    enum class Verdict { Final, Refused, Skipped, GaveUp };
    void StartFrame(size_t position);
    Verdict JudgeFrame(size_t position);

    Listener& listener_;
    State state_ = State::Idle;
    TFieldList fields_;
    std::string currentField_;
    std::string checksumText_;
    uint16_t runningSum_ = 0;
    uint8_t receivedSequence_ = 0;
    uint8_t sentSequence_ = 0;
    size_t frameStart_ = 0;
    size_t frameEnd_ = 0;
    bool ackWritten_ = false;
    bool life_ = false;
    int refused_ = 0;
    int refusalLimit_ = kDefaultRefusalLimit;
};

} // namespace kelt
