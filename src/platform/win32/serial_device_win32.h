#pragma once
// A COM port or the printer's USB interface on Windows: overlapped I/O with
// time-outs on every read and write and an abort that wakes a blocked call
// from another thread. Only serial_device.h includes this.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line_device.h"

namespace kelt {

class TSerialDevice : public TLineDevice {
public:
    TSerialDevice();
    ~TSerialDevice() override;
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;

    // serialLine: a COM port, with the line settings (8N1, DTR handshake,
    // output held while DSR is off, RTS off); without it the USB interface,
    // which gets none.
    TDeviceOpenResult Open(const std::string& path, bool serialLine, int bitsPerSecond) override;
    void Close() override;
    bool IsOpen() const override { return handle_.load() != nullptr; }

    TReadResult Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count) override;
    // Returns once the bytes have left the port and their time on the wire
    // has passed, within timeoutMs; the driver holds them while DSR is off.
    bool Write(const uint8_t* bytes, size_t count, int timeoutMs) override;

    void DiscardInput() override;
    void DiscardBoth() override;
    void DrainOutput(int timeoutMs) override;

    void Abort() override;
    void ClearAbort() override;

    TLineFailure LastFailure() const override { return failure_; }

private:
    // The events are Win32 handles, kept opaque so that <windows.h> stays in
    // the .cpp file.
    using THandleValue = void*;
    bool Wait(THandleValue ioEvent, std::chrono::steady_clock::time_point deadline) const;
    size_t OutputQueued() const;

    std::atomic<THandleValue> handle_{nullptr};
    THandleValue readEvent_ = nullptr;
    THandleValue writeEvent_ = nullptr;
    THandleValue abortEvent_ = nullptr;  // manual reset: pending until ClearAbort
    TLineFailure failure_;
    bool serialLine_ = false;
    int bitsPerSecond_ = 9600;
};

} // namespace kelt
