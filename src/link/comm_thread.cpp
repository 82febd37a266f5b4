#include "comm_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "frame_format.h"
#include "link_messages.h"
#include "link_timeouts.h"

namespace kelt {

TCommThread::TCommThread(std::unique_ptr<TSerialDevice> device, TWindowHandle window,
                         TBaudRate baudRate)
    : device_(std::move(device)), window_(std::move(window)), baudRate_(baudRate)
{
    ResetInternalState();
}

TCommThread::~TCommThread()
{
    if (thread_.joinable()) {
        Terminate();
        AbortSignaledEvents();
        thread_.join();
    }
}

void TCommThread::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TCommThread::Terminate()
{
    terminated_ = true;
}

void TCommThread::Join()
{
    if (thread_.joinable())
        thread_.join();
}

void TCommThread::StartCommand(const std::string& frame)
{
    std::lock_guard lock(startMutex_);
    transmitLength_ = std::min(frame.size(), transmit_.size());
    std::memcpy(transmit_.data(), frame.data(), transmitLength_);
    commandPending_ = true;
}

void TCommThread::SignalStartCommand()
{
    { std::lock_guard lock(startMutex_); startSignalled_ = true; }
    startChanged_.notify_all();
}

void TCommThread::SignalEndCommand()
{
    { std::lock_guard lock(startMutex_); startSignalled_ = false; }
    startChanged_.notify_all();
}

void TCommThread::AbortSignaledEvents()
{
    {
        std::lock_guard lock(startMutex_);
        commandPending_ = false;
        device_->Abort();
        startSignalled_ = true;
    }
    startChanged_.notify_all();
}

bool TCommThread::WaitForCommThreadFreeze(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto poll = std::chrono::milliseconds(std::max(1, LinkTimeouts().freezePollMs));
    std::unique_lock lock(startMutex_);
    while (startSignalled_) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        startChanged_.wait_for(lock, poll);
    }
    return true;
}

std::string TCommThread::GetWriteFrame() const
{
    std::lock_guard lock(lock_);
    return writeFrame_;
}

std::string TCommThread::GetReadFrame() const
{
    std::lock_guard lock(lock_);
    return readFrame_;
}

void TCommThread::GetFinalFrame(TFieldList& fields) const
{
    std::lock_guard lock(lock_);
    fields = answerFields_;
}

void TCommThread::SetWriteFrame(const std::string& frame)
{
    std::lock_guard lock(lock_);
    writeFrame_ = frame;
}

void TCommThread::SetReadFrame(const std::string& frame)
{
    std::lock_guard lock(lock_);
    readFrame_ = frame;
}

void TCommThread::NotifyStatus(uint32_t message)
{
    window_->Post(message);
    std::this_thread::yield();
}

void TCommThread::Execute()
{
    while (!terminated_) {
        {
            std::unique_lock lock(startMutex_);
            startChanged_.wait(lock, [this] { return startSignalled_; });
        }
        RunCycle();
    }
    device_->Close();
    NotifyStatus(WM_FP_THREAD_END);
}

void TCommThread::RunCycle()
{
    bool hasCommand = false;
    {
        std::lock_guard lock(startMutex_);
        hasCommand = commandPending_ && !terminated_;
        commandPending_ = false;
    }
    if (hasCommand) {
        device_->DiscardInput();
        if (!SendFrame())
            NotifyStatus(WM_FP_WRITE_ERROR);
        else
            NotifyStatus(WaitAnswer() ? WM_FP_COMMAND_END : WM_FP_READ_ERROR);
    }

    // The ACK just written must reach the printer, so the output is drained,
    // not discarded; whatever the printer still sends belongs to no one.
    device_->DrainOutput(LinkTimeouts().WriteBudgetMs(baudRate_, 1));
    device_->DiscardInput();
    ResetInternalState();
    std::this_thread::yield();
    {
        std::lock_guard lock(startMutex_);
        // An abort raised during this cycle has been served by it.
        device_->ClearAbort();
        startSignalled_ = false;
    }
    startChanged_.notify_all();
}

bool TCommThread::SendFrame()
{
    size_t length;
    {
        std::lock_guard lock(startMutex_);
        length = transmitLength_;
    }
    if (!WriteComm(transmit_.data(), length))
        return false;
    SetWriteFrame(std::string(reinterpret_cast<const char*>(transmit_.data()), length));
    NotifyStatus(WM_FP_WRITE);
    sentSequence_ = length > 1 ? transmit_[1] : 0;
    return true;
}

bool TCommThread::WriteComm(const uint8_t* bytes, size_t count)
{
    return device_->Write(bytes, count, LinkTimeouts().WriteBudgetMs(baudRate_, count));
}

bool TCommThread::WriteHandshake(uint8_t byte)
{
    return WriteComm(&byte, 1);
}

bool TCommThread::WaitAnswer()
{
    const int readMs = LinkTimeouts().readMs;
    for (;;) {
        if (receiveFill_ == receive_.size() && !MakeRoom())
            return false;
        size_t count = 0;
        TReadResult result = device_->Read(receive_.data() + receiveFill_,
                                           receive_.size() - receiveFill_, readMs, count);
        if (result != TReadResult::Data || count == 0)
            return false;
        receiveFill_ += count;

        if (ParseInputFrame(count) == ParseResult::Finished) {
            PrepareReadFrame(frameStart_, frameEnd_);
            NotifyStatus(WM_FP_READ);
            if (ackWritten_)
                NotifyStatus(WM_FP_ACK_SENT);
            return true;
        }

        // Between frames nothing received so far is needed any more. Inside a
        // frame the bytes from its STX on must stay where they are, even when an
        // intermediate answer completed earlier in this read.
        if (state_ == ParseState::Idle || state_ == ParseState::Acknowledged) {
            receiveFill_ = 0;
            parsePosition_ = 0;
        }
    }
}

