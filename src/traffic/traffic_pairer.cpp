/*
 * Turns a traffic log's text into display rows. DecodeTrafficLog splits the text at newlines,
 * hands each line to TTrafficLogReader, and feeds each event it yields into a TTrafficPairer. The
 * pairer holds at most one pending command: an outgoing frame opens it, and its answer, an error,
 * a port or log event, the next outgoing frame or Finish closes it. Rows that arrive while a
 * command waits are held in the pending entry and appended right after the command's row when it
 * ends. Finish must run once the input is done, or a last waiting command never reaches the rows.
 */
#include "traffic/traffic_pairer.h"

#include "platform/message_catalog.h"
#include "traffic/traffic_log_reader.h"

namespace kelt {

// A row's frames may be absent, as with an answer that arrived alone, so each is checked before
// use. Intermediate and event rows are never highlighted, and every other kind apart from Exchange
// always is.
bool TTrafficRecord::Highlighted() const
{
    switch (kind) {
    case TTrafficRowKind::Exchange:
        return (command && !command->Good()) || (answer && (!answer->Good() || answer->Refused()));
    case TTrafficRowKind::Intermediate:
    case TTrafficRowKind::Event:
        return false;
    default:
        return true;
    }
}

namespace {

// Takes the event's time and its exact-time flag; duration, command and answer stay empty for the
// caller to fill.
TTrafficRecord RowAt(TTrafficRowKind kind, const TTrafficEvent& event, std::string text = {})
{
    TTrafficRecord row;
    row.kind = kind;
    row.timeMs = event.timeMs;
    row.exactTime = event.exactTime;
    row.text = std::move(text);
    return row;
}

// Port and log events get fixed translated texts. Read and write errors keep the event's own text
// and fall back to a generic one only when it is empty.
std::string EventText(const TTrafficEvent& event)
{
    switch (event.kind) {
    case TTrafficEventKind::PortOpened: return Tr("Open port");
    case TTrafficEventKind::PortClosed: return Tr("Close port");
    case TTrafficEventKind::LogStarted: return Tr("Start log");
    case TTrafficEventKind::LogEnded: return Tr("End log");
    case TTrafficEventKind::ReadError: return event.text.empty() ? Tr("Read error") : event.text;
    case TTrafficEventKind::WriteError: return event.text.empty() ? Tr("Write error") : event.text;
    default: return event.text;
    }
}

} // namespace

// A row that arrives while a command waits is held back, so that it follows the command's row,
// which is appended only when the command ends.
void TTrafficPairer::Aside(TTrafficRecord row, std::vector<TTrafficRecord>& rows)
{
    if (pending_)
        pending_->during.push_back(std::move(row));
    else
        rows.push_back(std::move(row));
}

// Needs a pending command. Duration is the ending event's time minus the command's, e.g. a command
// at 1000 ms answered at 1350 ms gives 350. The command row goes in before the rows held during
// its wait, so the returned index is the command row's.
size_t TTrafficPairer::End(TTrafficRowKind kind, const TTrafficEvent& event, const std::string& text,
                           std::vector<TTrafficRecord>& rows)
{
    TPending done = std::move(*pending_);
    pending_.reset();
    done.row.kind = kind;
    done.row.text = text;
    done.row.durationMs = event.timeMs - done.row.timeMs;
    const size_t index = rows.size();
    rows.push_back(std::move(done.row));
    for (TTrafficRecord& row : done.during)
        rows.push_back(std::move(row));
    return index;
}

void TTrafficPairer::Feed(const TTrafficEvent& event, std::vector<TTrafficRecord>& rows)
{
    switch (event.kind) {
    case TTrafficEventKind::FrameOut: {
        // A new command while one still waits means the earlier one got no answer; it ends at the
        // new command's time.
        if (pending_)
            End(TTrafficRowKind::NoAnswer, event, Tr("No answer"), rows);
        TPending next;
        next.row = RowAt(TTrafficRowKind::Exchange, event);
        next.row.command = DecodeFrame(event.bytes, TTrafficDirection::Out);
        pending_ = std::move(next);
        break;
    }
    case TTrafficEventKind::FrameIn: {
        std::optional<TProtocolType> hint;
        // The waiting command's protocol is the decoder's hint for the answer.
        if (pending_)
            hint = pending_->row.command->protocol;
        TDecodedFrame answer = DecodeFrame(event.bytes, TTrafficDirection::In, hint);
        // An answer belongs to the waiting command when its sequence matches, or when it does not
        // decode as Good, whatever its sequence. Any other answer becomes an answer-only Exchange
        // row.
        const bool ours = pending_ && (answer.sequence == pending_->row.command->sequence || !answer.Good());
        if (ours) {
            pending_->row.answer = std::move(answer);
            End(TTrafficRowKind::Exchange, event, {}, rows);
        } else {
            TTrafficRecord row = RowAt(TTrafficRowKind::Exchange, event);
            row.answer = std::move(answer);
            Aside(std::move(row), rows);
        }
        break;
    }
    case TTrafficEventKind::AckIn:
    case TTrafficEventKind::AckOut:
        break;  // the normal course of an exchange
    case TTrafficEventKind::NakIn:
        Aside(RowAt(TTrafficRowKind::Nak, event, Tr("NACK received")), rows);
        break;
    case TTrafficEventKind::NakOut:
        Aside(RowAt(TTrafficRowKind::NakSent, event, Tr("Answer with a bad checksum, NACK sent")), rows);
        break;
    case TTrafficEventKind::Intermediate:
        Aside(RowAt(TTrafficRowKind::Intermediate, event, Tr("Intermediate answer")), rows);
        break;
    case TTrafficEventKind::ReadError:
    case TTrafficEventKind::Failure:
        // A waiting command ends as unanswered, carrying the error's text; with none waiting the
        // error gets its own Error row.
        if (pending_)
            End(TTrafficRowKind::NoAnswer, event, EventText(event), rows);
        else
            rows.push_back(RowAt(TTrafficRowKind::Error, event, EventText(event)));
        break;
    case TTrafficEventKind::WriteError:
        if (pending_) {
            End(TTrafficRowKind::WriteError, event, EventText(event), rows);
        } else {
            // A frame that never reached the line is not in the log; the
            // component still says which one it was.
            TTrafficRecord row = RowAt(TTrafficRowKind::WriteError, event, EventText(event));
            if (!event.bytes.empty())
                row.command = DecodeFrame(event.bytes, TTrafficDirection::Out);
            rows.push_back(std::move(row));
        }
        break;
    case TTrafficEventKind::PortOpened:
    case TTrafficEventKind::LogStarted:
    case TTrafficEventKind::PortClosed:
    case TTrafficEventKind::LogEnded:
        // A port or log event first closes a waiting command as unanswered, so no exchange spans
        // it.
        if (pending_)
            End(TTrafficRowKind::NoAnswer, event, Tr("No answer"), rows);
        rows.push_back(RowAt(TTrafficRowKind::Event, event, EventText(event)));
        break;
    case TTrafficEventKind::Unreadable:
        Aside(RowAt(TTrafficRowKind::BadLine, event, event.text), rows);
        break;
    }
}

void TTrafficPairer::Finish(std::vector<TTrafficRecord>& rows)
{
    if (!pending_)
        return;
    // Nothing says when it ended, so it has no duration.
    TTrafficEvent end;
    // This event ends the command at its own start, so End computes a zero duration; the returned
    // index finds the command row among those held during the wait, so that value can be cleared.
    end.timeMs = pending_->row.timeMs;
    const size_t index = End(TTrafficRowKind::NoAnswer, end, Tr("No answer"), rows);
    rows[index].durationMs.reset();
}

std::vector<TTrafficRecord> DecodeTrafficLog(const std::string& logText)
{
    TTrafficLogReader reader;
    TTrafficPairer pairer;
    std::vector<TTrafficRecord> rows;
    size_t start = 0;
    // A last line without a newline is still read, and a final newline adds no empty line: for
    // "a\nb\n" the lines are "a" and "b", then start is 4 and the loop stops. Empty text gives no
    // rows.
    while (start < logText.size()) {
        size_t end = logText.find('\n', start);
        if (end == std::string::npos)
            end = logText.size();
        if (auto event = reader.ReadLine(logText.substr(start, end - start)))
            pairer.Feed(*event, rows);
        start = end + 1;
    }
    pairer.Finish(rows);
    return rows;
}

} // namespace kelt
