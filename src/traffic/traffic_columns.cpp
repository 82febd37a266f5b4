/*
 * Formats a paired traffic record for display and for CSV export. RecordColumns names the row
 * after its command, or after its answer when there is no command, or after its own text when it
 * has neither frame. It builds the other columns with the frame decoder's WordText and FieldsText.
 * CsvLine writes the same record as fourteen quoted values whose order must match CsvHeader, and
 * both paths format the time with TimeText.
 */
#include "traffic/traffic_columns.h"

#include <cstdio>

namespace kelt {

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

std::string CodeText(const TDecodedFrame& frame)
{
    // Returns empty when no code could be read, so the code column stays blank rather than showing
    // a code of zero.
    if (!frame.hasCode)
        return {};
    std::string text = WordText(frame.code);
    // Appended piece by piece: "/" + a temporary string makes GCC 12 warn of an overlap that cannot happen.
    if (frame.hasExtension) {
        text += '/';
        text += WordText(frame.extension);
    }
    return text;
}

std::string ResultText(const TDecodedFrame& answer)
{
    // A bad answer shows its reason instead of a return code; an answer without a return code, as
    // in Compatible, shows nothing.
    if (!answer.Good())
        return answer.error;
    if (!answer.hasReturnCode)
        return {};
    return WordText(answer.returnCode) + " " + answer.returnText;
}

std::string Quoted(const std::string& value)
{
    // Quotes only when a comma, quote or line break is present, and doubles inner quotes, so a"b,c
    // becomes "a""b,c".
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string TimeText(int64_t timeMs, bool exact)
{
    // Folds later days and negative times back into one day: 90000000 ms (25 h) reads 01:00:00,
    // and -1000 reads 23:59:59.
    int64_t t = timeMs % kDayMs;
    if (t < 0)
        t += kDayMs;
    // Sixteen bytes hold the twelve characters of hh:mm:ss.zzz plus the terminator.
    char text[16];
    const int h = static_cast<int>(t / 3600000), m = static_cast<int>(t / 60000 % 60),
              s = static_cast<int>(t / 1000 % 60), ms = static_cast<int>(t % 1000);
    if (exact)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, m, s, ms);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

std::string DurationText(int64_t durationMs, bool exact)
{
    char text[32];
    // Truncates rather than rounds: 1250 ms reads 1.250 s when exact and 1 s otherwise.
    if (exact)
        std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(durationMs / 1000),
                      static_cast<long long>(durationMs % 1000));
    else
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(durationMs / 1000));
    return text;
}

const char* KindId(TTrafficRowKind kind)
{
    switch (kind) {
    case TTrafficRowKind::Exchange: return "exchange";
    case TTrafficRowKind::NoAnswer: return "no_answer";
    case TTrafficRowKind::WriteError: return "write_error";
    case TTrafficRowKind::Nak: return "nak";
    case TTrafficRowKind::NakSent: return "nak_sent";
    case TTrafficRowKind::Intermediate: return "intermediate";
    case TTrafficRowKind::Event: return "event";
    case TTrafficRowKind::Error: return "error";
    case TTrafficRowKind::BadLine: return "bad_line";
    }
    // Reached only for a value outside the listed enumerators.
    return "event";
}

TTrafficColumns RecordColumns(const TTrafficRecord& record)
{
    TTrafficColumns columns;
    columns.time = TimeText(record.timeMs, record.exactTime);
    if (record.durationMs)
        columns.duration = DurationText(*record.durationMs, record.exactTime);

    const TDecodedFrame* command = record.command ? &*record.command : nullptr;
    const TDecodedFrame* answer = record.answer ? &*record.answer : nullptr;
    // A row without frames, such as a port, log or failure event, is named by its own text.
    if (!command && !answer) {
        columns.name = record.text;
        return columns;
    }
    const TDecodedFrame& named = command ? *command : *answer;
    columns.name = named.commandName;
    columns.code = CodeText(named);
    if (command)
        columns.fields = FieldsText(*command);
    // The arrow gets a leading space only when command fields stand before it.
    if (answer && !answer->fields.empty())
        columns.fields += (columns.fields.empty() ? "→ " : " → ") + FieldsText(*answer);

    // Precedence: a bad command's reason, then the answer's result, then the record's own text.
    if (command && !command->Good())
        columns.result = command->error;
    else if (answer)
        columns.result = ResultText(*answer);
    else
        columns.result = record.text;
    if (answer)
        columns.flags = FlagsText(answer->flags);
    return columns;
}

std::string CsvHeader()
{
    return "time,kind,code,extension,command,command_fields,return_code,return_text,"
           "answer_fields,printer_status,fiscal_status,status_flags,duration_ms,note";
}

std::string CsvLine(const TTrafficRecord& record)
{
    const TDecodedFrame* command = record.command ? &*record.command : nullptr;
    const TDecodedFrame* answer = record.answer ? &*record.answer : nullptr;
    const TDecodedFrame* named = command ? command : answer;

    // The note gathers the record's text and each bad frame's reason, joined by "; ".
    std::string note = record.text;
    for (const TDecodedFrame* frame : {command, answer})
        if (frame && !frame->Good())
            note += (note.empty() ? "" : "; ") + frame->error;

    // Fourteen values in CsvHeader's order, so adding a column means changing both. Duration is
    // the raw millisecond count, not DurationText.
    const std::string values[] = {
        TimeText(record.timeMs, record.exactTime),
        KindId(record.kind),
        named && named->hasCode ? WordText(named->code) : "",
        named && named->hasExtension ? WordText(named->extension) : "",
        named ? named->commandName : "",
        command ? FieldsText(*command) : "",
        answer && answer->hasReturnCode ? WordText(answer->returnCode) : "",
        answer ? answer->returnText : "",
        answer ? FieldsText(*answer) : "",
        answer && answer->hasStatus ? WordText(answer->printerStatus) : "",
        answer && answer->hasStatus ? WordText(answer->fiscalStatus) : "",
        answer ? FlagsText(answer->flags) : "",
        record.durationMs ? std::to_string(*record.durationMs) : "",
        note,
    };
    std::string line;
    for (const std::string& value : values) {
        // Compared by address, so a comma goes before every value but the first, even when two
        // values are equal strings.
        if (&value != &values[0])
            line += ',';
        line += Quoted(value);
    }
    return line;
}

} // namespace kelt
