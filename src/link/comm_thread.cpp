#include "comm_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "frame_format.h"
#include "link_messages.h"
#include "link_timeouts.h"
#include "platform/wire_time.h"
#include "test_points.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds left until deadline, rounded up; 0 once it has passed.
int MsUntil(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

} // namespace

TCommThread::TCommThread(std::unique_ptr<TLineDevice> device, TWindowHandle window,
                         TBaudRate baudRate, uint32_t session)
    : device_(std::move(device)), window_(std::move(window)), baudRate_(baudRate), session_(session),
      parser_(*this)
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

TLineFailure TCommThread::GetFailure() const
{
    std::lock_guard lock(lock_);
    return failure_;
}

void TCommThread::RecordFailure()
{
    TLineFailure failure = device_->LastFailure();
    std::lock_guard lock(lock_);
    failure_ = std::move(failure);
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
    window_->Post(message, session_);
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
    ReachLinkPoint(TLinkPoint::CommBeforeThreadEnd);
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
    // How the exchange ends: posted together once the line is clean, so the
    // window takes them in one wake-up and finds the thread ready for the
    // next command; and before the cycle's end, so whoever has seen that end
    // finds them queued.
    std::array<uint32_t, 3> ending{};
    size_t endings = 0;
    if (hasCommand) {
        {
            std::lock_guard lock(lock_);
            failure_ = {};
        }
        device_->DiscardInput();
        if (!SendFrame()) {
            ending[endings++] = WM_FP_WRITE_ERROR;
        } else if (WaitAnswer()) {
            // The ACK is written by now; the drain below puts it on the line.
            ending[endings++] = WM_FP_READ;
            if (parser_.AckWritten())
                ending[endings++] = WM_FP_ACK_SENT;
            ending[endings++] = WM_FP_COMMAND_END;
        } else {
            ending[endings++] = WM_FP_READ_ERROR;
        }
    }

    // The ACK just written must reach the printer, so the output is drained,
    // not discarded; whatever the printer still sends belongs to no one.
    device_->DrainOutput(LinkTimeouts().WriteBudgetMs(baudRate_, 1));
    device_->DiscardInput();
    ResetInternalState();
    for (size_t i = 0; i < endings; ++i)
        NotifyStatus(ending[i]);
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
    parser_.SetSentSequence(length > 1 ? transmit_[1] : 0);
    return true;
}

bool TCommThread::WriteComm(const uint8_t* bytes, size_t count)
{
    if (device_->Write(bytes, count, LinkTimeouts().WriteBudgetMs(baudRate_, count)))
        return true;
    RecordFailure();
    return false;
}

bool TCommThread::WriteHandshake(uint8_t byte)
{
    return WriteComm(&byte, 1);
}

void TCommThread::Notify(uint32_t message)
{
    NotifyStatus(message);
}

bool TCommThread::WaitAnswer()
{
    const auto readTime = std::chrono::milliseconds(LinkTimeouts().readMs);
    // Only what the protocol defines as the printer's life restarts the read
    // time-out; a line that babbles stray bytes does not keep the command.
    auto lifeDeadline = Clock::now() + readTime;
    // Once an answer has been refused for its checksum, the good one must
    // follow within the read time-out, beyond what the line needs for the
    // bytes that came meanwhile.
    std::optional<Clock::time_point> firstRefusal;
    size_t bytesSinceRefusal = 0;
    parser_.SetRefusalLimit(TAnswerParser::kDefaultRefusalLimit);
    for (;;) {
        if (receiveFill_ == receive_.size() && !MakeRoom())
            return false;
        const int waitMs = MsUntil(lifeDeadline);
        if (waitMs == 0)
            return false;
        size_t count = 0;
        TReadResult result = device_->Read(receive_.data() + receiveFill_,
                                           receive_.size() - receiveFill_, waitMs, count);
        if (result == TReadResult::Failed)
            RecordFailure();
        if (result != TReadResult::Data || count == 0)
            return false;
        const auto now = Clock::now();
        const size_t from = receiveFill_;
        receiveFill_ += count;

        switch (parser_.Parse(receive_.data(), from, count)) {
        case TAnswerParser::Result::Finished:
            {
                std::lock_guard lock(lock_);
                answerFields_ = parser_.Fields();
            }
            PrepareReadFrame(parser_.FrameStart(), parser_.FrameEnd());
            return true;
        case TAnswerParser::Result::GaveUp:
            return false;
        case TAnswerParser::Result::Continue:
            break;
        }
        if (parser_.TakeLife())
            lifeDeadline = now + readTime;
        if (parser_.RefusedAnswers() > 0) {
            if (!firstRefusal)
                firstRefusal = now;
            else
                bytesSinceRefusal += count;
            if (now - *firstRefusal > readTime + WireTime(bytesSinceRefusal, BitsPerSecondFor(baudRate_)))
                return false;
        }

        // Between frames nothing received so far is needed any more. Inside a
        // frame the bytes from its STX on must stay where they are, even when an
        // intermediate answer completed earlier in this read.
        if (parser_.BetweenFrames())
            receiveFill_ = 0;
    }
}

// The buffer is full in the middle of a frame: move the frame to the front.
bool TCommThread::MakeRoom()
{
    const size_t start = parser_.FrameStart();
    if (start == 0)
        return false;  // a single frame longer than the buffer
    const size_t kept = receiveFill_ - start;
    std::memmove(receive_.data(), receive_.data() + start, kept);
    receiveFill_ = kept;
    parser_.FrameMovedToFront();
    return true;
}

void TCommThread::PrepareReadFrame(size_t from, size_t to)
{
    SetReadFrame(std::string(reinterpret_cast<const char*>(receive_.data()) + from, to - from));
}

void TCommThread::ResetInternalState()
{
    receiveFill_ = 0;
    parser_.Reset();
}

} // namespace kelt
