/*
 * Opens an existing terminal device as the printer's end of a line. It sets raw mode at the chosen
 * speed with no flow control, takes an exclusive lock, raises the modem lines and discards stale
 * bytes. Close drops the lock and the descriptor; Recover reopens at the speed the last Open
 * recorded.
 */
#include "terminal_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelt {

namespace {

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

bool TTerminalDevice::Open(speed_t speed, std::string& error)
{
    Close();
    // Recorded before the open can fail, so Recover retries at this speed even after a failed
    // Open.
    speed_ = speed;
    // Non-blocking; with O_NOCTTY the device never becomes this process's controlling terminal.
    TUniqueFd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        error = SystemError("no se pudo abrir " + path_);
        return false;
    }
    if (!::isatty(fd.Get())) {
        error = path_ + " no es una terminal (un puerto serie o una pseudoterminal)";
        return false;
    }
    // Another emulator or program on the same port would steal its bytes.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) < 0) {
        error = path_ + " está en uso por otro programa";
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd.Get(), &tio) != 0) {
        error = SystemError("tcgetattr " + path_);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_oflag = 0;
    tio.c_cflag |= CLOCAL | CREAD;
    // Hardware and software flow control are both off, so neither the host's modem lines nor
    // XON/XOFF bytes inside frames can pause the data.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd.Get(), TCSANOW, &tio) != 0) {
        error = SystemError("no se pudo configurar " + path_);
        return false;
    }
    // A pseudo-terminal has no modem lines; a serial port does.
    int ready = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd.Get(), TIOCMBIS, &ready);
    // Whatever waited there belongs to no one.
    ::tcflush(fd.Get(), TCIOFLUSH);
    fd_ = std::move(fd);
    return true;
}

void TTerminalDevice::Close()
{
    if (!fd_.Valid())
        return;
    ::flock(fd_.Get(), LOCK_UN);
    fd_.Reset();
}

bool TTerminalDevice::Recover()
{
    Close();
    std::string ignored;
    return Open(speed_, ignored);
}

} // namespace kelt
