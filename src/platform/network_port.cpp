#include "network_port.h"

#include <algorithm>
#include <cstring>

#include "network_address.h"
#include "wire_time.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// A server that takes the connection and drops it at once says so within this time.
constexpr int kSettleMs = 150;
// Answers to the server's commands and purges go out within this time or not at all.
constexpr int kReplyBudgetMs = 200;

Clock::time_point After(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
}

// Nothing answers at that address: as a local port with no device behind it.
bool ServerNotReached(TLineFault fault)
{
    return fault == TLineFault::NameNotResolved || fault == TLineFault::ConnectionRefused ||
           fault == TLineFault::HostUnreachable || fault == TLineFault::ConnectTimedOut;
}

} // namespace

TNetworkPort::TNetworkPort(TTlsFiles tls) : tls_(std::move(tls)) {}

TNetworkPort::~TNetworkPort()
{
    Close();
}

TDeviceOpenResult TNetworkPort::Open(const std::string& name, bool serialLine, int bitsPerSecond)
{
    Close();
    ClearAbort();
    failure_ = {};
    const std::optional<TNetworkAddress> address = ParseNetworkAddress(name);
    if (!address)
        return TDeviceOpenResult::NotFound;
    server_ = HostAndPort(*address);
    std::unique_ptr<TByteStream> stream = MakeNetworkStream(address->tls, tls_);
    if (!stream)
        return TDeviceOpenResult::NotFound;  // no network stream on this system
    {
        std::lock_guard lock(streamMutex_);
        stream_ = std::move(stream);
        if (abortRaised_)
            stream_->Abort();
    }
    const auto deadline = After(kOpenBudgetMs);

    if (!stream_->Connect(*address, deadline))
        return Fail(stream_->Failure());
    if (address->telnet) {
        rfc2217_ = std::make_unique<TRfc2217Session>(*stream_);
        if (!rfc2217_->Greet(deadline))
            return Fail(Lost(TResult::Closed, TLineFault::ServerClosed));
    }
    TLineFailure failure;
    if (address->telnet && serialLine) {
        size_t received = 0;
        const TRfc2217Session::TSetLine set =
            rfc2217_->SetLine(bitsPerSecond, deadline, pending_, [&](size_t count) {
                received = count;
                return count > kOpenFloodBytes;
            });
        if (received > kOpenFloodBytes)
            failure = {TLineFault::ServerFlooding, server_};
        else if (set.stream == TResult::Closed || set.stream == TResult::Failed)
            failure = Lost(set.stream, TLineFault::ServerClosed);
        else if (set.stream == TResult::Aborted)
            return Fail({});
        else
            failure = set.failure;
    } else {
        failure = Settle(deadline);
    }
    if (failure.fault != TLineFault::None || stream_->AbortRaised())
        return Fail(failure);
    // What came before the line was set belongs to no exchange.
    pending_.clear();
    // Raw TCP too: the server's line runs at some speed, the link's best guess.
    bitsPerSecond_ = bitsPerSecond;
    wireFree_ = Clock::now();
    return TDeviceOpenResult::Ok;
}

TLineFailure TNetworkPort::Settle(Clock::time_point deadline)
{
    size_t received = 0;
    const TResult r = stream_->Receive(std::min(deadline, After(kSettleMs)), [&](const uint8_t* bytes, size_t count) {
        received += count;
        TakeIn(bytes, count, deadline);
        pending_.clear();
        return received > kOpenFloodBytes;
    });
    switch (r) {
    case TResult::TimedOut:
        return {};
    case TResult::Done:
        return {TLineFault::ServerFlooding, server_};
    case TResult::Closed:
    case TResult::Failed:
        return Lost(r, TLineFault::ServerClosed);
    case TResult::Aborted:
        break;
    }
    return {};
}

TDeviceOpenResult TNetworkPort::Fail(TLineFailure failure)
{
    Shut();
    failure_ = std::move(failure);
    return ServerNotReached(failure_.fault) ? TDeviceOpenResult::NotFound : TDeviceOpenResult::InUse;
}

TLineFailure TNetworkPort::Lost(TResult result, TLineFault fault) const
{
    // The stream may know more: our certificate refused by an alert.
    if (stream_ && stream_->Failure().fault != TLineFault::None)
        return stream_->Failure();
    if (result == TResult::Closed || result == TResult::Failed)
        return {fault, server_};
    return {};
}

void TNetworkPort::Shut()
{
    std::unique_ptr<TByteStream> stream;
    {
        std::lock_guard lock(streamMutex_);
        stream = std::move(stream_);
    }
    rfc2217_.reset();
    if (stream)
        stream->Close();
    bitsPerSecond_ = 0;
    pending_.clear();
}

void TNetworkPort::Close()
{
    Shut();
    discardInput_ = false;
    discardOutput_ = false;
}

