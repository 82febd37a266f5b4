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
    // The bytes handed to the driver, DSR honoured; the next Write's wait for
    // the line begins after their time on it.
    bool WriteAhead(const uint8_t* bytes, size_t count, int timeoutMs) override;

    void DiscardInput() override;
    void DiscardBoth() override;
    // Waits, bounded, until the driver's queue is empty: the transmitter has
    // every byte, and a discard of input cannot lose them. Their time on the
    // line is left to the next Write.
    void DrainOutput(int timeoutMs) override;

    // Any thread: wakes a blocked Read or Write, which then reports Aborted or
    // failure. The wake-up stays pending until ClearAbort.
    void Abort() override;
    void ClearAbort() override;

    // Why the last Open, Read or Write failed: besides the open's causes, a
    // device that went away under it (DeviceUnplugged) and a printer whose DSR
    // stayed off (NotReady).
    TLineFailure LastFailure() const override { return failure_; }

protected:
    // The modem lines (TIOCM_DSR ...) as the driver reports them; false when
    // it reports none. Tests give a line's state of their own.
    virtual bool ModemLines(int fd, int& lines) const;
    // How many times the driver has seen DSR change; -1 when it keeps no count.
    virtual int DsrChanges(int fd) const;

private:
    TDeviceOpenResult FailOpen(TDeviceOpenResult result, TLineFault fault);

    // Whether the printer holds DSR off now, as the driver last told.
    bool DsrOff();
    // Hands every byte to the driver by deadline, holding while DSR is off.
    bool HandOver(const uint8_t* bytes, size_t count, std::chrono::steady_clock::time_point deadline);
    // Until the driver's queue is empty; false at an abort, when the device
    // went, or with bytes still queued at the deadline.
    bool WaitForQueue(std::chrono::steady_clock::time_point deadline);
    // Until the line has carried every byte written, and the driver's queue
    // is empty.
    bool WaitOnWire(std::chrono::steady_clock::time_point deadline);
    enum class TSleep { Slept, Aborted, Gone };
    // Sleeps to the microsecond, unless an abort or the device's going away
    // (which it records) ends it first.
    TSleep SleepUntil(std::chrono::steady_clock::time_point until);

    // Changed only by Open and Close on the owner thread; atomic because the
    // discards may come from another thread.
    std::atomic<int> fd_{-1};
    bool serialLine_ = false;
    int bitsPerSecond_ = 0;
    // A pseudo-terminal has none: asking it about DSR at every write only fails.
    bool modemLines_ = false;
    // When the transmitter will have sent everything handed to it so far.
    std::chrono::steady_clock::time_point lineFree_{};
    // The last reading of DSR, with the driver's count of changes then.
    bool dsrSeenOn_ = false;
    int dsrChanges_ = -1;
    std::chrono::steady_clock::time_point dsrSeenAt_{};
    TAbortSignal abort_;
    TLineFailure failure_;
};

} // namespace kelt

#endif
