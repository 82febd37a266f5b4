#include "network_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "wire_time.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// A link that dies without a word is noticed within seconds, not hours.
constexpr int kKeepIdleS = 5;
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 10000;
// A server that takes the connection and drops it at once (its port taken
// by another client, a refused certificate) says so within this time.
constexpr int kSettleMs = 150;
// While output is held the incoming side is looked at this often.
constexpr int kHoldPollMs = 5;
constexpr int kDrainPollMs = 2;
// Answers to the server's commands go out within this time or not at all.
constexpr int kReplyBudgetMs = 200;

int MsUntil(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

Clock::time_point After(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

void CloseQuietly(int fd)
{
    while (::close(fd) < 0 && errno == EINTR) {
    }
}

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

struct AddrInfoFree {
    void operator()(addrinfo* info) const { ::freeaddrinfo(info); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoFree>;

// A name lookup that gives up at the deadline instead of holding the caller
// (the window thread) for as long as the resolver likes.
AddrInfoPtr Resolve(const TNetworkAddress& address, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) == 0)
        return AddrInfoPtr(found);

    // Everything the request points at must outlive a lookup that could not
    // be cancelled: it is left to the resolver's thread in that one case.
    struct Request {
        std::string host, port;
        addrinfo hints{};
        gaicb block{};
    };
    auto request = std::make_unique<Request>();
    request->host = address.host;
    request->port = address.port;
    request->hints.ai_family = AF_UNSPEC;
    request->hints.ai_socktype = SOCK_STREAM;
    request->hints.ai_flags = AI_NUMERICSERV;
    request->block.ar_name = request->host.c_str();
    request->block.ar_service = request->port.c_str();
    request->block.ar_request = &request->hints;
    gaicb* list[1] = {&request->block};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
        return nullptr;
    for (;;) {
        const int left = MsUntil(deadline);
        timespec wait{left / 1000, static_cast<long>(left % 1000) * 1'000'000L};
        const int r = ::gai_suspend(list, 1, &wait);
        const int state = ::gai_error(&request->block);
        if (state == 0)
            return AddrInfoPtr(request->block.ar_result);
        if (state != EAI_INPROGRESS)
            return nullptr;
        if ((r == EAI_AGAIN && left == 0) || MsUntil(deadline) == 0) {
            if (::gai_cancel(&request->block) != EAI_CANCELED && ::gai_error(&request->block) == EAI_INPROGRESS)
                request.release();  // still in the resolver's hands: small, and rare
            else if (::gai_error(&request->block) == 0)
                ::freeaddrinfo(request->block.ar_result);
            return nullptr;
        }
    }
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE once the
// server has gone; the signal is held back around each TLS call and a
// SIGPIPE raised meanwhile taken away, so a lost server is only an error.
class TSigPipeGuard {
public:
    TSigPipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~TSigPipeGuard()
    {
        if (!wasPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    TSigPipeGuard(const TSigPipeGuard&) = delete;
    TSigPipeGuard& operator=(const TSigPipeGuard&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

int PasswordRefused(char*, int, int, void*)
{
    // A key behind a passphrase cannot be asked for here: refusing it beats
    // OpenSSL prompting on a terminal nobody watches.
    return 0;
}

} // namespace

TNetworkDevice::TNetworkDevice(TTlsFiles tls) : tls_(std::move(tls)) {}

TNetworkDevice::~TNetworkDevice()
{
    Close();
}

TDeviceOpenResult TNetworkDevice::Open(const std::string& name, bool serialLine, int bitsPerSecond)
{
    Close();
    ClearAbort();
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(name);
    if (!address)
        return TDeviceOpenResult::NotFound;
    const auto deadline = After(kOpenBudgetMs);

    TDeviceOpenResult result = Connect(*address, deadline);
    if (result == TDeviceOpenResult::Ok && address->tls)
        result = StartTls(*address, deadline);
    if (result == TDeviceOpenResult::Ok) {
        telnet_ = address->telnet;
        result = telnet_ ? SetUpLine(serialLine, bitsPerSecond, deadline) : CheckStillThere(deadline);
    }
    if (result != TDeviceOpenResult::Ok) {
        Shut();
        return result;
    }
    // Raw TCP too: the server's line runs at some speed, the link's best guess.
    bitsPerSecond_ = bitsPerSecond;
    wireFree_ = Clock::now();
    return TDeviceOpenResult::Ok;
}

TDeviceOpenResult TNetworkDevice::Connect(const TNetworkAddress& address, Clock::time_point deadline)
{
    AddrInfoPtr found = Resolve(address, deadline);
    if (!found)
        return TDeviceOpenResult::NotFound;
    bool refused = false;
    for (addrinfo* a = found.get(); a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        SetSocketOptions(fd);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {abort_.Fd(), POLLIN, 0}};
            int ready;
            do {
                ready = ::poll(fds, 2, MsUntil(deadline));
            } while (ready < 0 && errno == EINTR);
            int error = ETIMEDOUT;
            socklen_t size = sizeof error;
            if (ready > 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            r = error == 0 ? 0 : -1;
            errno = error;
        }
        if (r == 0) {
            fd_ = fd;
            return TDeviceOpenResult::Ok;
        }
        refused = refused || errno == ECONNREFUSED;
        CloseQuietly(fd);
        if (MsUntil(deadline) == 0)
            break;
    }
    // Nothing listens there, or nothing answers: no such port.
    (void)refused;
    return TDeviceOpenResult::NotFound;
}

TDeviceOpenResult TNetworkDevice::StartTls(const TNetworkAddress& address, Clock::time_point deadline)
{
    context_ = ::SSL_CTX_new(TLS_client_method());
    if (!context_)
        return TDeviceOpenResult::InUse;
    ::SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    ::SSL_CTX_set_default_passwd_cb(context_, PasswordRefused);
    ::SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    const bool trusted = tls_.caFile.empty()
                             ? ::SSL_CTX_set_default_verify_paths(context_) == 1
                             : ::SSL_CTX_load_verify_locations(context_, tls_.caFile.c_str(), nullptr) == 1;
    if (!trusted)
        return TDeviceOpenResult::InUse;
    if (!tls_.certFile.empty()) {
        const std::string& key = tls_.keyFile.empty() ? tls_.certFile : tls_.keyFile;
        if (::SSL_CTX_use_certificate_chain_file(context_, tls_.certFile.c_str()) != 1 ||
            ::SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            ::SSL_CTX_check_private_key(context_) != 1)
            return TDeviceOpenResult::InUse;
    }
    ssl_ = ::SSL_new(context_);
    if (!ssl_ || ::SSL_set_fd(ssl_, fd_) != 1)
        return TDeviceOpenResult::InUse;

    // The server's certificate must name the address typed, be it a name or a number.
    in6_addr ip{};
    const bool numeric = ::inet_pton(AF_INET, address.host.c_str(), &ip) == 1 ||
                         ::inet_pton(AF_INET6, address.host.c_str(), &ip) == 1;
    X509_VERIFY_PARAM* param = ::SSL_get0_param(ssl_);
    if (numeric) {
        if (::X509_VERIFY_PARAM_set1_ip_asc(param, address.host.c_str()) != 1)
            return TDeviceOpenResult::InUse;
    } else {
        ::X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (::SSL_set1_host(ssl_, address.host.c_str()) != 1)
            return TDeviceOpenResult::InUse;
        ::SSL_set_tlsext_host_name(ssl_, address.host.c_str());
    }

    for (;;) {
        ::ERR_clear_error();
        TSigPipeGuard guard;
        const int r = ::SSL_connect(ssl_);
        if (r == 1)
            return TDeviceOpenResult::Ok;
        const int error = ::SSL_get_error(ssl_, r);
        short events = 0;
        if (error == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else
            return TDeviceOpenResult::InUse;  // refused certificate or a server that is no TLS one
        if (WaitFor(events, deadline) != TIo::Done)
            return TDeviceOpenResult::InUse;
    }
}

TDeviceOpenResult TNetworkDevice::SetUpLine(bool serialLine, int bitsPerSecond, Clock::time_point deadline)
{
    comPort_ = {};
    filter_.Reset();
    if (Send(comPort_.Greeting(), deadline) != TIo::Done)
        return TDeviceOpenResult::InUse;
    if (!serialLine)
        return CheckStillThere(deadline);
    bool asked = false;
    for (;;) {
        if (!asked && comPort_.ComPortAgreed()) {
            if (Send(comPort_.SetLine(bitsPerSecond) + comPort_.RaiseDtrDropRts(), deadline) != TIo::Done)
                return TDeviceOpenResult::InUse;
            asked = true;
        }
        switch (comPort_.LineState()) {
        case TComPortClient::TLineState::Confirmed:
            pending_.clear();
            return TDeviceOpenResult::Ok;
        case TComPortClient::TLineState::Refused:
            return TDeviceOpenResult::InUse;
        case TComPortClient::TLineState::Waiting:
            break;
        }
        // A server that closes now, or never confirms the settings, leaves a
        // port that cannot be used as asked.
        if (Pump(512, deadline) != TIo::Done)
            return TDeviceOpenResult::InUse;
    }
}

TDeviceOpenResult TNetworkDevice::CheckStillThere(Clock::time_point deadline)
{
    // A busy server may first say why in a line of text, then close.
    const auto settle = std::min(deadline, After(kSettleMs));
    for (;;) {
        switch (Pump(512, settle)) {
        case TIo::Done:
            continue;
        case TIo::TimedOut:
            pending_.clear();
            return TDeviceOpenResult::Ok;
        case TIo::Failed:
        case TIo::Aborted:
            return TDeviceOpenResult::InUse;
        }
    }
}

void TNetworkDevice::Shut()
{
    if (ssl_) {
        {
            TSigPipeGuard guard;
            ::SSL_shutdown(ssl_);  // one attempt, never waited for
        }
        ::SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (context_) {
        ::SSL_CTX_free(context_);
        context_ = nullptr;
    }
    const int fd = fd_.exchange(-1);
    if (fd >= 0)
        CloseQuietly(fd);
    telnet_ = false;
    bitsPerSecond_ = 0;
    pending_.clear();
    replies_.clear();
    filter_.Reset();
    comPort_ = {};
}

void TNetworkDevice::Close()
{
    Shut();
    discardInput_ = false;
    discardOutput_ = false;
}

TNetworkDevice::TIo TNetworkDevice::WaitFor(short events, Clock::time_point deadline)
{
    const int fd = fd_;
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {abort_.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, abort_.Fd() >= 0 ? 2 : 1, MsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return TIo::Failed;
        }
        if (abort_.Fd() >= 0 && (fds[1].revents & POLLIN))
            return TIo::Aborted;
        if (ready == 0)
            return TIo::TimedOut;
        if (fds[0].revents & POLLNVAL)
            return TIo::Failed;
        // An error or hang-up shows at the next read or write.
        return TIo::Done;
    }
}

TNetworkDevice::TIo TNetworkDevice::Send(const std::string& bytes, Clock::time_point deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (abort_.Pending())
            return TIo::Aborted;
        short wait = POLLOUT;
        if (ssl_) {
            ::ERR_clear_error();
            TSigPipeGuard guard;
            const int n = ::SSL_write(ssl_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            const int error = ::SSL_get_error(ssl_, n);
            if (error == SSL_ERROR_WANT_READ)
                wait = POLLIN;
            else if (error != SSL_ERROR_WANT_WRITE)
                return TIo::Failed;
        } else {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return TIo::Failed;
        }
        if (MsUntil(deadline) == 0)
            return TIo::TimedOut;
        const TIo io = WaitFor(wait, deadline);
        if (io != TIo::Done)
            return io;
    }
    return TIo::Done;
}

TNetworkDevice::TIo TNetworkDevice::Receive(uint8_t* buffer, size_t capacity, size_t& count,
                                            Clock::time_point deadline)
{
    count = 0;
    for (;;) {
        if (abort_.Pending())
            return TIo::Aborted;
        short wait = POLLIN;
        if (ssl_) {
            ::ERR_clear_error();
            TSigPipeGuard guard;
            const int n = ::SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(capacity, 1 << 20)));
            if (n > 0) {
                count = static_cast<size_t>(n);
                return TIo::Done;
            }
            const int error = ::SSL_get_error(ssl_, n);
            if (error == SSL_ERROR_WANT_WRITE)
                wait = POLLOUT;
            else if (error != SSL_ERROR_WANT_READ)
                return TIo::Failed;  // closed, or an alert such as a refused certificate
        } else {
            const ssize_t n = ::recv(fd_, buffer, capacity, 0);
            if (n > 0) {
                count = static_cast<size_t>(n);
                return TIo::Done;
            }
            // End of stream: the server or the line behind it is gone.
            if (n == 0)
                return TIo::Failed;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return TIo::Failed;
        }
        if (MsUntil(deadline) == 0)
            return TIo::TimedOut;
        const TIo io = WaitFor(wait, deadline);
        if (io != TIo::Done)
            return io;
    }
}

bool TNetworkDevice::TakeIn(const uint8_t* bytes, size_t count)
{
    // Acknowledged at once: a server that leaves Nagle on holds its next
    // small write (the answer after the handshake byte) until it is.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    if (!telnet_) {
        pending_.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    std::vector<TTelnetCommand> commands;
    filter_.Feed(bytes, count, pending_, commands);
    for (const TTelnetCommand& command : commands)
        replies_ += comPort_.Answer(command);
    if (replies_.empty())
        return true;
    std::string owed;
    owed.swap(replies_);
    return Send(owed, After(kReplyBudgetMs)) == TIo::Done;
}

TNetworkDevice::TIo TNetworkDevice::Pump(size_t capacity, Clock::time_point deadline)
{
    uint8_t raw[512];
    size_t count = 0;
    const TIo io = Receive(raw, std::min(capacity, sizeof raw), count, deadline);
    if (io != TIo::Done)
        return io;
    return TakeIn(raw, count) ? TIo::Done : TIo::Failed;
}

void TNetworkDevice::ServeDiscards()
{
    const bool input = discardInput_.exchange(false);
    const bool both = discardOutput_.exchange(false);
    if (!input && !both)
        return;
    // What has already arrived is dropped; the server's commands in it still count.
    pending_.clear();
    for (;;) {
        uint8_t raw[512];
        size_t count = 0;
        if (Receive(raw, sizeof raw, count, Clock::now()) != TIo::Done || !TakeIn(raw, count))
            break;
        pending_.clear();
    }
    if (telnet_)
        Send(both ? comPort_.PurgeBoth() : comPort_.PurgeReceive(), After(kReplyBudgetMs));
}

TReadResult TNetworkDevice::Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count)
{
    count = 0;
    if (fd_ < 0)
        return TReadResult::Failed;
    ServeDiscards();
    const auto deadline = After(timeoutMs);
    // Bytes that brought only telnet commands are no answer: keep waiting.
    while (pending_.empty()) {
        switch (Pump(std::max<size_t>(capacity, 1), deadline)) {
        case TIo::Done:
            break;
        case TIo::TimedOut:
            return TReadResult::TimedOut;
        case TIo::Aborted:
            return TReadResult::Aborted;
        case TIo::Failed:
            return TReadResult::Failed;
        }
    }
    count = std::min(capacity, pending_.size());
    std::memcpy(buffer, pending_.data(), count);
    pending_.erase(0, count);
    return TReadResult::Data;
}

bool TNetworkDevice::Write(const uint8_t* bytes, size_t count, int timeoutMs)
{
    if (fd_ < 0)
        return false;
    const auto deadline = After(timeoutMs);
    ServeDiscards();
    // The server has stopped the flow, or the printer reports itself not ready.
    while (telnet_ && comPort_.HoldOutput()) {
        if (MsUntil(deadline) == 0)
            return false;
        const TIo io = Pump(512, std::min(deadline, After(kHoldPollMs)));
        if (io == TIo::Failed || io == TIo::Aborted)
            return false;
    }
    const auto start = Clock::now();
    std::string out;
    if (telnet_)
        AppendTelnetEscaped(bytes, count, out);
    else
        out.assign(reinterpret_cast<const char*>(bytes), count);
    if (Send(out, deadline) != TIo::Done)
        return false;
    // Done once the bytes have left this machine and their time on the far
    // end's line has passed, as a local port's are.
    wireFree_ = std::max(wireFree_, start) + WireTime(count, bitsPerSecond_);
    return WaitSent(deadline) && WaitUntil(std::min(deadline, wireFree_)) &&
           Clock::now() >= wireFree_ - std::chrono::milliseconds(1);
}

bool TNetworkDevice::WaitSent(Clock::time_point deadline)
{
    while (!SendQueueEmpty()) {
        if (MsUntil(deadline) == 0 || abort_.Pending())
            return false;
        WaitUntil(std::min(deadline, After(kDrainPollMs)));
    }
    return true;
}

bool TNetworkDevice::WaitUntil(Clock::time_point until)
{
    while (Clock::now() < until) {
        if (abort_.Pending())
            return false;
        pollfd wake{abort_.Fd(), POLLIN, 0};
        ::poll(&wake, abort_.Fd() >= 0 ? 1 : 0, MsUntil(until));
    }
    return !abort_.Pending();
}

// Bytes not yet sent, not bytes not yet acknowledged: the server's delayed
// acknowledgement of a lone ACK byte would hold every exchange for tens of ms.
bool TNetworkDevice::SendQueueEmpty() const
{
    int queued = 0;
    return ::ioctl(fd_, SIOCOUTQNSD, &queued) < 0 || queued <= 0;
}

void TNetworkDevice::DrainOutput(int timeoutMs)
{
    if (fd_ < 0)
        return;
    const auto deadline = After(timeoutMs);
    if (WaitSent(deadline))
        WaitUntil(std::min(deadline, wireFree_));
}

void TNetworkDevice::DiscardInput()
{
    discardInput_ = true;
}

void TNetworkDevice::DiscardBoth()
{
    discardOutput_ = true;
}

void TNetworkDevice::Abort()
{
    abort_.Raise();
}

void TNetworkDevice::ClearAbort()
{
    abort_.Clear();
}

} // namespace kelt
