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
#include <sys/prctl.h>
#include <linux/serial.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// While DSR is off the writer looks again at this pace.
constexpr int kDsrPollMs = 5;
// A DSR seen on is taken as still on, without asking the driver, while its
// count of DSR changes stands still, for at most this long: on an FTDI
// adapter each read of the modem lines is a request to the chip across USB
// (a millisecond or two at every write), while the count comes with every
// packet the chip sends. A driver that counts late is asked again after this.
constexpr std::chrono::milliseconds kDsrTrust{100};
// Bytes still queued when their time on the line has passed (a transmitter
// held back, a slow adapter) are looked at again after their own time, but
// not sooner than this.
constexpr std::chrono::microseconds kQueuePollMin{200};
// A wait for the line ends within this of its time: the kernel's default
// slack (50 us) is most of a byte at 115200 bit/s, every exchange waits
// twice, and each wait late is as much on the exchange.
constexpr unsigned long kTimerSlackNs = 1000;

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

// Errors that mean the device itself went away under an open descriptor: a
// USB adapter pulled out (the tty is hung up), its node gone.
bool MeansGone(int error)
{
    return error == EIO || error == ENODEV || error == ENXIO || error == EPIPE;
}

timespec ToTimespec(Clock::duration d)
{
    if (d < Clock::duration::zero())
        d = Clock::duration::zero();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return ts;
}

// The calling thread's timed waits end close to their time. Once per thread.
void TightenTimers()
{
    thread_local bool tightened = false;
    if (!tightened) {
        ::prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0UL, 0UL, 0UL);
        tightened = true;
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
        modemLines = ModemLines(fd, lines) || (errno != ENOTTY && errno != EINVAL);
    }

    serialLine_ = serialLine;
    bitsPerSecond_ = bitsPerSecond > 0 ? bitsPerSecond : 0;
    modemLines_ = modemLines;
    lineFree_ = Clock::time_point{};
    dsrSeenOn_ = false;
    failure_ = {};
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
    failure_ = {};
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
        if (ready == 0) {
            // Silence from a printer that has dropped its ready line since.
            if (DsrOff())
                failure_ = {TLineFault::NotReady, {}};
            return TReadResult::TimedOut;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            failure_ = {TLineFault::DeviceUnplugged, {}};
            return TReadResult::Failed;
        }
        if (fds[0].revents & POLLIN) {
            if (capacity == 0)
                return TReadResult::Data;
            ssize_t n = ::read(fd, buffer, capacity);
            if (n > 0) {
                count = static_cast<size_t>(n);
                return TReadResult::Data;
            }
            // End of file: the tty was hung up, its device gone.
            if (n == 0 || MeansGone(errno)) {
                failure_ = {TLineFault::DeviceUnplugged, {}};
                return TReadResult::Failed;
            }
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return TReadResult::Failed;
        }
        if (fds[0].revents & POLLHUP) {
            failure_ = {TLineFault::DeviceUnplugged, {}};
            return TReadResult::Failed;
        }
    }
}

bool TSerialDevice::Write(const uint8_t* bytes, size_t count, int timeoutMs)
{
    const auto deadline = DeadlineAfter(timeoutMs);
    return HandOver(bytes, count, deadline) && WaitOnWire(deadline);
}

bool TSerialDevice::WriteAhead(const uint8_t* bytes, size_t count, int timeoutMs)
{
    return HandOver(bytes, count, DeadlineAfter(timeoutMs));
}

