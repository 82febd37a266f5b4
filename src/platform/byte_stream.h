#pragma once
// A connection's bytes both ways, whatever carries them (TCP, TLS over TCP):
// the bottom of a network port's stack and the one place that waits on the
// connection. Every wait ends at its deadline whatever arrives meanwhile, so
// a server that never stops talking holds nobody past it; and at once when
// aborted, from any thread.
//
// The owner thread does all the I/O; Abort may come from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "line_failure.h"
#include "network_address.h"
#include "tls_files.h"

namespace kelt {

class TByteStream {
public:
    using Clock = std::chrono::steady_clock;
    using TDeadline = Clock::time_point;

    enum class TResult {
        Done,
        TimedOut,
        Closed,   // the far end ended the connection
        Failed,   // the connection broke (reset, a TLS alert)
        Aborted,
    };

    // Handed each piece received; true once the caller has what it waits for.
    using TTake = std::function<bool(const uint8_t* bytes, size_t count)>;

    // The most one piece handed to a TTake holds.
    static constexpr size_t kPieceSize = 4096;

    virtual ~TByteStream() = default;

    // Reaches the server by the deadline. False when it cannot be reached
    // (nothing listens, no route, no such name, no answer in time) or, for
    // TLS, when the two sides do not agree.
    virtual bool Connect(const TNetworkAddress& address, TDeadline deadline) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    TResult Send(const std::string& bytes, TDeadline deadline);
    // Hands what arrives to take until it has enough, the connection ends or
    // the deadline passes.
    TResult Receive(TDeadline deadline, const TTake& take);
    // The same for what has already arrived, never waiting for more: Done once
    // nothing more is waiting.
    TResult ReceiveWaiting(TDeadline deadline, const TTake& take);
    // Waits until the bytes sent have left this machine.
    TResult Flush(TDeadline deadline);
    // Waits until `until`; false when aborted first.
    bool Pause(TDeadline until);

    virtual void Abort() = 0;
    virtual void ClearAbort() = 0;
    virtual bool AbortRaised() const = 0;

    // Why Connect failed, or what ended the connection when the stream knows
    // more than that it ended (a TLS alert); none otherwise.
    const TLineFailure& Failure() const { return failure_; }

protected:
    void SetFailure(TLineFault fault, std::string detail) { failure_ = {fault, std::move(detail)}; }
    void ClearFailure() { failure_ = {}; }

    enum class TWant { Read, Write, Time };

    // What one attempt at the connection brought.
    struct TPass {
        enum class TKind { Finished, Again, Wait, Ended };
        TKind kind = TKind::Again;
        TWant want = TWant::Read;
        TResult end = TResult::Failed;

        static TPass Finished() { return {TKind::Finished}; }
        static TPass Again() { return {TKind::Again}; }
        static TPass WaitFor(TWant want) { return {TKind::Wait, want}; }
        static TPass Ended(TResult end) { return {TKind::Ended, TWant::Read, end}; }
    };
    // One non-blocking attempt at sending or receiving: count is what moved.
    struct TTry {
        size_t count = 0;
        TPass pass;
    };

    // The one loop every wait on the connection runs: passes until one
    // finishes or ends the work, waiting between them for what the last one
    // wanted. The deadline is looked at after every pass, whatever it brought.
    // Without waitForMore, a pass that would wait finishes the work instead.
    TResult Drive(TDeadline deadline, bool waitForMore, const std::function<TPass()>& pass);

    virtual TTry TrySend(const uint8_t* bytes, size_t count) = 0;
    virtual TTry TryReceive(uint8_t* buffer, size_t capacity) = 0;
    // Until the connection is ready for what is wanted (an error or hang-up
    // counts as ready: the next attempt says which), the deadline or an abort.
    virtual TResult Wait(TWant want, TDeadline deadline) = 0;
    // Nothing of what was sent is still queued on this machine.
    virtual bool SentAll() const = 0;

private:
    TLineFailure failure_;

    TResult ReceiveIn(TDeadline deadline, bool waitForMore, const TTake& take);
};

// A stream for a network port, not connected yet: TCP, with TLS over it when
// tls is set (using files). Nothing on a system that has no network stream.
std::unique_ptr<TByteStream> MakeNetworkStream(bool tls, const TTlsFiles& files);

} // namespace kelt
