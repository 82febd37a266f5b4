#pragma once
// A TCP connection to a network serial server: the socket, its options and
// the waits on it, each abortable through the stream's abort signal.

#include "platform/byte_stream.h"
#include "platform/posix/abort_signal.h"

struct addrinfo;

namespace kelt {

class TTcpStream : public TByteStream {
public:
    TTcpStream() = default;
    ~TTcpStream() override;
    TTcpStream(const TTcpStream&) = delete;
    TTcpStream& operator=(const TTcpStream&) = delete;

    bool Connect(const TNetworkAddress& address, TDeadline deadline) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }

    void Abort() override { abort_.Raise(); }
    void ClearAbort() override { abort_.Clear(); }
    bool AbortRaised() const override { return abort_.Pending(); }

protected:
    TTry TrySend(const uint8_t* bytes, size_t count) override;
    TTry TryReceive(uint8_t* buffer, size_t capacity) override;
    TResult Wait(TWant want, TDeadline deadline) override;
    bool SentAll() const override;

private:
    // The TLS stream above reads and writes this socket through OpenSSL and
    // waits on it through this stream.
    friend class TTlsStream;

    // One address of the server: 0, or the errno that says why not.
    int ConnectTo(const addrinfo& address, TDeadline deadline);

    int fd_ = -1;
    TAbortSignal abort_;
};

} // namespace kelt
