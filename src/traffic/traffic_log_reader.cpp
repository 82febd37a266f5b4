#include "traffic/traffic_log_reader.h"

#include <cctype>

#include "traffic/field_text.h"

namespace kelt {

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The log's own lines, as each language writes them.
struct TLogText {
    TTrafficEventKind kind;
    const char* english;
    const char* spanish;
};

constexpr TLogText kLogTexts[] = {
    {TTrafficEventKind::LogStarted, "Start log", "Comienzo log"},
    {TTrafficEventKind::LogEnded, "End log", "Fin log"},
    {TTrafficEventKind::PortOpened, "Open port", "Abrir puerto"},
    {TTrafficEventKind::PortClosed, "Close port", "Puerto cerrado"},
    {TTrafficEventKind::WriteError, "Write error", "Error de escritura"},
    {TTrafficEventKind::ReadError, "Read error", "Error de lectura"},
    {TTrafficEventKind::Intermediate, "[IN] Intermediate Answer", "[IN] Respuesta Intermedia"},
    {TTrafficEventKind::AckIn, "[IN] ACK", "[IN] ACK"},
    {TTrafficEventKind::NakIn, "[IN] NACK", "[IN] NACK"},
    {TTrafficEventKind::AckOut, "[OUT] ACK", "[OUT] ACK"},
    {TTrafficEventKind::NakOut, "[OUT] NACK", "[OUT] NACK"},
};

bool Digits(const std::string& text, size_t at, size_t count)
{
    if (at + count > text.size())
        return false;
    for (size_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

int Number(const std::string& text, size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// "hh:nn:ss : " at the start of the line (the separators are the locale's,
// one character each): the time of day and where the content starts.
bool ReadStamp(const std::string& line, int64_t& timeMs, size_t& content)
{
    if (!Digits(line, 0, 2) || !Digits(line, 3, 2) || !Digits(line, 6, 2) || line.compare(8, 3, " : ") != 0)
        return false;
    const int h = Number(line, 0), m = Number(line, 3), s = Number(line, 6);
    if (h > 23 || m > 59 || s > 59)
        return false;
    timeMs = ((h * 60LL + m) * 60 + s) * 1000;
    content = 11;
    return true;
}

bool IsDateLine(const std::string& line)
{
    return line.size() == 10 && Digits(line, 0, 2) && Digits(line, 3, 2) && Digits(line, 6, 4);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "02 81 00 " and the like: pairs of digits, each followed by a space (the
// last one's may be missing). nullopt when it is anything else.
std::optional<std::string> HexBytes(const std::string& text)
{
    std::string bytes;
    size_t i = 0;
    while (i < text.size()) {
        if (i + 1 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high << 4 | low));
        i += 2;
        if (i < text.size()) {
            if (text[i] != ' ')
                return std::nullopt;
            ++i;
        }
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Well-formed UTF-8 (ASCII included).
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += length;
    }
    return true;
}

// The line as it stands, shown in readable form whatever its bytes: this
// workbench writes its reasons in UTF-8, an older log is Windows-1252.
std::string Shown(const std::string& line)
{
    std::string safe;
    for (unsigned char c : line)
        safe.push_back(c < 0x20 ? ' ' : static_cast<char>(c));
    return IsUtf8(safe) ? safe : Win1252ToUtf8(safe);
}

} // namespace

std::optional<TTrafficEvent> TTrafficLogReader::ReadLine(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.empty() || IsDateLine(line))
        return std::nullopt;

    TTrafficEvent event;
    int64_t time = 0;
    size_t content = 0;
    if (!ReadStamp(line, time, content)) {
        event.kind = TTrafficEventKind::Unreadable;
        event.text = Shown(line);
        event.timeMs = lastTimeMs_ < 0 ? 0 : lastTimeMs_;
        return event;
    }
    // A log that runs past midnight goes on with the next day.
    if (lastTimeMs_ >= 0 && time + dayOffsetMs_ + kDayMs / 2 < lastTimeMs_)
        dayOffsetMs_ += kDayMs;
    event.timeMs = time + dayOffsetMs_;
    lastTimeMs_ = event.timeMs;

    std::string text = line.substr(content);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    for (const TLogText& known : kLogTexts) {
        if (text == known.english || text == known.spanish) {
            event.kind = known.kind;
            return event;
        }
    }
    // Why the port would not open or the line failed, after its own words.
    for (const char* prefix : {"Port open failed: ", "No se pudo abrir el puerto: ", "Line failure: ",
                               "Falla de la línea: "}) {
        if (StartsWith(text, prefix)) {
            event.kind = TTrafficEventKind::Failure;
            event.text = Shown(text);
            return event;
        }
    }
    for (auto [prefix, kind] : {std::pair{"[OUT] ", TTrafficEventKind::FrameOut},
                                std::pair{"[IN] ", TTrafficEventKind::FrameIn}}) {
        if (!StartsWith(text, prefix))
            continue;
        if (auto bytes = HexBytes(text.substr(std::char_traits<char>::length(prefix)))) {
            event.kind = kind;
            event.bytes = std::move(*bytes);
            return event;
        }
    }
    event.kind = TTrafficEventKind::Unreadable;
    event.text = Shown(text);
    return event;
}

} // namespace kelt
