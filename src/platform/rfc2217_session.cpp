/*
 * Runs the RFC 2217 exchange over a TByteStream. TTelnetFilter splits the incoming bytes into line
 * data and telnet commands, TComPortClient decides the answers and tracks what the server has
 * agreed to, and this class sends whatever the client produces. Greet comes first because it
 * resets the filter and the client. SetLine then waits, taking bytes in through TakeIn, until the
 * COM-PORT option is agreed and the settings are answered, the caller's limit is reached, or the
 * stream ends.
 */
#include "rfc2217_session.h"

#include <algorithm>
#include <vector>

namespace kelt {

bool TRfc2217Session::Greet(TDeadline deadline)
{
    // Without this reset, option state or a half-read command left from an earlier connection
    // would be read as the new server's.
    client_ = {};
    filter_.Reset();
    return stream_.Send(client_.Greeting(), deadline) == TByteStream::TResult::Done;
}

TRfc2217Session::TSetLine TRfc2217Session::SetLine(int bitsPerSecond, TDeadline deadline, std::string& line,
                                                   const std::function<bool(size_t)>& enough)
{
    using TResult = TByteStream::TResult;
    TSetLine outcome;
    bool asked = false;
    size_t received = 0;
    // Checked before any wait and again after each received chunk. The settings go out once, the
    // first time COM-PORT is agreed. The wait ends on a failed send, when enough says stop, or
    // once the line state has left Waiting.
    auto decided = [&] {
        if (!asked && client_.ComPortAgreed()) {
            asked = true;
            const TResult sent =
                stream_.Send(client_.SetLine(bitsPerSecond) + client_.RaiseDtrDropRts(), deadline);
            if (sent != TResult::Done)
                outcome.stream = sent;
        }
        return outcome.stream != TResult::Done || enough(received) ||
               client_.LineState() != TComPortClient::TLineState::Waiting;
    };
    if (!decided()) {
        // Bytes that arrive meanwhile pass through TakeIn, so the server's option negotiation is
        // answered and the line's data still reaches line.
        const TResult ended = stream_.Receive(deadline, [&](const uint8_t* bytes, size_t count) {
            received += count;
            // Only the first failure is kept, so a failed settings send is not overwritten by a
            // later failed reply.
            if (!TakeIn(bytes, count, line, deadline) && outcome.stream == TResult::Done)
                outcome.stream = TResult::Failed;
            return decided();
        });
        // Receive's own result counts only when nothing inside the callback failed first.
        if (outcome.stream == TResult::Done)
            outcome.stream = ended;
    }
    if (outcome.stream == TResult::TimedOut) {
        // A timeout is worded by the step that stalled: with COM-PORT agreed, the settings went
        // unanswered; without it, the server never took up the option.
        outcome.failure = {TLineFault::LineSettingsUnconfirmed,
                           client_.ComPortAgreed()
                               ? "no confirmó la velocidad y el formato de la línea"
                               : "no respondió al pedido de controlar el puerto serie (RFC 2217)"};
        return outcome;
    }
    // Other stream endings, and a stop by enough, return without a failure reason, even when a
    // refusal came in the same chunk.
    if (outcome.stream != TResult::Done || enough(received))
        return outcome;
    if (client_.LineState() == TComPortClient::TLineState::Refused) {
        // Checked in this order: COM-PORT refused outright, then a speed mismatch such as 9600
        // bit/s asked and 4800 confirmed, then any other format.
        if (client_.ComPortRefused())
            outcome.failure = {TLineFault::LineSettingsUnconfirmed,
                               "no acepta que se controle el puerto serie (RFC 2217)"};
        else if (client_.SpeedRefused())
            outcome.failure = {TLineFault::SpeedNotConfirmed,
                               "se pidieron " + std::to_string(bitsPerSecond) + " bit/s y confirmó " +
                                   std::to_string(client_.ConfirmedBaud()) + " bit/s"};
        else
            outcome.failure = {TLineFault::LineSettingsUnconfirmed,
                               "confirmó otro formato que 8 bits de datos, sin paridad y 1 bit de parada"};
    }
    return outcome;
}

bool TRfc2217Session::TakeIn(const uint8_t* bytes, size_t count, std::string& line, TDeadline replyBy)
{
    std::vector<TTelnetCommand> commands;
    filter_.Feed(bytes, count, line, commands);
    std::string replies;
    for (const TTelnetCommand& command : commands)
        replies += client_.Answer(command);
    if (replies.empty())
        return true;
    // The answers to all the commands in one chunk go out in a single Send.
    return stream_.Send(replies, replyBy) == TByteStream::TResult::Done;
}

std::string TRfc2217Session::Escape(const uint8_t* bytes, size_t count) const
{
    std::string out;
    out.reserve(count + count / 8);
    AppendTelnetEscaped(bytes, count, out);
    return out;
}

bool TRfc2217Session::Purge(bool both, TDeadline deadline)
{
    return stream_.Send(both ? client_.PurgeBoth() : client_.PurgeReceive(), deadline) ==
           TByteStream::TResult::Done;
}

bool TRfc2217Session::DsrOff() const
{
    return client_.DsrOff();
}

} // namespace kelt