bool TSerialDevice::HandOver(const uint8_t* bytes, size_t count, Clock::time_point deadline)
{
    failure_ = {};
    const int fd = fd_;
    if (fd < 0)
        return false;
    TightenTimers();

    size_t sent = 0;
    while (sent < count) {
        if (abort_.Pending())
            return false;

        if (DsrOff()) {
            // The printer is not ready (or off): hold the frame, bounded by the time-out.
            int left = RemainingMs(deadline);
            if (left == 0) {
                failure_ = {TLineFault::NotReady, {}};
                return false;
            }
            pollfd wake{abort_.Fd(), POLLIN, 0};
            ::poll(&wake, abort_.Fd() >= 0 ? 1 : 0, left < kDsrPollMs ? left : kDsrPollMs);
            continue;
        }

        // Written at once while the driver has room; waited for only when not.
        ssize_t n = ::write(fd, bytes + sent, count - sent);
        if (n > 0) {
            // The transmitter takes them after whatever it still has to send.
            const auto now = Clock::now();
            lineFree_ = std::max(lineFree_, now) + WireTime(static_cast<size_t>(n), bitsPerSecond_);
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN) {
            if (n < 0 && MeansGone(errno))
                failure_ = {TLineFault::DeviceUnplugged, {}};
            return false;
        }

        pollfd fds[2] = {{fd, POLLOUT, 0}, {abort_.Fd(), POLLIN, 0}};
        int ready = ::poll(fds, abort_.Fd() >= 0 ? 2 : 1, RemainingMs(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (abort_.Fd() >= 0 && (fds[1].revents & POLLIN))
            return false;
        if (ready == 0) {
            // A transmitter held back by the line's flow control, where the
            // driver does it, or a printer that stopped taking bytes.
            failure_ = DsrOff() ? TLineFailure{TLineFault::NotReady, {}} : TLineFailure{};
            return false;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            failure_ = {TLineFault::DeviceUnplugged, {}};
            return false;
        }
    }
    return true;
}

TSerialDevice::TSleep TSerialDevice::SleepUntil(Clock::time_point until)
{
    const timespec ts = ToTimespec(until - Clock::now());
    // The device is watched too: an adapter pulled out while its bytes are
    // on their way ends the wait at once, not when they would have arrived.
    pollfd fds[2] = {{fd_, 0, 0}, {abort_.Fd(), POLLIN, 0}};
    for (;;) {
        const int ready = ::ppoll(fds, abort_.Fd() >= 0 ? 2 : 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR && Clock::now() < until)
            continue;
        if (abort_.Pending() || (ready > 0 && (fds[1].revents & POLLIN)))
            return TSleep::Aborted;
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            failure_ = {TLineFault::DeviceUnplugged, {}};
            return TSleep::Gone;
        }
        return TSleep::Slept;
    }
}

bool TSerialDevice::WaitOnWire(Clock::time_point deadline)
{
    // Until the line has carried the bytes, the queue need not be asked.
    while (Clock::now() < std::min(lineFree_, deadline)) {
        if (abort_.Pending() || SleepUntil(std::min(lineFree_, deadline)) != TSleep::Slept)
            return false;
    }
    return WaitForQueue(deadline);
}

bool TSerialDevice::WaitForQueue(Clock::time_point deadline)
{
    for (;;) {
        if (abort_.Pending())
            return false;
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) < 0) {
            // A hung-up terminal answers EIO to every question.
            if (MeansGone(errno)) {
                failure_ = {TLineFault::DeviceUnplugged, {}};
                return false;
            }
            // A device that cannot tell its queue leaves only the line's time to wait.
            return true;
        }
        if (queued <= 0)
            return true;
        // The budget bounds the wait: bytes still queued then have not gone out.
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        const auto theirTime = std::max<Clock::duration>(WireTime(static_cast<size_t>(queued), bitsPerSecond_),
                                                         kQueuePollMin);
        if (SleepUntil(std::min(now + theirTime, deadline)) != TSleep::Slept)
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
    if (fd_ < 0)
        return;
    TightenTimers();
    WaitForQueue(DeadlineAfter(timeoutMs));
}

void TSerialDevice::Abort()
{
    abort_.Raise();
}

void TSerialDevice::ClearAbort()
{
    abort_.Clear();
}

bool TSerialDevice::DsrOff()
{
    if (!serialLine_ || !modemLines_)
        return false;
    const int changes = DsrChanges(fd_);
    const auto now = Clock::now();
    if (dsrSeenOn_ && changes >= 0 && changes == dsrChanges_ && now - dsrSeenAt_ < kDsrTrust)
        return false;
    int lines = 0;
    // A pseudo-terminal does not report modem lines, and a device that went
    // away reports nothing: DSR counts as on, and the write tells the rest.
    if (!ModemLines(fd_, lines)) {
        dsrSeenOn_ = false;
        return false;
    }
    dsrSeenOn_ = (lines & TIOCM_DSR) != 0;
    dsrChanges_ = changes;
    dsrSeenAt_ = now;
    return !dsrSeenOn_;
}

int TSerialDevice::DsrChanges(int fd) const
{
    serial_icounter_struct counts{};
    return ::ioctl(fd, TIOCGICOUNT, &counts) == 0 ? counts.dsr : -1;
}

bool TSerialDevice::ModemLines(int fd, int& lines) const
{
    return ::ioctl(fd, TIOCMGET, &lines) == 0;
}

} // namespace kelt
