/*
 * Resolves host and port to stream addresses within a deadline. A numeric address is tried first,
 * synchronously. Otherwise getaddrinfo_a runs in the background, and each check waits at most
 * kAbortSlice, so an abort or the deadline is noticed within about 50 ms. The outcome tells a
 * missing name apart from no answer and from an abort, and on Found the addresses are owned by the
 * result.
 */
#include "platform/posix/name_lookup.h"

#include <algorithm>

#include "platform/posix/abort_signal.h"

namespace kelt {

namespace {

using Clock = std::chrono::steady_clock;

// An abort is noticed within this time while the resolver works.
constexpr std::chrono::milliseconds kAbortSlice{50};

addrinfo StreamHints(int flags)
{
    addrinfo hints{};
    // AF_UNSPEC asks for both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}

TNameLookup::TOutcome OutcomeOf(int error)
{
    // EAI_AGAIN and the system's own failures: nobody said the name is unknown.
    return error == EAI_NONAME || error == EAI_NODATA || error == EAI_FAIL ? TNameLookup::TOutcome::NoSuchName
                                                                           : TNameLookup::TOutcome::NoAnswer;
}

} // namespace

TNameLookup LookUpName(const std::string& host, const std::string& port, Clock::time_point deadline,
                       const TAbortSignal& abort)
{
    TNameLookup result;
    addrinfo* found = nullptr;
    // With both numeric flags no resolver is asked, so a numeric address returns at once and a
    // name fails and falls through to the slow path.
    const addrinfo numeric = StreamHints(AI_NUMERICSERV | AI_NUMERICHOST);
    if (::getaddrinfo(host.c_str(), port.c_str(), &numeric, &found) == 0) {
        result.outcome = TNameLookup::TOutcome::Found;
        result.addresses.reset(found);
        return result;
    }

    // Everything the request points at must outlive a lookup that could not
    // be cancelled: it is left to the resolver's thread in that one case.
    struct Request {
        std::string host, port;
        addrinfo hints{};
        gaicb block{};
    };
    // The request lives on the heap because the gaicb holds pointers into its own host, port and
    // hints. It must stay in place for as long as the resolver may use it.
    auto request = std::make_unique<Request>();
    request->host = host;
    request->port = port;
    request->hints = StreamHints(AI_NUMERICSERV);
    request->block.ar_name = request->host.c_str();
    request->block.ar_service = request->port.c_str();
    request->block.ar_request = &request->hints;
    gaicb* list[1] = {&request->block};
    // A lookup that cannot even start counts as NoAnswer, not NoSuchName.
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        result.outcome = TNameLookup::TOutcome::NoAnswer;
        return result;
    }
    for (;;) {
        // With 120 ms left the slice is 50 ms, giving timespec {0, 50000000}. Once the deadline
        // has passed the slice is zero and gai_suspend returns at once.
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        const auto slice = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<Clock::duration>(left, kAbortSlice));
        const timespec wait{static_cast<time_t>(slice.count() / 1'000'000'000),
                            static_cast<long>(slice.count() % 1'000'000'000)};
        ::gai_suspend(list, 1, &wait);
        const int state = ::gai_error(&request->block);
        if (state == 0) {
            result.outcome = TNameLookup::TOutcome::Found;
            // The result list now belongs to addresses and is freed with it.
            result.addresses.reset(request->block.ar_result);
            return result;
        }
        if (state != EAI_INPROGRESS) {
            result.outcome = OutcomeOf(state);
            return result;
        }
        const bool aborted = abort.Pending();
        // Checked after the state, so an answer that arrived during the last slice still counts.
        if (aborted || Clock::now() >= deadline) {
            // If cancelling failed and the lookup is still running, the request is handed to the
            // resolver rather than freed. If the lookup has finished with success meanwhile, its
            // addresses are freed here.
            if (::gai_cancel(&request->block) != EAI_CANCELED && ::gai_error(&request->block) == EAI_INPROGRESS)
                request.release();  // still in the resolver's hands: small, and rare
            else if (::gai_error(&request->block) == 0)
                ::freeaddrinfo(request->block.ar_result);
            // An abort wins when the deadline has also passed.
            result.outcome = aborted ? TNameLookup::TOutcome::Aborted : TNameLookup::TOutcome::NoAnswer;
            return result;
        }
    }
}

} // namespace kelt
