#include "platform/serial_device.h"

#include "platform/wire_time.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// While DSR is off the writer looks again at this pace.
constexpr int kDsrPollMs = 5;
// DrainOutput, and a write waiting for its bytes to leave, look at the output
// queue at this pace.
constexpr int kDrainPollMs = 2;

struct BaudRow {
    int bitsPerSecond;
    speed_t speed;
};

constexpr BaudRow kBaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

speed_t SpeedFor(int bitsPerSecond)
{
    for (const BaudRow& row : kBaudRates)
        if (row.bitsPerSecond == bitsPerSecond)
            return row.speed;
    return B19200;
}

// A device that is not there (or a /dev/ttyS node without a UART behind it).
bool MeansNotFound(int error)
{
    return error == ENOENT || error == ENODEV || error == ENXIO || error == EIO || error == ENOTDIR;
}

int RemainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    // Round up so a wait never ends a fraction of a millisecond early.
    return static_cast<int>(left) + 1;
}

Clock::time_point DeadlineAfter(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
}

void ApplyRawMode(termios& t)
{
    cfmakeraw(&t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
}

void ApplyLineSettings(termios& t, int bitsPerSecond)
{
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8;
    speed_t speed = SpeedFor(bitsPerSecond);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
}

void CloseQuietly(int fd)
{
    while (::close(fd) < 0 && errno == EINTR) {
    }
}

} // namespace

TSerialDevice::TSerialDevice() = default;

TSerialDevice::~TSerialDevice()
{
    Close();
}

TDeviceOpenResult TSerialDevice::FailOpen(TDeviceOpenResult result, TLineFault fault)
{
    failure_ = {fault, {}};
    return result;
}

TDeviceOpenResult TSerialDevice::Open(const std::string& path, bool serialLine, int bitsPerSecond)
{
    Close();
    failure_ = {};
    // An abort belongs to the session that was closed, not to this one.
    ClearAbort();
    if (path.empty())
        return TDeviceOpenResult::NotFound;  // no device to name: the port's own advice says why

    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return FailOpen(TDeviceOpenResult::NotFound, TLineFault::DeviceMissing);
        // The node is there, with nothing behind it.
        if (MeansNotFound(error))
            return FailOpen(TDeviceOpenResult::NotFound, TLineFault::NotASerialPort);
        if (error == EACCES || error == EPERM)
            return FailOpen(TDeviceOpenResult::InUse, TLineFault::AccessDenied);
        return FailOpen(TDeviceOpenResult::InUse, error == EBUSY ? TLineFault::DeviceBusy : TLineFault::None);
    }

    // A device that is no terminal has no exclusive mode; the lock still guards it.
    if (::ioctl(fd, TIOCEXCL) < 0 && errno != ENOTTY) {
        CloseQuietly(fd);
        return FailOpen(TDeviceOpenResult::InUse, TLineFault::DeviceBusy);
    }
    // Root ignores TIOCEXCL, so the lock is what keeps two programs apart.
    if (::flock(fd, LOCK_EX | LOCK_NB) < 0) {
        ::ioctl(fd, TIOCNXCL);
        CloseQuietly(fd);
        return FailOpen(TDeviceOpenResult::InUse, TLineFault::DeviceBusy);
    }

    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ApplyRawMode(t);
        if (serialLine)
            ApplyLineSettings(t, bitsPerSecond);
        if (::tcsetattr(fd, TCSANOW, &t) < 0 && errno == EIO) {
            ::ioctl(fd, TIOCNXCL);
            ::flock(fd, LOCK_UN);
            CloseQuietly(fd);
            return FailOpen(TDeviceOpenResult::NotFound, TLineFault::NotASerialPort);
        }
    } else if (errno == EIO) {
        ::ioctl(fd, TIOCNXCL);
        ::flock(fd, LOCK_UN);
        CloseQuietly(fd);
        return FailOpen(TDeviceOpenResult::NotFound, TLineFault::NotASerialPort);
    }

    bool modemLines = false;
    if (serialLine) {
        // A pseudo-terminal has no modem lines; that is no reason to refuse it.
        int rts = TIOCM_RTS;
        ::ioctl(fd, TIOCMBIC, &rts);
        int dtr = TIOCM_DTR;
        ::ioctl(fd, TIOCMBIS, &dtr);
        int lines = 0;
        modemLines = ::ioctl(fd, TIOCMGET, &lines) == 0 || (errno != ENOTTY && errno != EINVAL);
    }

    serialLine_ = serialLine;
    bitsPerSecond_ = bitsPerSecond > 0 ? bitsPerSecond : 0;
    modemLines_ = modemLines;
    fd_ = fd;
    return TDeviceOpenResult::Ok;
}

void TSerialDevice::Close()
{
    int fd = fd_.exchange(-1);
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCNXCL);
    ::flock(fd, LOCK_UN);
    CloseQuietly(fd);
    serialLine_ = false;
    bitsPerSecond_ = 0;
    modemLines_ = false;
}

