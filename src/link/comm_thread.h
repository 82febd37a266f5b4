#pragma once
// Carries one command at a time: writes the frame, waits for the printer's
// handshake, keep-alives and answer, acknowledges it, and posts every step to
// the owner's window.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link_types.h"
#include "platform/message_queue.h"
#include "platform/serial_device.h"

namespace kelt {

class TCommThread {
public:
    // Takes the open device; the thread closes it when it ends.
    TCommThread(std::unique_ptr<TSerialDevice> device, TWindowHandle window, TBaudRate baudRate);
    ~TCommThread();  // terminates and joins
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    void Start();
    // Asks the thread to leave its loop after the current cycle.
    void Terminate();
    void Join();

    void StartCommand(const std::string& frame);
    void SignalStartCommand();
    void SignalEndCommand();
    // Drops any pending command and wakes a blocked read or write; the thread
    // runs one cycle that purges and resets the parser.
    void AbortSignaledEvents();
    // Waits until the current cycle has ended. False after timeoutMs.
    bool WaitForCommThreadFreeze(int timeoutMs);

    std::string GetWriteFrame() const;
    std::string GetReadFrame() const;
    void GetFinalFrame(TFieldList& fields) const;

    TSerialDevice& Device() { return *device_; }

private:
    enum class ParseState : uint8_t {
        Idle, Acknowledged, Sequence, Data, Escaped,
        Checksum1, Checksum2, Checksum3, Checksum4
    };
    enum class ParseResult { Continue, Finished };
    // Final: our answer, acknowledged. Refused: bad checksum, NAK written.
    // Skipped: an intermediate or foreign answer; parsing goes on.
    enum class Verdict { Final, Refused, Skipped };

    void Execute();
    void RunCycle();
    bool SendFrame();
    bool WaitAnswer();
    ParseResult ParseInputFrame(size_t count);
    Verdict JudgeFrame(size_t position);
    void StartFrame(size_t position);
    bool WriteComm(const uint8_t* bytes, size_t count);
    bool WriteHandshake(uint8_t byte);
    bool MakeRoom();
    void ResetInternalState();
    void SetWriteFrame(const std::string& frame);
    void SetReadFrame(const std::string& frame);
    void PrepareReadFrame(size_t from, size_t to);
    void AppendCurrentField();
    void NotifyStatus(uint32_t message);

    std::unique_ptr<TSerialDevice> device_;
    TWindowHandle window_;
    TBaudRate baudRate_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};

    // The start event, the pending command and the transmit buffer.
    mutable std::mutex startMutex_;
    std::condition_variable startChanged_;
    bool startSignalled_ = false;
    bool commandPending_ = false;
    std::array<uint8_t, 8192> transmit_{};
    size_t transmitLength_ = 0;

    // Guards the answer fields and the two frame texts.
    mutable std::mutex lock_;
    TFieldList answerFields_;
    std::string readFrame_;
    std::string writeFrame_;

    // Parser: touched only by the comm thread.
    std::array<uint8_t, 8192> receive_{};
    size_t receiveFill_ = 0;
    size_t frameStart_ = 0;
    size_t parsePosition_ = 0;
    size_t frameEnd_ = 0;
    ParseState state_ = ParseState::Idle;
    std::string currentField_;
    std::string checksumText_;
    uint16_t runningSum_ = 0;
    uint8_t receivedSequence_ = 0;
    uint8_t sentSequence_ = 0;
    bool ackWritten_ = false;
};

} // namespace kelt
