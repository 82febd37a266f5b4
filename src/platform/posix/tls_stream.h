#pragma once
// TLS over a TCP connection, both sides verified: the server's certificate
// must come from the given CA (or the system's) and name the address typed;
// ours is offered when the technician has one. TLS 1.2 at least.

#include "platform/byte_stream.h"
#include "platform/posix/tcp_stream.h"
#include "platform/posix/tls_context.h"

typedef struct ssl_st SSL;

namespace kelt {

class TTlsStream : public TByteStream {
public:
    explicit TTlsStream(TTlsFiles files);
    ~TTlsStream() override;
    TTlsStream(const TTlsStream&) = delete;
    TTlsStream& operator=(const TTlsStream&) = delete;

    bool Connect(const TNetworkAddress& address, TDeadline deadline) override;
    void Close() override;
    bool IsOpen() const override { return ssl_ != nullptr && tcp_.IsOpen(); }

    void Abort() override { tcp_.Abort(); }
    void ClearAbort() override { tcp_.ClearAbort(); }
    bool AbortRaised() const override { return tcp_.AbortRaised(); }

protected:
    TTry TrySend(const uint8_t* bytes, size_t count) override;
    TTry TryReceive(uint8_t* buffer, size_t capacity) override;
    TResult Wait(TWant want, TDeadline deadline) override { return tcp_.Wait(want, deadline); }
    bool SentAll() const override { return tcp_.SentAll(); }

private:
    bool Handshake(const TNetworkAddress& address, TDeadline deadline);
    // What an OpenSSL call's result asks of the loop; a failure that says
    // more than "the connection ended" is kept as the stream's failure.
    TPass PassAfter(int result);

    TTlsFiles files_;
    TTcpStream tcp_;
    TSslContextPtr context_;
    SSL* ssl_ = nullptr;
    std::string host_;  // as typed: the name the server's certificate must carry
    bool handshaking_ = false;
    bool certificateAsked_ = false;  // the server asked for ours
    bool received_ = false;          // the server has sent something since the handshake
};

} // namespace kelt
