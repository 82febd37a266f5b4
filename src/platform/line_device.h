#pragma once
// The printer's line as the link sees it: a local serial or USB device, or a
// port on a network serial server. The comm thread drives any kind alike.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "line_failure.h"
#include "tls_files.h"

namespace kelt {

enum class TDeviceOpenResult { Ok, NotFound, InUse };

enum class TReadResult { Data, TimedOut, Failed, Aborted };

class TLineDevice {
public:
    virtual ~TLineDevice() = default;

    // serialLine: apply the line settings (8N1 at bitsPerSecond, DTR up, RTS
    // down); without it the device only carries bytes. Either way the line
    // runs at bitsPerSecond somewhere, and a write lasts its time on it.
    virtual TDeviceOpenResult Open(const std::string& name, bool serialLine, int bitsPerSecond) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Waits up to timeoutMs for the first byte, then returns whatever has
    // arrived (at most capacity bytes) in count.
    virtual TReadResult Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count) = 0;
    // Writes every byte within timeoutMs, holding while the printer reports
    // itself not ready (DSR off), and returns once they are on the wire: the
    // queue is empty and their time on the line (WireTime) has passed since
    // the write began; abortable.
    virtual bool Write(const uint8_t* bytes, size_t count, int timeoutMs) = 0;

    // Any thread.
    virtual void DiscardInput() = 0;
    virtual void DiscardBoth() = 0;
    // Waits, bounded, until what was written has gone out on the line.
    virtual void DrainOutput(int timeoutMs) = 0;

    // Any thread: wakes a blocked Read or Write, which then reports Aborted or
    // failure. The wake-up stays pending until ClearAbort.
    virtual void Abort() = 0;
    virtual void ClearAbort() = 0;

    // Why the last Open, Read or Write failed, where the device can tell;
    // read on the thread that made that call, right after it.
    virtual TLineFailure LastFailure() const { return {}; }
};

// The kind of device a port's name stands for, not opened yet: an address
// on a network serial server (using tls for its TLS forms) or a local device.
std::unique_ptr<TLineDevice> MakeLineDevice(const std::string& name, const TTlsFiles& tls = {});

// The line speed of a TBaudRate ordinal; 19200 for any other value.
int BitsPerSecondFor(int baudOrdinal);

} // namespace kelt
