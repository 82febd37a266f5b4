#pragma once
// A printer port on a network serial server: the line's bytes over a byte
// stream (TCP, or TLS over it), with RFC 2217 setting the server's serial
// line as a local one would be; raw TCP only carries the bytes at whatever
// speed the server has. Writes last their time on the far line, as a local
// port's do.
//
// The owner thread (the comm thread) does all the I/O. Discards and aborts
// may come from any thread: discards are served by the owner's next call,
// since a TLS session is not to be touched from two threads.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "byte_stream.h"
#include "line_device.h"
#include "line_failure.h"
#include "rfc2217_session.h"
#include "tls_files.h"

namespace kelt {

class TNetworkPort : public TLineDevice {
public:
    explicit TNetworkPort(TTlsFiles tls = {});
    ~TNetworkPort() override;
    TNetworkPort(const TNetworkPort&) = delete;
    TNetworkPort& operator=(const TNetworkPort&) = delete;

    // Connecting, the TLS handshake and the server's confirmation of the line
    // settings together take at most this long.
    static constexpr int kOpenBudgetMs = 3000;
    // No serial line carries this much in the open's budget: a server that
    // sends more before the line is set is flooding, not relaying a printer.
    static constexpr size_t kOpenFloodBytes = 64 * 1024;
    // What a discard drops at most, and for how long it may take: a server
    // that never stops sending must not eat the write that follows.
    static constexpr size_t kDiscardBytes = 64 * 1024;
    static constexpr int kDiscardBudgetMs = 50;
    // The line's bytes kept for the reader; beyond, the oldest go.
    static constexpr size_t kPendingBytes = 64 * 1024;

    TDeviceOpenResult Open(const std::string& name, bool serialLine, int bitsPerSecond) override;
    void Close() override;
    bool IsOpen() const override { return stream_ && stream_->IsOpen(); }

    TReadResult Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count) override;
    bool Write(const uint8_t* bytes, size_t count, int timeoutMs) override;

    void DiscardInput() override;
    void DiscardBoth() override;
    void DrainOutput(int timeoutMs) override;

    void Abort() override;
    void ClearAbort() override;

    // Why the last Open, Read or Write failed; none when it did not, or when
    // nothing more is known than the result.
    TLineFailure LastFailure() const override { return failure_; }

private:
    using Clock = std::chrono::steady_clock;
    using TResult = TByteStream::TResult;

    TDeviceOpenResult Fail(TLineFailure failure);
    // The end of the connection as the reason for a failure.
    TLineFailure Lost(TResult result, TLineFault fault) const;
    // Waits a moment for a server that takes the connection and drops it at
    // once (its port taken by another client, our certificate refused).
    TLineFailure Settle(Clock::time_point deadline);
    void TakeIn(const uint8_t* bytes, size_t count, Clock::time_point replyBy);
    void ServeDiscards();
    void Shut();

    TTlsFiles tls_;
    std::string server_;  // host:port, for the failures' words

    // Replaced only by the owner thread, under the lock, which Abort takes.
    std::mutex streamMutex_;
    std::unique_ptr<TByteStream> stream_;
    bool abortRaised_ = false;

    std::unique_ptr<TRfc2217Session> rfc2217_;  // none on raw TCP
    std::string pending_;                       // the line's bytes taken in while not reading
    int bitsPerSecond_ = 0;                     // 0: no line of ours to time
    Clock::time_point wireFree_{};              // when the last bytes written have left the line
    TLineFailure failure_;

    std::atomic<bool> discardInput_{false};
    std::atomic<bool> discardOutput_{false};
};

} // namespace kelt
