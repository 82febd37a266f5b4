/*
 * Opens a non-blocking TCP connection to a serial server and supplies the single-step send,
 * receive and wait operations that TByteStream's loop repeats. Connect resolves the host, tries
 * each address in turn under one deadline and reports the most telling failure; ConnectTo keeps
 * the socket in fd_ while it waits, so Wait can poll it. Every wait also polls the abort signal's
 * descriptor, so Abort ends a connect, a read or a write without waiting for the deadline.
 */
#include "platform/posix/tcp_stream.h"

#include <cerrno>
#include <cstring>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/name_lookup.h"

namespace kelt {

namespace {

// A link that dies without a word is noticed within seconds, not hours.
constexpr int kKeepIdleS = 5;
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
// Data left unacknowledged is given up after 10 s; an idle link is given up after about 5 s plus 3
// probes 2 s apart, some 11 s in all.
constexpr unsigned kUserTimeoutMs = 10000;

int MsUntil(TByteStream::TDeadline deadline)
{
    const auto left = deadline - TByteStream::Clock::now();
    if (left <= TByteStream::Clock::duration::zero())
        return 0;
    // Rounded up, so 0.4 ms left waits 1 ms instead of polling with a 0 timeout over and over
    // until the deadline.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void CloseQuietly(int fd)
{
    while (::close(fd) < 0 && errno == EINTR) {
    }
}

// Return values are not checked: a refused option leaves the socket working with the system's
// default.
void SetSocketOptions(int fd)
{
    int one = 1;
    // Each frame and handshake byte goes out at once: Nagle meeting the
    // server's delayed acknowledgement would cost every exchange tens of ms.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// Used only when no address refused or timed out: these errors are named by the fault alone, and
// any other is reported with its strerror text.
bool Unreachable(int error)
{
    return error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN || error == ENETDOWN;
}

} // namespace

TTcpStream::~TTcpStream()
{
    Close();
}

bool TTcpStream::Connect(const TNetworkAddress& address, TDeadline deadline)
{
    Close();
    ClearFailure();
    const std::string server = HostAndPort(address);
    const TNameLookup lookup = LookUpName(address.host, address.port, deadline, abort_);
    switch (lookup.outcome) {
    case TNameLookup::TOutcome::Found:
        break;
    case TNameLookup::TOutcome::NoSuchName:
        SetFailure(TLineFault::NameNotResolved, address.host);
        return false;
    case TNameLookup::TOutcome::NoAnswer:
        SetFailure(TLineFault::NameNotResolved, address.host + " (el servidor de nombres no respondió a tiempo)");
        return false;
    case TNameLookup::TOutcome::Aborted:
        return false;
    }

    // Of several addresses, the answer that says most: one that refused
    // (a machine is there, nothing listens), then one that kept silent.
    bool refused = false, timedOut = false;
    int other = 0;
    // All addresses share one deadline. With an IPv6 address giving ENETUNREACH and an IPv4 one
    // ECONNREFUSED, refused ends up set and the fault is ConnectionRefused.
    for (const addrinfo* a = lookup.addresses.get(); a; a = a->ai_next) {
        const int error = ConnectTo(*a, deadline);
        if (error == 0)
            return true;
        if (error == ECANCELED)
            return false;
        refused = refused || error == ECONNREFUSED;
        timedOut = timedOut || error == ETIMEDOUT;
        if (other == 0 && error != ECONNREFUSED && error != ETIMEDOUT)
            other = error;
        if (Clock::now() >= deadline)
            break;
    }
    // other stays 0 with neither flag set only when no address was tried, and that case is
    // reported as a timeout.
    if (refused)
        SetFailure(TLineFault::ConnectionRefused, server);
    else if (timedOut || other == 0)
        SetFailure(TLineFault::ConnectTimedOut, server);
    else if (Unreachable(other))
        SetFailure(TLineFault::HostUnreachable, server);
    else
        SetFailure(TLineFault::HostUnreachable, server + " (" + std::strerror(other) + ")");
    return false;
}

int TTcpStream::ConnectTo(const addrinfo& address, TDeadline deadline)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return errno;
    SetSocketOptions(fd);
    // Stored before connecting so that Drive's waits poll this socket and Close below closes it on
    // every failure path.
    fd_ = fd;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    int error = errno;
    if (error == EINPROGRESS) {
        bool asked = false;
        // The first pass only asks to wait until the socket is writable; the second reads
        // SO_ERROR, which holds the connect's outcome once it is.
        const TResult r = Drive(deadline, true, [&] {
            if (!asked) {
                asked = true;
                return TPass::WaitFor(TWant::Write);
            }
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
                error = errno;
            return error == 0 ? TPass::Finished() : TPass::Ended(TResult::Failed);
        });
        if (r == TResult::Done)
            return 0;
        if (r == TResult::TimedOut)
            error = ETIMEDOUT;
        else if (r == TResult::Aborted)
            error = ECANCELED;
    }
    Close();
    return error;
}

void TTcpStream::Close()
{
    if (fd_ >= 0)
        CloseQuietly(fd_);
    fd_ = -1;
}

TByteStream::TTry TTcpStream::TrySend(const uint8_t* bytes, size_t count)
{
    // MSG_NOSIGNAL turns a send to a vanished server into EPIPE and a failure instead of SIGPIPE.
    const ssize_t n = ::send(fd_, bytes, count, MSG_NOSIGNAL);
    if (n > 0)
        return {static_cast<size_t>(n), TPass::Again()};
    if (n < 0 && errno == EINTR)
        return {0, TPass::Again()};
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return {0, TPass::WaitFor(TWant::Write)};
    return {0, TPass::Ended(TResult::Failed)};
}

TByteStream::TTry TTcpStream::TryReceive(uint8_t* buffer, size_t capacity)
{
    const ssize_t n = ::recv(fd_, buffer, capacity, 0);
    if (n > 0) {
        // Acknowledged at once: a server that leaves Nagle on holds its next
        // small write (the answer after the handshake byte) until it is.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        return {static_cast<size_t>(n), TPass::Again()};
    }
    if (n == 0)
        return {0, TPass::Ended(TResult::Closed)};
    if (errno == EINTR)
        return {0, TPass::Again()};
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return {0, TPass::WaitFor(TWant::Read)};
    return {0, TPass::Ended(TResult::Failed)};
}

TByteStream::TResult TTcpStream::Wait(TWant want, TDeadline deadline)
{
    // The abort descriptor sits first so that, when it is absent, the array can start at the
    // socket's entry. With no abort descriptor and TWant::Time nothing is polled, and poll just
    // sleeps until the deadline.
    pollfd fds[2] = {{abort_.Fd(), POLLIN, 0}, {fd_, 0, 0}};
    nfds_t count = abort_.Fd() >= 0 ? 1 : 0;
    pollfd* watched = abort_.Fd() >= 0 ? fds : fds + 1;
    if (want != TWant::Time) {
        fds[1].events = want == TWant::Read ? POLLIN : POLLOUT;
        ++count;
    }
    for (;;) {
        const int ready = ::poll(watched, count, MsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return TResult::Failed;
        }
        // Abort wins over a ready socket when both are signalled by the same poll.
        if (abort_.Fd() >= 0 && (fds[0].revents & POLLIN))
            return TResult::Aborted;
        if (ready == 0)
            return TResult::TimedOut;
        if (fds[1].revents & POLLNVAL)
            return TResult::Failed;
        // An error or hang-up shows at the next attempt.
        return TResult::Done;
    }
}

// Bytes not yet sent, not bytes not yet acknowledged: the server's delayed
// acknowledgement of a lone ACK byte would hold every exchange for tens of ms.
bool TTcpStream::SentAll() const
{
    int queued = 0;
    // With no socket, or an ioctl the kernel refuses, everything counts as sent, so the caller is
    // never held waiting on a count it cannot read.
    return fd_ < 0 || ::ioctl(fd_, SIOCOUTQNSD, &queued) < 0 || queued <= 0;
}

} // namespace kelt
