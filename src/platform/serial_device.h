#pragma once
// A serial or USB character device in raw mode, with time-outs on every read
// and write and an abort that wakes a blocked call from another thread.

#ifdef _WIN32
#include "platform/win32/serial_device_win32.h"
#else

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "line_device.h"
#include "platform/posix/abort_signal.h"

namespace kelt {

class TSerialDevice : public TLineDevice {
public:
    TSerialDevice();
    ~TSerialDevice() override;
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    // serialLine: apply the line settings (8N1, baud, DTR up, RTS down); a USB
    // device only gets raw mode. Either way a write lasts the bytes' time on
    // the line at bitsPerSecond (0: no such wait).
    TDeviceOpenResult Open(const std::string& path, bool serialLine, int bitsPerSecond) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }

    // Waits up to timeoutMs for the first byte, then returns whatever has
    // arrived (at most capacity bytes) in count.
    TReadResult Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count) override;
    // Writes every byte within timeoutMs, holding while DSR is reported off,
    // and returns only once they are on the wire: the output queue is empty
    // and their time on the line has passed since the write began. A
    // pseudo-terminal or a USB adapter reports an empty queue while the bytes
    // still wait in the peer's or the adapter's buffer, and an answer cannot
    // begin before its command has arrived.
    bool Write(const uint8_t* bytes, size_t count, int timeoutMs) override;

    void DiscardInput() override;
    void DiscardBoth() override;
    // Waits, bounded, until the output queue has gone out on the line.
    void DrainOutput(int timeoutMs) override;

    // Any thread: wakes a blocked Read or Write, which then reports Aborted or
    // failure. The wake-up stays pending until ClearAbort.
    void Abort() override;
    void ClearAbort() override;

    TLineFailure LastFailure() const override { return failure_; }

private:
    TDeviceOpenResult FailOpen(TDeviceOpenResult result, TLineFault fault);

    bool DsrOff() const;
    bool WaitOnWire(std::chrono::steady_clock::time_point begun, size_t count,
                    std::chrono::steady_clock::time_point deadline);

    // Changed only by Open and Close on the owner thread; atomic because the
    // discards may come from another thread.
    std::atomic<int> fd_{-1};
    bool serialLine_ = false;
    int bitsPerSecond_ = 0;
    // A pseudo-terminal has none: asking it about DSR at every write only fails.
    bool modemLines_ = false;
    TAbortSignal abort_;
    TLineFailure failure_;
};

} // namespace kelt

#endif