// The buffer is full in the middle of a frame: move the frame to the front.
bool TCommThread::MakeRoom()
{
    if (frameStart_ == 0)
        return false;  // a single frame longer than the buffer
    const size_t kept = receiveFill_ - frameStart_;
    std::memmove(receive_.data(), receive_.data() + frameStart_, kept);
    parsePosition_ -= frameStart_;
    receiveFill_ = kept;
    frameStart_ = 0;
    return true;
}

void TCommThread::PrepareReadFrame(size_t from, size_t to)
{
    SetReadFrame(std::string(reinterpret_cast<const char*>(receive_.data()) + from, to - from));
}

void TCommThread::AppendCurrentField()
{
    std::lock_guard lock(lock_);
    answerFields_.push_back(currentField_);
}

void TCommThread::StartFrame(size_t position)
{
    runningSum_ = STX;
    {
        std::lock_guard lock(lock_);
        answerFields_.clear();
    }
    currentField_.clear();
    frameStart_ = position;
}

TCommThread::ParseResult TCommThread::ParseInputFrame(size_t count)
{
    const size_t end = parsePosition_ + count;
    for (size_t i = parsePosition_; i < end; ++i) {
        const uint8_t byte = receive_[i];
        switch (state_) {
        case ParseState::Idle:
            if (byte == ACK) {
                NotifyStatus(WM_FP_ACK);
                state_ = ParseState::Acknowledged;
            } else if (byte == NAK) {
                NotifyStatus(WM_FP_NACK);
            } else if (byte == DC2) {
                NotifyStatus(WM_FP_INTERMEDIATE);
            } else if (byte == STX) {
                StartFrame(i);
                state_ = ParseState::Sequence;
            }
            break;
        case ParseState::Acknowledged:
            if (byte == STX) {
                StartFrame(i);
                state_ = ParseState::Sequence;
            } else if (byte == DC2) {
                NotifyStatus(WM_FP_INTERMEDIATE);
            }
            break;
        case ParseState::Sequence:
            receivedSequence_ = byte;
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            state_ = ParseState::Data;
            break;
        case ParseState::Data:
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            if (byte == ESC) {
                state_ = ParseState::Escaped;
            } else if (byte == FS) {
                AppendCurrentField();
                currentField_.clear();
            } else if (byte == ETX) {
                state_ = ParseState::Checksum1;
            } else {
                currentField_.push_back(static_cast<char>(byte));
            }
            break;
        case ParseState::Escaped:
            currentField_.push_back(static_cast<char>(byte));
            runningSum_ = static_cast<uint16_t>(runningSum_ + byte);
            state_ = ParseState::Data;
            break;
        case ParseState::Checksum1:
            AppendCurrentField();
            checksumText_.assign(1, static_cast<char>(byte));
            state_ = ParseState::Checksum2;
            break;
        case ParseState::Checksum2:
            checksumText_.push_back(static_cast<char>(byte));
            state_ = ParseState::Checksum3;
            break;
        case ParseState::Checksum3:
            checksumText_.push_back(static_cast<char>(byte));
            state_ = ParseState::Checksum4;
            break;
        case ParseState::Checksum4:
            checksumText_.push_back(static_cast<char>(byte));
            switch (JudgeFrame(i)) {
            case Verdict::Final:
                return ParseResult::Finished;
            case Verdict::Refused:
                return ParseResult::Continue;  // the rest of this read is dropped
            case Verdict::Skipped:
                break;
            }
            break;
        }
    }
    parsePosition_ = end;
    return ParseResult::Continue;
}

// position is the last checksum digit of the frame.
TCommThread::Verdict TCommThread::JudgeFrame(size_t position)
{
    if (ParseChecksumDigits(checksumText_) != runningSum_) {
        // The printer repeats a frame we NAKed, so the rest of this read is stale.
        if (WriteHandshake(NAK))
            NotifyStatus(WM_FP_NACK_SENT);
        state_ = ParseState::Acknowledged;
        return Verdict::Refused;
    }
    if (receivedSequence_ == kIntermediateSequence) {
        state_ = ParseState::Acknowledged;
        NotifyStatus(WM_FP_INTERMEDIATE);
        return Verdict::Skipped;
    }
    if (receivedSequence_ == sentSequence_) {
        ackWritten_ = WriteHandshake(ACK);
        state_ = ParseState::Idle;
        frameEnd_ = position + 1;
        return Verdict::Final;
    }
    // A stale or foreign answer: acknowledge it and keep waiting for ours.
    WriteHandshake(ACK);
    state_ = ParseState::Idle;
    return Verdict::Skipped;
}

void TCommThread::ResetInternalState()
{
    receiveFill_ = 0;
    parsePosition_ = 0;
    frameStart_ = 0;
    frameEnd_ = 0;
    runningSum_ = 0;
    receivedSequence_ = 0;
    state_ = ParseState::Idle;
    currentField_.clear();
    checksumText_.clear();
    ackWritten_ = false;
}

} // namespace kelt
