#include "platform/serial_device.h"

#include <windows.h>

#include <cwchar>

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "platform/wire_time.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kQueueSize = 8192;
// Reads complete 10 ms after the last byte; writes never time out in the
// driver (the wait for them does).
constexpr DWORD kReadIntervalMs = 10;

HANDLE AsHandle(void* handle)
{
    return static_cast<HANDLE>(handle);
}

DWORD MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// The serial driver refused the line settings: told to the debugger's output,
// where a Windows technician's tools read a driver's troubles.
void ReportRefusedState(const wchar_t* what, DWORD error)
{
    wchar_t text[160];
    ::swprintf(text, sizeof text / sizeof *text, L"KELT: SetCommState refused %ls (error %lu)\n", what,
               static_cast<unsigned long>(error));
    ::OutputDebugStringW(text);
}

void ApplyLineSettings(HANDLE port, int bitsPerSecond)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = static_cast<DWORD>(bitsPerSecond);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fOutxDsrFlow = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    // Unused with software flow control off, but the serial driver refuses a
    // state whose XON and XOFF are the same character.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    // A driver that cannot hold output on DSR (Wine's on a pty among them)
    // refuses the whole state; the speed and the framing must reach the line
    // all the same, so they go again without the handshake.
    if (!::SetCommState(port, &dcb)) {
        ReportRefusedState(L"with the DSR handshake", ::GetLastError());
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fOutxDsrFlow = FALSE;
        if (!::SetCommState(port, &dcb))
            ReportRefusedState(L"even without the handshake; the line keeps its previous speed", ::GetLastError());
    }
    ::SetupComm(port, kQueueSize, kQueueSize);
    DWORD errors = 0;
    ::ClearCommError(port, &errors, nullptr);
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = kReadIntervalMs;
    ::SetCommTimeouts(port, &timeouts);
}

// Ends an overlapped call that is still pending and collects what it did.
DWORD Finish(HANDLE port, OVERLAPPED& overlapped, bool pending)
{
    DWORD done = 0;
    if (pending)
        ::CancelIoEx(port, &overlapped);
    ::GetOverlappedResult(port, &overlapped, &done, TRUE);
    return done;
}

} // namespace

TSerialDevice::TSerialDevice()
{
    readEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    abortEvent_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

TSerialDevice::~TSerialDevice()
{
    Close();
    for (void* event : {readEvent_, writeEvent_, abortEvent_})
        if (event)
            ::CloseHandle(AsHandle(event));
}

TDeviceOpenResult TSerialDevice::Open(const std::string& path, bool serialLine, int bitsPerSecond)
{
    Close();
    failure_ = {};
    if (path.empty())
        return TDeviceOpenResult::NotFound;
    // A COM port is never shared; the USB interface is, as its driver expects.
    const DWORD share = serialLine ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE port = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
            failure_ = {TLineFault::DeviceMissing, {}};
            return TDeviceOpenResult::NotFound;
        }
        // A COM port held by another program is refused as access denied.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            failure_ = {TLineFault::DeviceBusy, {}};
        return TDeviceOpenResult::InUse;
    }
    serialLine_ = serialLine;
    bitsPerSecond_ = bitsPerSecond > 0 ? bitsPerSecond : 9600;
    if (serialLine)
        ApplyLineSettings(port, bitsPerSecond_);
    handle_ = port;
    return TDeviceOpenResult::Ok;
}

void TSerialDevice::Close()
{
    void* port = handle_.exchange(nullptr);
    if (!port)
        return;
    // PurgeComm does not end a pending read; cancelling does.
    ::CancelIoEx(AsHandle(port), nullptr);
    if (serialLine_)
        ::PurgeComm(AsHandle(port), PURGE_RXCLEAR | PURGE_TXCLEAR);
    ::CloseHandle(AsHandle(port));
}

bool TSerialDevice::Wait(void* ioEvent, Clock::time_point deadline) const
{
    const HANDLE events[] = {AsHandle(ioEvent), AsHandle(abortEvent_)};
    return ::WaitForMultipleObjects(2, events, FALSE, MillisecondsUntil(deadline)) == WAIT_OBJECT_0;
}

