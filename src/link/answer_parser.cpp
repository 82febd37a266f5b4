/*
 * Parses the printer's answers one byte at a time with a state machine. When Idle it reacts to
 * ACK, NAK, DC2 and STX; after an ACK (Acknowledged) only STX and DC2 matter. A frame is STX, one
 * sequence byte, data in which FS separates fields and ESC takes the next byte literally, then ETX
 * and four checksum digits. JudgeFrame runs at the fourth digit. A bad sum NAKs and counts a
 * refusal, the intermediate sequence keeps waiting, our own sequence is ACKed and ends the
 * command, and any other sequence is ACKed and skipped. SetSentSequence is needed before the
 * answer arrives, and Reset is needed between commands.
 */
#include "answer_parser.h"

#include "frame_format.h"
#include "link_messages.h"

namespace kelt {

void TAnswerParser::Reset()
{
    // Unlike StartFrame, this also clears the refusal count and the ACK and life flags.
    state_ = State::Idle;
    fields_.clear();
    currentField_.clear();
    checksumText_.clear();
    runningSum_ = 0;
    receivedSequence_ = 0;
    frameStart_ = frameEnd_ = 0;
    ackWritten_ = false;
    life_ = false;
    refused_ = 0;
}

void TAnswerParser::StartFrame(size_t position)
{
    // The sum starts at STX's own value because the STX byte is part of the checked span.
    runningSum_ = STX;
    fields_.clear();
    currentField_.clear();
    frameStart_ = position;
}

TAnswerParser::Result TAnswerParser::Parse(const uint8_t* buffer, size_t from, size_t count)
{
    const size_t end = from + count;
    for (size_t i = from; i < end; ++i) {
        const uint8_t byte = buffer[i];
        // Between frames only the bytes the protocol gives a meaning to count.
        if (!BetweenFrames() || byte == STX || byte == DC2 || (state_ == State::Idle && (byte == ACK || byte == NAK)))
            life_ = true;
        switch (state_) {
        case State::Idle:
            if (byte == ACK) {
                listener_.Notify(WM_FP_ACK);
                state_ = State::Acknowledged;
            } else if (byte == NAK) {
                listener_.Notify(WM_FP_NACK);
            } else if (byte == DC2) {
                listener_.Notify(WM_FP_INTERMEDIATE);
            } else if (byte == STX) {
                StartFrame(i);
                state_ = State::Sequence;
            }
            break;
        case State::Acknowledged:
            if (byte == STX) {
                StartFrame(i);
                state_ = State::Sequence;
            } else if (byte == DC2) {
                listener_.Notify(WM_FP_INTERMEDIATE);
            }
            break;
        case State::Sequence:
            // The sequence byte is added to the sum as well.
            receivedSequence_ = byte;
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            state_ = State::Data;
            break;
        case State::Data:
            // Every data byte is summed, including ESC, FS and the ETX that closes the data.
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            if (byte == ESC) {
                state_ = State::Escaped;
            } else if (byte == FS) {
                fields_.push_back(std::move(currentField_));
                currentField_.clear();
            } else if (byte == ETX) {
                state_ = State::Checksum1;
            } else {
                currentField_.push_back(static_cast<char>(byte));
            }
            break;
        case State::Escaped:
            currentField_.push_back(static_cast<char>(byte));
            // The escaped byte is summed as well, so an escaped pair adds both bytes to the sum.
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            state_ = State::Data;
            break;
        case State::Checksum1:
            // The last field is closed at the first checksum digit, so a frame with k FS bytes
            // yields k+1 fields. The checksum digits themselves are not summed.
            fields_.push_back(std::move(currentField_));
            currentField_.clear();
            checksumText_.assign(1, static_cast<char>(byte));
            state_ = State::Checksum2;
            break;
        case State::Checksum2:
            checksumText_.push_back(static_cast<char>(byte));
            state_ = State::Checksum3;
            break;
        case State::Checksum3:
            checksumText_.push_back(static_cast<char>(byte));
            state_ = State::Checksum4;
            break;
        case State::Checksum4:
            checksumText_.push_back(static_cast<char>(byte));
            switch (JudgeFrame(i)) {
            case Verdict::Final:
                return Result::Finished;
            case Verdict::Refused:
                // Returning here drops the rest of this read, as the printer will repeat the
                // frame.
                return Result::Continue;
            case Verdict::GaveUp:
                return Result::GaveUp;
            // Skipped keeps the loop going, so later bytes of the same read are still parsed.
            case Verdict::Skipped:
                break;
            }
            break;
        }
    }
    return Result::Continue;
}

TAnswerParser::Verdict TAnswerParser::JudgeFrame(size_t position)
{
    // The sum wraps at 16 bits. With ASCII control values, STX (0x02) + sequence 0x81 + 'A' (0x41)
    // + ETX (0x03) gives 0xC7.
    if (ParseChecksumDigits(checksumText_) != runningSum_) {
        state_ = State::Acknowledged;
        // The count goes up before the test. With the default limit of 5, the first four bad
        // answers are NAKed and the fifth gives up without a NAK.
        if (++refused_ >= refusalLimit_)
            return Verdict::GaveUp;
        // The printer repeats a frame we NAKed, so the rest of this read is stale.
        if (listener_.WriteHandshake(NAK))
            listener_.Notify(WM_FP_NACK_SENT);
        return Verdict::Refused;
    }
    // No handshake is written for an intermediate frame; Acknowledged accepts the next STX.
    if (receivedSequence_ == kIntermediateSequence) {
        state_ = State::Acknowledged;
        listener_.Notify(WM_FP_INTERMEDIATE);
        return Verdict::Skipped;
    }
    if (receivedSequence_ == sentSequence_) {
        // The ACK is written before the command finishes, and whether it succeeded is kept for
        // AckWritten. frameEnd_ is one past the last checksum digit, and frameStart_ was set at
        // the STX.
        ackWritten_ = listener_.WriteHandshake(ACK);
        state_ = State::Idle;
        frameEnd_ = position + 1;
        return Verdict::Final;
    }
    // A stale or foreign answer: acknowledge it and keep waiting for ours.
    listener_.WriteHandshake(ACK);
    state_ = State::Idle;
    return Verdict::Skipped;
}

} // namespace kelt