TReadResult TSerialDevice::Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count)
{
    count = 0;
    const int fd = fd_;
    if (fd < 0)
        return TReadResult::Failed;

    const auto deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {abort_.Fd(), POLLIN, 0}};
        int ready = ::poll(fds, abort_.Fd() >= 0 ? 2 : 1, RemainingMs(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return TReadResult::Failed;
        }
        // Left pending on purpose: only ClearAbort consumes the wake-up.
        if (abort_.Fd() >= 0 && (fds[1].revents & POLLIN))
            return TReadResult::Aborted;
        if (ready == 0)
            return TReadResult::TimedOut;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return TReadResult::Failed;
        if (fds[0].revents & POLLIN) {
            if (capacity == 0)
                return TReadResult::Data;
            ssize_t n = ::read(fd, buffer, capacity);
            if (n > 0) {
                count = static_cast<size_t>(n);
                return TReadResult::Data;
            }
            // End of file: the other side of the line is gone.
            if (n == 0)
                return TReadResult::Failed;
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return TReadResult::Failed;
        }
        if (fds[0].revents & POLLHUP)
            return TReadResult::Failed;
    }
}

bool TSerialDevice::Write(const uint8_t* bytes, size_t count, int timeoutMs)
{
    const int fd = fd_;
    if (fd < 0)
        return false;

    const auto begun = Clock::now();
    const auto deadline = DeadlineAfter(timeoutMs);
    size_t sent = 0;
    while (sent < count) {
        if (abort_.Pending())
            return false;

        if (DsrOff()) {
            // The printer is not ready (or off): hold the frame, bounded by the time-out.
            int left = RemainingMs(deadline);
            if (left == 0)
                return false;
            pollfd wake{abort_.Fd(), POLLIN, 0};
            ::poll(&wake, abort_.Fd() >= 0 ? 1 : 0, left < kDsrPollMs ? left : kDsrPollMs);
            continue;
        }

        // Written at once while the driver has room; waited for only when not.
        ssize_t n = ::write(fd, bytes + sent, count - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            return false;

        pollfd fds[2] = {{fd, POLLOUT, 0}, {abort_.Fd(), POLLIN, 0}};
        int ready = ::poll(fds, abort_.Fd() >= 0 ? 2 : 1, RemainingMs(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (abort_.Fd() >= 0 && (fds[1].revents & POLLIN))
            return false;
        if (ready == 0)
            return false;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
    return WaitOnWire(begun, count, deadline);
}

bool TSerialDevice::WaitOnWire(Clock::time_point begun, size_t count, Clock::time_point deadline)
{
    const auto onWire = begun + WireTime(count, bitsPerSecond_);
    for (;;) {
        if (abort_.Pending())
            return false;
        int queued = 0;
        // A device that cannot tell its queue leaves only the line's time to wait.
        const bool queueEmpty = ::ioctl(fd_, TIOCOUTQ, &queued) < 0 || queued <= 0;
        const auto now = Clock::now();
        // The budget bounds the wait: bytes still queued then have not gone out;
        // bytes handed on have, whatever the line's time says.
        if (queueEmpty && (now >= onWire || now >= deadline))
            return true;
        if (now >= deadline)
            return false;
        int waitMs = kDrainPollMs;
        if (queueEmpty)
            waitMs = RemainingMs(onWire);
        waitMs = std::min(waitMs, RemainingMs(deadline));
        pollfd wake{abort_.Fd(), POLLIN, 0};
        if (::poll(&wake, abort_.Fd() >= 0 ? 1 : 0, waitMs) > 0)
            return false;
    }
}

void TSerialDevice::DiscardInput()
{
    int fd = fd_;
    if (fd >= 0)
        ::tcflush(fd, TCIFLUSH);
}

void TSerialDevice::DiscardBoth()
{
    int fd = fd_;
    if (fd >= 0)
        ::tcflush(fd, TCIOFLUSH);
}

void TSerialDevice::DrainOutput(int timeoutMs)
{
    const int fd = fd_;
    if (fd < 0)
        return;
    const auto deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) < 0 || queued <= 0)
            return;
        int left = RemainingMs(deadline);
        if (left == 0 || abort_.Pending())
            return;
        pollfd wake{abort_.Fd(), POLLIN, 0};
        ::poll(&wake, abort_.Fd() >= 0 ? 1 : 0, left < kDrainPollMs ? left : kDrainPollMs);
    }
}

void TSerialDevice::Abort()
{
    abort_.Raise();
}

void TSerialDevice::ClearAbort()
{
    abort_.Clear();
}

bool TSerialDevice::DsrOff() const
{
    if (!serialLine_ || !modemLines_)
        return false;
    int lines = 0;
    // A pseudo-terminal does not report modem lines: DSR counts as on.
    if (::ioctl(fd_, TIOCMGET, &lines) < 0)
        return false;
    return (lines & TIOCM_DSR) == 0;
}

} // namespace kelt