void TNetworkPort::TakeIn(const uint8_t* bytes, size_t count, Clock::time_point replyBy)
{
    if (rfc2217_)
        rfc2217_->TakeIn(bytes, count, pending_, std::min(replyBy, After(kReplyBudgetMs)));
    else
        pending_.append(reinterpret_cast<const char*>(bytes), count);
    // Nobody reads them while a write is held: the oldest are of no use.
    if (pending_.size() > kPendingBytes)
        pending_.erase(0, pending_.size() - kPendingBytes);
}

void TNetworkPort::ServeDiscards()
{
    const bool input = discardInput_.exchange(false);
    const bool both = discardOutput_.exchange(false);
    if (!input && !both)
        return;
    // What has already arrived is dropped, within bounds; the server's
    // commands in it still count.
    pending_.clear();
    size_t dropped = 0;
    const auto until = After(kDiscardBudgetMs);
    stream_->ReceiveWaiting(until, [&](const uint8_t* bytes, size_t count) {
        TakeIn(bytes, count, until);
        pending_.clear();
        dropped += count;
        return dropped >= kDiscardBytes;
    });
    if (rfc2217_)
        rfc2217_->Purge(both, After(kReplyBudgetMs));
}

TReadResult TNetworkPort::Read(uint8_t* buffer, size_t capacity, int timeoutMs, size_t& count)
{
    count = 0;
    failure_ = {};
    if (!IsOpen())
        return TReadResult::Failed;
    ServeDiscards();
    const auto deadline = After(timeoutMs);
    if (pending_.empty()) {
        // Bytes that brought only telnet commands are no answer: the wait goes
        // on, to its deadline and no further.
        const TResult r = stream_->Receive(deadline, [&](const uint8_t* bytes, size_t n) {
            TakeIn(bytes, n, deadline);
            return !pending_.empty();
        });
        switch (r) {
        case TResult::Done:
            break;
        case TResult::TimedOut:
            if (pending_.empty())
                return TReadResult::TimedOut;
            break;
        case TResult::Aborted:
            return TReadResult::Aborted;
        case TResult::Closed:
        case TResult::Failed:
            failure_ = Lost(r, TLineFault::ConnectionLost);
            return TReadResult::Failed;
        }
    }
    count = std::min(capacity, pending_.size());
    std::memcpy(buffer, pending_.data(), count);
    pending_.erase(0, count);
    return TReadResult::Data;
}

bool TNetworkPort::Write(const uint8_t* bytes, size_t count, int timeoutMs)
{
    failure_ = {};
    if (!IsOpen())
        return false;
    const auto deadline = After(timeoutMs);
    ServeDiscards();
    if (rfc2217_ && rfc2217_->HoldOutput()) {
        const TResult r = stream_->Receive(deadline, [&](const uint8_t* in, size_t n) {
            TakeIn(in, n, deadline);
            return !rfc2217_->HoldOutput();
        });
        // The printer's DSR off is its own cause; a server that stopped the
        // flow says no more than that the bytes could not go.
        if (r == TResult::TimedOut && rfc2217_->DsrOff())
            failure_ = {TLineFault::NotReady, "DSR"};
        else if (r != TResult::Done)
            failure_ = Lost(r, TLineFault::ConnectionLost);
        if (r != TResult::Done)
            return false;
    }
    const auto start = Clock::now();
    const std::string out =
        rfc2217_ ? rfc2217_->Escape(bytes, count) : std::string(reinterpret_cast<const char*>(bytes), count);
    const TResult sent = stream_->Send(out, deadline);
    if (sent != TResult::Done) {
        failure_ = Lost(sent, TLineFault::ConnectionLost);
        return false;
    }
    // Done once the bytes have left this machine and their time on the far
    // end's line has passed, as a local port's are.
    wireFree_ = std::max(wireFree_, start) + WireTime(count, bitsPerSecond_);
    return stream_->Flush(deadline) == TResult::Done && stream_->Pause(std::min(deadline, wireFree_)) &&
           Clock::now() >= wireFree_ - std::chrono::milliseconds(1);
}

void TNetworkPort::DrainOutput(int timeoutMs)
{
    if (!IsOpen())
        return;
    const auto deadline = After(timeoutMs);
    if (stream_->Flush(deadline) == TResult::Done)
        stream_->Pause(std::min(deadline, wireFree_));
}

void TNetworkPort::DiscardInput()
{
    discardInput_ = true;
}

void TNetworkPort::DiscardBoth()
{
    discardOutput_ = true;
}

void TNetworkPort::Abort()
{
    std::lock_guard lock(streamMutex_);
    abortRaised_ = true;
    if (stream_)
        stream_->Abort();
}

void TNetworkPort::ClearAbort()
{
    std::lock_guard lock(streamMutex_);
    abortRaised_ = false;
    if (stream_)
        stream_->ClearAbort();
}

} // namespace kelt
