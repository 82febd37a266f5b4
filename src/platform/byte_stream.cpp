/*
 * Implements the waiting shared by every stream on top of the one-attempt primitives a concrete
 * stream supplies (TrySend, TryReceive, Wait, SentAll, AbortRaised). Send, the two receives and
 * Flush each wrap one attempt in a closure that reports Finished, Again, Wait or Ended, and hand
 * it to Drive. Drive repeats that closure, looking for an abort before each pass and at the
 * deadline after it. Pause waits on the clock alone, and Flush uses it to poll SentAll.
 */
#include "byte_stream.h"

#include <algorithm>
#include <array>

namespace kelt {

namespace {

// While the system's send queue empties it is looked at this often.
constexpr std::chrono::milliseconds kFlushPoll{2};

} // namespace

TByteStream::TResult TByteStream::Drive(TDeadline deadline, bool waitForMore,
                                        const std::function<TPass()>& pass)
{
    for (;;) {
        if (AbortRaised())
            return TResult::Aborted;
        const TPass p = pass();
        switch (p.kind) {
        case TPass::TKind::Finished:
            return TResult::Done;
        case TPass::TKind::Ended:
            return p.end;
        case TPass::TKind::Again:
        case TPass::TKind::Wait:
            break;
        }
        // With waitForMore off, a pass that would wait means nothing more is pending, so
        // ReceiveWaiting ends as Done here before the deadline is looked at.
        if (p.kind == TPass::TKind::Wait && !waitForMore)
            return TResult::Done;
        // Reached after Again as well as Wait, so a peer that keeps supplying bytes without the
        // work finishing still cannot hold the loop past the deadline.
        if (Clock::now() >= deadline)
            return TResult::TimedOut;
        if (p.kind == TPass::TKind::Wait) {
            const TResult waited = Wait(p.want, deadline);
            // Any result but Done (TimedOut, Closed, Failed, Aborted) ends the work with that
            // result; Again loops straight back without waiting.
            if (waited != TResult::Done)
                return waited;
        }
    }
}

TByteStream::TResult TByteStream::Send(const std::string& bytes, TDeadline deadline)
{
    if (!IsOpen())
        return TResult::Failed;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t sent = 0;
    if (bytes.empty())
        return TResult::Done;
    return Drive(deadline, true, [&] {
        // sent is captured by reference, so each pass resumes after what earlier passes moved: for
        // 10 bytes with 4 moved first, the next try asks for 6 from offset 4.
        const TTry attempt = TrySend(data + sent, bytes.size() - sent);
        sent += attempt.count;
        if (sent == bytes.size())
            return TPass::Finished();
        return attempt.pass;
    });
}

TByteStream::TResult TByteStream::ReceiveIn(TDeadline deadline, bool waitForMore, const TTake& take)
{
    if (!IsOpen())
        return TResult::Failed;
    // One buffer serves every pass, so each call to take sees at most kPieceSize bytes.
    std::array<uint8_t, kPieceSize> piece;
    return Drive(deadline, waitForMore, [&] {
        const TTry attempt = TryReceive(piece.data(), piece.size());
        if (attempt.count > 0 && take(piece.data(), attempt.count))
            return TPass::Finished();
        return attempt.pass;
    });
}

TByteStream::TResult TByteStream::Receive(TDeadline deadline, const TTake& take)
{
    return ReceiveIn(deadline, true, take);
}

TByteStream::TResult TByteStream::ReceiveWaiting(TDeadline deadline, const TTake& take)
{
    return ReceiveIn(deadline, false, take);
}

TByteStream::TResult TByteStream::Flush(TDeadline deadline)
{
    if (!IsOpen())
        return TResult::Failed;
    return Drive(deadline, true, [&] {
        if (SentAll())
            return TPass::Finished();
        // Nothing to wait on but the clock: a pass a few milliseconds on.
        if (!Pause(std::min(deadline, Clock::now() + kFlushPoll)))
            return TPass::Ended(TResult::Aborted);
        return TPass::Again();
    });
}

bool TByteStream::Pause(TDeadline until)
{
    while (Clock::now() < until) {
        const TResult waited = Wait(TWant::Time, until);
        if (waited == TResult::Aborted)
            return false;
        // Done and TimedOut keep waiting, since Wait may return before until; Closed or Failed
        // stop the pause, which still returns true unless an abort is flagged.
        if (waited != TResult::Done && waited != TResult::TimedOut)
            break;
    }
    return !AbortRaised();
}

} // namespace kelt
