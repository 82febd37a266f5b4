#pragma once
// A printer port on a network serial server, over TCP and optionally TLS:
// with RFC 2217 the server's serial line is set as a local one would be;
// raw TCP only carries the bytes at whatever speed the server has.
//
// The owner thread (the comm thread) does all the I/O. The discards may come
// from any thread: they are served by the owner's next call, since a TLS
// session is not to be touched from two threads.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "com_port_client.h"
#include "line_device.h"
#include "network_address.h"
#include "platform/posix/abort_signal.h"
#include "telnet_filter.h"
#include "tls_files.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace kelt {

class TNetworkDevice : public TLineDevice {
public:
    explicit TNetworkDevice(TTlsFiles tls = {});
    ~TNetworkDevice() override;
    TNetworkDevice(const TNetworkDevice&) = delete;
    TNetworkDevice& operator=(const TNetworkDevice&) = delete;

    // Connecting, the TLS handshake and the server's confirmation of the line
    // settings together take at most this long.
    static constexpr int kOpenBudgetMs = 3000;

    TDeviceOpenResult Open(const std::string& name, bool serialLine, int bitsPerSecond) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }

    TReadResult Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count) override;
    bool Write(const uint8_t* bytes, size_t count, int timeoutMs) override;

    void DiscardInput() override;
    void DiscardBoth() override;
    void DrainOutput(int timeoutMs) override;

    void Abort() override;
    void ClearAbort() override;

private:
    using Clock = std::chrono::steady_clock;
    enum class TIo { Done, TimedOut, Failed, Aborted };

    TDeviceOpenResult Connect(const TNetworkAddress& address, Clock::time_point deadline);
    TDeviceOpenResult StartTls(const TNetworkAddress& address, Clock::time_point deadline);
    TDeviceOpenResult SetUpLine(bool serialLine, int bitsPerSecond, Clock::time_point deadline);
    TDeviceOpenResult CheckStillThere(Clock::time_point deadline);

    // Raw bytes, TLS or not; Receive brings at most capacity bytes.
    TIo Send(const std::string& bytes, Clock::time_point deadline);
    TIo Receive(uint8_t* buffer, size_t capacity, size_t& count, Clock::time_point deadline);
    TIo WaitFor(short events, Clock::time_point deadline);
    // Takes in what has arrived: the line's bytes go to pending_, the
    // server's commands are answered.
    TIo Pump(size_t capacity, Clock::time_point deadline);
    bool TakeIn(const uint8_t* bytes, size_t count);
    void ServeDiscards();
    bool WaitUntil(Clock::time_point until);
    bool WaitSent(Clock::time_point deadline);
    bool SendQueueEmpty() const;
    void Shut();

    TTlsFiles tls_;
    std::atomic<int> fd_{-1};
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool telnet_ = false;
    int bitsPerSecond_ = 0;  // 0: no line of ours to time
    Clock::time_point wireFree_{};  // when the last bytes written have left the line

    TTelnetFilter filter_;
    TComPortClient comPort_;
    std::string pending_;   // the line's bytes taken in while not reading
    std::string replies_;   // answers owed to the server

    std::atomic<bool> discardInput_{false};
    std::atomic<bool> discardOutput_{false};

    TAbortSignal abort_;
};

} // namespace kelt
