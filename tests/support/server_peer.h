#pragma once
// A small network serial server of the tests, a peer like the emulator: on
// 127.0.0.1 and a free port it speaks RFC 2217 (or raw TCP) to one client at
// a time, records what the client sends (its COM-PORT requests, the line's
// bytes, the bytes on the wire), plays the server's and the printer's states
// (DSR, flow control), and can bridge the line to a pseudo-terminal (the
// emulator's) at the speed the client sets. It can also be the hostile
// server a client must survive: one that floods, keeps silent, closes at
// once or in the middle of an answer, or never confirms the line.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelt::testing {

class TServerPeer {
public:
    enum class TKind { Rfc2217, Raw };

    // What the server does as soon as a client connects.
    enum class TAtConnect {
        Serve,                 // negotiates (RFC 2217) and serves the line
        StreamData,            // sends bytes without end, answers nothing
        StreamTelnetCommands,  // sends telnet NOPs without end, answers nothing
        Silent,                // takes the connection and says nothing (a stalled TLS handshake)
        CloseAtOnce,           // takes the connection and drops it
    };

    // How it answers the line settings (RFC 2217).
    enum class TSettings {
        Confirm,
        ConfirmOtherSpeed,  // confirms otherSpeed instead of the speed asked for
        NeverConfirm,       // takes COM-PORT but never answers the settings
        RefuseComPort,      // DONT COM-PORT
    };

    struct TOptions {
        TKind kind = TKind::Rfc2217;
        TAtConnect atConnect = TAtConnect::Serve;
        TSettings settings = TSettings::Confirm;
        uint32_t otherSpeed = 19200;
        // A pseudo-terminal to carry the line to; empty: the line's bytes
        // are only recorded.
        std::string device;
        // Once the line is set (raw: once the client has sent something),
        // sends bytes (or telnet NOPs) without end.
        bool floodAfterSetUp = false;
        bool floodCommandsAfterSetUp = false;
        // A stream in pieces of this many bytes, with this pause between them
        // (none: as fast as the client takes them).
        size_t streamPiece = 16 * 1024;
        std::chrono::milliseconds streamPause{0};
        // A stream ends after this time all the same, so that a client that
        // would wait on it for ever fails its test instead of hanging it.
        std::chrono::milliseconds streamLimit{15000};
        // Drops the connection once this many of the line's bytes have gone
        // to the client (0: never).
        size_t closeAfterLineBytes = 0;
    };

    // A COM-PORT message as the client sent it.
    struct TComPortRequest {
        uint8_t code = 0;
        std::string value;
        bool operator==(const TComPortRequest&) const = default;
    };

    explicit TServerPeer(TOptions options);
    ~TServerPeer();
    TServerPeer(const TServerPeer&) = delete;
    TServerPeer& operator=(const TServerPeer&) = delete;

    ::testing::AssertionResult Start();
    void Stop();

    int Port() const { return port_; }
    // "rfc2217://127.0.0.1:<port>" or "tcp://127.0.0.1:<port>".
    std::string Address() const;

    std::vector<TComPortRequest> Requests() const;
    // The line's bytes the client sent, telnet taken away.
    std::string LineBytes() const;
    // Everything the client sent, as it travelled.
    std::string WireBytes() const;
    int Connections() const;
    // Waits, bounded, until the records satisfy the condition.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

    // The server's notifications, to the client connected now (RFC 2217).
    void NotifyModemState(uint8_t state);
    void SuspendFlow();
    void ResumeFlow();
    // Line bytes to the client, as if the printer had sent them.
    void SendLine(const std::string& bytes);

private:
    struct TConnection;

    void Run();
    void Serve(int client);
    void Queue(const std::string& bytes);
    void TakeFromClient(TConnection& connection, const uint8_t* bytes, size_t count);
    void AnswerComPort(const std::string& payload, std::string& out);
    void SetDeviceSpeed(uint32_t speed);

    TOptions options_;
    int listener_ = -1;
    int wake_ = -1;  // eventfd: stop, or something queued
    int port_ = 0;
    int device_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TComPortRequest> requests_;
    std::string line_;
    std::string wire_;
    std::string queued_;  // for the client, from the test's thread
    int connections_ = 0;
};

} // namespace kelt::testing
