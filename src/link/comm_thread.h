#pragma once
// Carries one command at a time: writes the frame, waits for the printer's
// handshake, keep-alives and answer, acknowledges it, and posts every step to
// the owner's window.

#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "answer_parser.h"
#include "link_types.h"
#include "platform/message_queue.h"
#include "platform/line_device.h"

namespace kelt {

class TCommThread : private TAnswerParser::Listener {
public:
    // Takes the open device; the thread closes it when it ends. Every message
    // it posts carries session, so that the owner can tell a port session that
    // has ended from the one that follows it.
    TCommThread(std::unique_ptr<TLineDevice> device, TWindowHandle window, TBaudRate baudRate,
                uint32_t session);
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
    // Why the last cycle's write or read failed, where the device could tell.
    TLineFailure GetFailure() const;

    TLineDevice& Device() { return *device_; }

private:
    void Execute();
    void RunCycle();
    bool SendFrame();
    bool WaitAnswer();
    bool WriteComm(const uint8_t* bytes, size_t count);
    bool WriteHandshake(uint8_t byte) override;
    void Notify(uint32_t message) override;
    bool MakeRoom();
    void ResetInternalState();
    void SetWriteFrame(const std::string& frame);
    void SetReadFrame(const std::string& frame);
    void PrepareReadFrame(size_t from, size_t to);
    void NotifyStatus(uint32_t message);
    void RecordFailure();

    std::unique_ptr<TLineDevice> device_;
    TWindowHandle window_;
    TBaudRate baudRate_;
    uint32_t session_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};

    // The start event, the pending command and the transmit buffer.
    mutable std::mutex startMutex_;
    std::condition_variable startChanged_;
    bool startSignalled_ = false;
    bool commandPending_ = false;
    std::array<uint8_t, 8192> transmit_{};
    size_t transmitLength_ = 0;

    // Guards the answer fields, the two frame texts and the failure.
    mutable std::mutex lock_;
    TFieldList answerFields_;
    std::string readFrame_;
    std::string writeFrame_;
    TLineFailure failure_;

    // Touched only by the comm thread.
    std::array<uint8_t, 8192> receive_{};
    size_t receiveFill_ = 0;
    TAnswerParser parser_;
};

} // namespace kelt
