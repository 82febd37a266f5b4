#pragma once
// The telnet(rfc2217) layer of a network port, over its byte stream: greets
// the server, sets the far serial line and waits for the server to confirm
// it, answers the server's commands, purges the server's queues, and tells
// when the server or the printer holds our output. It never touches a
// socket: every byte goes through the stream, whose waits end at their
// deadlines.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "byte_stream.h"
#include "com_port_client.h"
#include "line_failure.h"
#include "telnet_filter.h"

namespace kelt {

class TRfc2217Session {
public:
    using TDeadline = TByteStream::TDeadline;

    explicit TRfc2217Session(TByteStream& stream) : stream_(stream) {}

    // Offers the options this client speaks; false when the server is gone.
    bool Greet(TDeadline deadline);
    struct TSetLine {
        // Done once the server has answered (or enough said stop); otherwise
        // how the stream ended the wait.
        TByteStream::TResult stream = TByteStream::TResult::Done;
        // The server's refusal or silence; none when it confirmed.
        TLineFailure failure;
    };
    // Sets 8N1 at bitsPerSecond and raises DTR, then waits for the server to
    // confirm the settings. The line's bytes that come meanwhile go to line;
    // enough, asked with the bytes received so far, ends the wait early (the
    // caller's bound on what a server may send before the line is set).
    TSetLine SetLine(int bitsPerSecond, TDeadline deadline, std::string& line,
                     const std::function<bool(size_t received)>& enough);

    // Takes in received bytes: the line's go to line, the server's commands
    // are answered (within replyBy). False when an answer cannot be sent.
    bool TakeIn(const uint8_t* bytes, size_t count, std::string& line, TDeadline replyBy);
    // The bytes as they travel inside telnet.
    std::string Escape(const uint8_t* bytes, size_t count) const;
    // Asks the server to drop what its line has received (and, with both,
    // what it has not yet sent to the line).
    bool Purge(bool both, TDeadline deadline);

    // The server has stopped the flow, or the printer reports DSR off.
    bool HoldOutput() const { return client_.HoldOutput(); }
    bool DsrOff() const;

private:
    TByteStream& stream_;
    TTelnetFilter filter_;
    TComPortClient client_;
};

} // namespace kelt
