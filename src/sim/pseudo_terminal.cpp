/*
 * Creates and keeps the emulator's pseudo-terminal pair. Open sets up a master and a slave, puts
 * the slave's line in raw mode at the requested speed and makes the master non-blocking for the
 * emulator's own reads and writes. HostSpeed reads the termios that both sides share, and Recover
 * reopens the slave by the path Open saved. Open must succeed before the other calls can work.
 * Close releases both descriptors but keeps the saved path.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

namespace kelt {

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

bool TPseudoTerminal::Open(speed_t speed, std::string& error)
{
    // Closing first lets Open be called again on an open line without leaking the old pair.
    Close();
    // Both descriptors stay in locals until every step succeeds, so a failure part way never
    // leaves a half-set pair in the members.
    TUniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.Valid()) {
        error = SystemError("posix_openpt");
        return false;
    }
    if (::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) {
        error = SystemError("grantpt/unlockpt");
        return false;
    }
    // ptsname_r fails instead of truncating when the name does not fit in this buffer.
    char name[256];
    if (::ptsname_r(master.Get(), name, sizeof name) != 0) {
        error = SystemError("ptsname_r");
        return false;
    }
    // The slave is opened without becoming a controlling terminal, and it does not block.
    TUniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!slave.Valid()) {
        error = SystemError("open slave");
        return false;
    }
    // Raw, so that the line discipline neither eats control bytes nor echoes.
    termios tio{};
    if (::tcgetattr(slave.Get(), &tio) != 0) {
        error = SystemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    // cfmakeraw leaves ONLCR: a host that turns output processing back on
    // (as some terminal programs do) would then turn every 0x0A into 0x0D 0x0A.
    tio.c_oflag = 0;
    // CLOCAL keeps the line from waiting on modem-control signals; CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(slave.Get(), TCSANOW, &tio) != 0) {
        error = SystemError("tcsetattr");
        return false;
    }
    // Flags are read first and then ORed, so O_RDWR and O_CLOEXEC are kept when O_NONBLOCK is
    // added.
    int flags = ::fcntl(master.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(master.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        error = SystemError("fcntl");
        return false;
    }
    master_ = std::move(master);
    slave_ = std::move(slave);
    slavePath_ = name;
    return true;
}

void TPseudoTerminal::Close()
{
    master_.Reset();
    slave_.Reset();
}

std::optional<speed_t> TPseudoTerminal::HostSpeed() const
{
    termios tio{};
    // Falls back to the master when the slave is not held; tcgetattr on either end reads the same
    // line settings.
    int fd = slave_.Valid() ? slave_.Get() : master_.Get();
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
        return std::nullopt;
    return ::cfgetospeed(&tio);
}

bool TPseudoTerminal::Recover()
{
    // The path is empty until Open first succeeds, so there is nothing to reopen.
    if (slavePath_.empty())
        return false;
    TUniqueFd slave(::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!slave.Valid())
        return false;
    slave_ = std::move(slave);
    return true;
}

} // namespace kelt