TReadResult TSerialDevice::Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count)
{
    count = 0;
    const HANDLE port = AsHandle(handle_.load());
    if (!port)
        return TReadResult::Failed;
    if (::WaitForSingleObject(AsHandle(abortEvent_), 0) == WAIT_OBJECT_0)
        return TReadResult::Aborted;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));

    OVERLAPPED overlapped{};
    overlapped.hEvent = AsHandle(readEvent_);
    ::ResetEvent(overlapped.hEvent);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(capacity, kQueueSize));
    if (::ReadFile(port, buffer, want, &got, &overlapped)) {
        count = got;
        return count > 0 ? TReadResult::Data : TReadResult::TimedOut;
    }
    if (::GetLastError() != ERROR_IO_PENDING)
        return TReadResult::Failed;
    // Without a byte the driver would wait for ever: the time-out is ours.
    for (;;) {
        const bool completed = Wait(readEvent_, deadline);
        got = Finish(port, overlapped, !completed);
        count = got;
        if (count > 0)
            return TReadResult::Data;
        if (::WaitForSingleObject(AsHandle(abortEvent_), 0) == WAIT_OBJECT_0)
            return TReadResult::Aborted;
        if (!completed)
            return TReadResult::TimedOut;
        // Completed empty (a driver's own time-out): ask again until ours.
        if (Clock::now() >= deadline)
            return TReadResult::TimedOut;
        ::ResetEvent(overlapped.hEvent);
        overlapped = OVERLAPPED{};
        overlapped.hEvent = AsHandle(readEvent_);
        if (::ReadFile(port, buffer, want, &got, &overlapped)) {
            count = got;
            if (count > 0)
                return TReadResult::Data;
            continue;
        }
        if (::GetLastError() != ERROR_IO_PENDING)
            return TReadResult::Failed;
    }
}

size_t TSerialDevice::OutputQueued() const
{
    COMSTAT status{};
    DWORD errors = 0;
    if (!::ClearCommError(AsHandle(handle_.load()), &errors, &status))
        return 0;
    return status.cbOutQue;
}

bool TSerialDevice::Write(const uint8_t* bytes, size_t count, int timeoutMs)
{
    const HANDLE port = AsHandle(handle_.load());
    if (!port)
        return false;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(std::max(timeoutMs, 0));
    size_t done = 0;
    while (done < count) {
        if (::WaitForSingleObject(AsHandle(abortEvent_), 0) == WAIT_OBJECT_0)
            return false;
        OVERLAPPED overlapped{};
        overlapped.hEvent = AsHandle(writeEvent_);
        ::ResetEvent(overlapped.hEvent);
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, kQueueSize));
        if (!::WriteFile(port, bytes + done, chunk, &written, &overlapped)) {
            if (::GetLastError() != ERROR_IO_PENDING)
                return false;
            // A printer that holds DSR off holds the write here until the budget ends.
            written = Finish(port, overlapped, !Wait(writeEvent_, deadline));
        }
        if (written == 0 && Clock::now() >= deadline)
            return false;
        done += written;
    }
    // The driver reports a write done when its queue took the bytes; they are
    // on the line only when the queue is empty and their time has passed.
    while (serialLine_ && OutputQueued() > 0) {
        if (Clock::now() >= deadline ||
            ::WaitForSingleObject(AsHandle(abortEvent_), 1) == WAIT_OBJECT_0)
            return false;
    }
    const Clock::time_point onWire = std::min<Clock::time_point>(start + WireTime(count, bitsPerSecond_), deadline);
    if (::WaitForSingleObject(AsHandle(abortEvent_), MillisecondsUntil(onWire)) == WAIT_OBJECT_0)
        return false;
    return true;
}

void TSerialDevice::DiscardInput()
{
    if (void* port = handle_.load(); port && serialLine_)
        ::PurgeComm(AsHandle(port), PURGE_RXCLEAR);
}

void TSerialDevice::DiscardBoth()
{
    if (void* port = handle_.load(); port && serialLine_)
        ::PurgeComm(AsHandle(port), PURGE_RXCLEAR | PURGE_TXCLEAR);
}

void TSerialDevice::DrainOutput(int timeoutMs)
{
    if (!handle_.load() || !serialLine_)
        return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (OutputQueued() > 0 && Clock::now() < deadline)
        if (::WaitForSingleObject(AsHandle(abortEvent_), 1) == WAIT_OBJECT_0)
            return;
}

void TSerialDevice::Abort()
{
    ::SetEvent(AsHandle(abortEvent_));
}

void TSerialDevice::ClearAbort()
{
    ::ResetEvent(AsHandle(abortEvent_));
}

} // namespace kelt
