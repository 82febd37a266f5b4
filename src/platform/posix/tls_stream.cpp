/*
 * Runs TLS over an owned TTcpStream. Connect builds a fresh OpenSSL context from the files, opens
 * the TCP connection and drives the handshake through the base loop, with PassAfter turning each
 * OpenSSL result into a wait, an end or a recorded failure. Waits and SentAll go straight to the
 * TCP stream, whose socket OpenSSL reads and writes. The flags handshaking_, certificateAsked_ and
 * received_ are shared by Handshake, PassAfter and TryReceive to name the failure the technician
 * can act on.
 */
#include "platform/posix/tls_stream.h"

#include <algorithm>
#include <climits>

#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/posix/tls_verdict.h"

namespace kelt {

namespace {

// OpenSSL writes to the socket with write(), which raises SIGPIPE once the
// server has gone; the signal is held back around each TLS call and a
// SIGPIPE raised meanwhile taken away, so a lost server is only an error.
class TSigPipeGuard {
public:
    TSigPipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // A SIGPIPE already pending before the guard is not ours and is left for the old mask to
        // deliver; only one raised while blocked is drained.
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~TSigPipeGuard()
    {
        // Drained before the old mask returns, since unblocking first would deliver it.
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

bool NumericAddress(const std::string& host)
{
    in6_addr ip{};
    return ::inet_pton(AF_INET, host.c_str(), &ip) == 1 || ::inet_pton(AF_INET6, host.c_str(), &ip) == 1;
}

} // namespace

TTlsStream::TTlsStream(TTlsFiles files) : files_(std::move(files)) {}

TTlsStream::~TTlsStream()
{
    Close();
}

bool TTlsStream::Connect(const TNetworkAddress& address, TDeadline deadline)
{
    Close();
    ClearFailure();
    // The files first: a technician who must mend them learns it even with
    // the server switched off.
    TLineFailure failure;
    // A new context for each attempt, so edited files are read again.
    context_ = MakeTlsClientContext(files_, failure);
    if (!context_) {
        SetFailure(failure.fault, failure.detail);
        return false;
    }
    if (!tcp_.Connect(address, deadline)) {
        SetFailure(tcp_.Failure().fault, tcp_.Failure().detail);
        return false;
    }
    if (Handshake(address, deadline))
        return true;
    Close();
    return false;
}

bool TTlsStream::Handshake(const TNetworkAddress& address, TDeadline deadline)
{
    host_ = address.host;
    received_ = false;
    // Whether the server asks for our certificate: a server that then drops
    // the connection without a word has refused it, or its absence.
    certificateAsked_ = false;
    ::SSL_CTX_set_cert_cb(context_.get(), [](SSL*, void* asked) { *static_cast<bool*>(asked) = true; return 1; },
                          &certificateAsked_);
    ssl_ = ::SSL_new(context_.get());
    if (!ssl_ || ::SSL_set_fd(ssl_, tcp_.fd_) != 1) {
        SetFailure(TLineFault::TlsHandshakeFailed, "OpenSSL no pudo preparar la conexión TLS");
        return false;
    }
    // The server's certificate must name the address typed, be it a name or a number.
    X509_VERIFY_PARAM* param = ::SSL_get0_param(ssl_);
    bool named = false;
    if (NumericAddress(address.host)) {
        named = ::X509_VERIFY_PARAM_set1_ip_asc(param, address.host.c_str()) == 1;
    } else {
        ::X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = ::SSL_set1_host(ssl_, address.host.c_str()) == 1;
        ::SSL_set_tlsext_host_name(ssl_, address.host.c_str());
    }
    if (!named) {
        SetFailure(TLineFault::TlsHandshakeFailed, "OpenSSL no acepta el nombre «" + address.host + "»");
        return false;
    }

    handshaking_ = true;
    const TResult r = Drive(deadline, true, [&] {
        ::ERR_clear_error();
        // The error queue is cleared just before each SSL_connect so that SSL_get_error in
        // PassAfter reads only this call's errors.
        TSigPipeGuard guard;
        const int result = ::SSL_connect(ssl_);
        return result == 1 ? TPass::Finished() : PassAfter(result);
    });
    handshaking_ = false;
    switch (r) {
    case TResult::Done:
        return true;
    case TResult::TimedOut:
        SetFailure(TLineFault::TlsHandshakeStalled, HostAndPort(address));
        return false;
    case TResult::Aborted:
        return false;
    case TResult::Closed:
    case TResult::Failed:
        // A more specific failure that PassAfter has already set is kept; only a blank one is
        // filled in.
        if (Failure().fault == TLineFault::None)
            SetFailure(TLineFault::TlsHandshakeFailed, TlsErrorWords(0));
        return false;
    }
    return false;
}

TByteStream::TPass TTlsStream::PassAfter(int result)
{
    const int error = ::SSL_get_error(ssl_, result);
    switch (error) {
    case SSL_ERROR_WANT_READ:
        return TPass::WaitFor(TWant::Read);
    case SSL_ERROR_WANT_WRITE:
        return TPass::WaitFor(TWant::Write);
    case SSL_ERROR_ZERO_RETURN:
        return TPass::Ended(TResult::Closed);
    default:
        break;
    }
    // Peeked before the queue is cleared below. An untrusted server takes precedence over a
    // refused client certificate, and outside the handshake a plain failure records nothing.
    const unsigned long reason = ::ERR_peek_error();
    const long verified = ::SSL_get_verify_result(ssl_);
    if (handshaking_ && verified != X509_V_OK)
        SetFailure(TLineFault::TlsServerNotTrusted, CertificateVerdict(verified, files_.caFile, host_));
    else if (RefusesClientCertificate(reason))
        SetFailure(TLineFault::TlsClientRefused,
                   files_.certFile.empty() ? TlsErrorWords(reason) + " y este puerto no tiene ninguno"
                                           : "«" + files_.certFile + "»: " + TlsErrorWords(reason));
    else if (handshaking_)
        SetFailure(TLineFault::TlsHandshakeFailed, TlsErrorWords(reason));
    ::ERR_clear_error();
    // The end of the stream without TLS's own goodbye is an end all the same.
    if (error == SSL_ERROR_SYSCALL && reason == 0)
        return TPass::Ended(TResult::Closed);
    return TPass::Ended(TResult::Failed);
}

void TTlsStream::Close()
{
    if (ssl_) {
        {
            // SSL_shutdown may write to a socket the server has already closed.
            TSigPipeGuard guard;
            ::SSL_shutdown(ssl_);  // one attempt, never waited for
        }
        ::SSL_free(ssl_);
        ssl_ = nullptr;
    }
    context_.reset();
    // The TCP socket goes last, since ssl_ used its descriptor until it was freed.
    tcp_.Close();
}

TByteStream::TTry TTlsStream::TrySend(const uint8_t* bytes, size_t count)
{
    ::ERR_clear_error();
    TSigPipeGuard guard;
    // SSL_write takes an int, so at most INT_MAX bytes go out in one call.
    const int n = ::SSL_write(ssl_, bytes, static_cast<int>(std::min<size_t>(count, INT_MAX)));
    if (n > 0)
        return {static_cast<size_t>(n), TPass::Again()};
    return {0, PassAfter(n)};
}

TByteStream::TTry TTlsStream::TryReceive(uint8_t* buffer, size_t capacity)
{
    ::ERR_clear_error();
    TSigPipeGuard guard;
    const int n = ::SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(capacity, INT_MAX)));
    if (n > 0) {
        received_ = true;
        return {static_cast<size_t>(n), TPass::Again()};
    }
    const TPass pass = PassAfter(n);
    // The server asked for our certificate, sent nothing after the handshake and then ended the
    // stream with no failure yet recorded: this is taken as a refusal of our certificate, or of
    // its absence, made only after our side of the handshake was done.
    if (pass.kind == TPass::TKind::Ended && !received_ && certificateAsked_ && Failure().fault == TLineFault::None)
        SetFailure(TLineFault::TlsClientRefused,
                   files_.certFile.empty() ? "pidió un certificado de cliente y este puerto no tiene ninguno"
                                           : "«" + files_.certFile + "»: cerró la conexión al recibirlo");
    return {0, pass};
}

} // namespace kelt
