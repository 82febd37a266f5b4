/*
 * Parses gettext PO text into a map from each msgid to its first translation, with the msgctxt and
 * EOT put in front when a context is given, and answers lookups that fall back to the key itself.
 * PoParser reads line by line into one PoEntry, and Finish stores that entry at a blank line, a
 * comment or a new msgid or msgctxt that follows a translation. Any malformed line makes the whole
 * load fail. A process-wide state under a mutex selects the embedded Spanish catalogue, which is
 * built once on first use, or no catalogue; Tr reads that pointer and translates.
 */
#include "message_catalog.h"

#include <cctype>
#include <map>
#include <mutex>
#include <optional>

namespace kelt {

// The embedded PO bytes; the string is built from the given size, so the bytes need no terminator.
extern const unsigned char kEmbeddedEsPo[];
extern const std::size_t kEmbeddedEsPoSize;

namespace {

// gettext joins a context and its key with EOT; such entries never match a
// plain key.
constexpr char kContextSeparator = '\x04';

struct PoEntry {
    std::optional<std::string> context;
    std::optional<std::string> id;
    std::optional<std::string> idPlural;
    std::map<int, std::string> translations;  // -1: plain msgstr
    bool fuzzy = false;
    // Null until a keyword opens a string, so a bare quoted line at the start of an entry is an
    // error.
    std::string* continued = nullptr;  // where a bare "..." line goes

    // A lone fuzzy flag counts as started, so Finish can tell an empty entry from one that holds
    // only a flag.
    bool Started() const { return context || id || !translations.empty() || fuzzy; }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimmedView(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses one C string literal that must fill the rest of the line.
std::optional<std::string> ParseQuoted(std::string_view text)
{
    text = TrimmedView(text);
    if (text.size() < 2 || text.front() != '"')
        return std::nullopt;
    std::string out;
    size_t i = 1;
    for (;;) {
        if (i >= text.size())
            return std::nullopt;  // unterminated
        char c = text[i++];
        if (c == '"')
            break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size())
            return std::nullopt;
        char e = text[i++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case '?': out += '?'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            int value = 0, digits = 0;
            while (i < text.size() && HexValue(text[i]) >= 0 && digits < 2) {
                value = value * 16 + HexValue(text[i++]);
                ++digits;
            }
            if (digits == 0)
                return std::nullopt;
            out += static_cast<char>(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0', digits = 1;
                while (i < text.size() && text[i] >= '0' && text[i] <= '7' && digits < 3) {
                    value = value * 8 + (text[i++] - '0');
                    ++digits;
                }
                out += static_cast<char>(value);
                break;
            }
            return std::nullopt;
        }
    }
    if (!TrimmedView(text.substr(i)).empty())
        return std::nullopt;
    return out;
}

// Splits on commas and trims each flag, so "#, c-format, fuzzy" is found.
bool HasFuzzyFlag(std::string_view flags)
{
    while (!flags.empty()) {
        size_t comma = flags.find(',');
        std::string_view flag = TrimmedView(flags.substr(0, comma));
        if (flag == "fuzzy")
            return true;
        if (comma == std::string_view::npos)
            break;
        flags.remove_prefix(comma + 1);
    }
    return false;
}

class PoParser {
public:
    explicit PoParser(std::map<std::string, std::string>& entries) : entries_(entries) {}

    // Lines are split on LF with a trailing CR removed, so CRLF files parse; the last line needs
    // no newline, and Finish stores the final entry.
    bool Parse(std::string_view text)
    {
        // A byte-order mark from an editor is not part of the first line.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        while (!text.empty()) {
            size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!ParseLine(TrimmedView(line)))
                return false;
        }
        return Finish();
    }

private:
    bool ParseLine(std::string_view line)
    {
        // A blank line ends the current entry.
        if (line.empty())
            return Finish();
        if (line.front() == '#') {
            // A comment after a translation starts the next entry.
            if (!entry_.translations.empty() && !Finish())
                return false;
            if (line.substr(0, 2) == "#," && HasFuzzyFlag(line.substr(2)))
                entry_.fuzzy = true;
            return true;
        }
        if (line.front() == '"') {
            auto more = ParseQuoted(line);
            if (!more || !entry_.continued)
                return false;
            *entry_.continued += *more;
            return true;
        }

        // The keyword ends at the first blank or quote, so msgid"x" also parses.
        size_t space = line.find_first_of(" \t\"");
        std::string_view keyword = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space);
        auto value = ParseQuoted(rest);
        if (!value)
            return false;

        if (keyword == "msgctxt" || keyword == "msgid") {
            if (!entry_.translations.empty() && !Finish())
                return false;
            std::optional<std::string>& field = keyword == "msgctxt" ? entry_.context : entry_.id;
            // A second msgid or msgctxt in one entry fails, and so does a msgctxt after the msgid.
            if (field || (keyword == "msgctxt" && entry_.id))
                return false;
            field = std::move(*value);
            entry_.continued = &*field;
            return true;
        }
        if (keyword == "msgid_plural") {
            if (!entry_.id || entry_.idPlural || !entry_.translations.empty())
                return false;
            entry_.idPlural = std::move(*value);
            entry_.continued = &*entry_.idPlural;
            return true;
        }
        int index = -1;
        // "msgstr[12]" gives index 12; the size test needs at least one digit. Checking index >
        // 1000 before each multiply keeps it below 10010, so it cannot overflow. An indexed msgstr
        // needs msgid_plural, and a plain msgstr is refused once msgid_plural is given.
        if (keyword.substr(0, 7) == "msgstr[" && keyword.size() > 8 && keyword.back() == ']') {
            index = 0;
            for (char c : keyword.substr(7, keyword.size() - 8)) {
                if (!std::isdigit(static_cast<unsigned char>(c)) || index > 1000)
                    return false;
                index = index * 10 + (c - '0');
            }
            if (!entry_.idPlural)
                return false;
        } else if (keyword != "msgstr" || entry_.idPlural) {
            return false;
        }
        // A msgstr before any msgid, or a repeated index in one entry, fails.
        if (!entry_.id || entry_.translations.count(index))
            return false;
        std::string& stored = entry_.translations[index] = std::move(*value);
        entry_.continued = &stored;
        return true;
    }

    // Stores the entry read so far. An entry without a translation is malformed.
    bool Finish()
    {
        // entry_ is reset at once, so the next entry starts fresh whatever this returns.
        PoEntry entry = std::move(entry_);
        entry_ = PoEntry{};
        if (!entry.Started())
            return true;
        // Text with a msgid but no msgstr, or a context alone, fails the load; an entry with only
        // a flag passes.
        if (!entry.id || entry.translations.empty()) {
            // A flag line with nothing after it (end of file) is harmless.
            return !entry.id && !entry.context && entry.translations.empty();
        }
        // Fuzzy entries, the header entry with its empty msgid, and empty translations are not
        // stored, so their lookups return the key.
        if (entry.fuzzy || entry.id->empty())
            return true;
        // The map is ordered and one entry holds only one kind of msgstr, so begin() is the plain
        // form or form 0.
        auto text = entry.translations.begin();  // msgstr, or msgstr[0] of a plural
        if (text->second.empty())
            return true;
        std::string key = entry.context ? *entry.context + kContextSeparator + *entry.id : *entry.id;
        // emplace never overwrites, so a later duplicate is ignored.
        entries_.emplace(std::move(key), text->second);  // the first of duplicates stays
        return true;
    }

    std::map<std::string, std::string>& entries_;
    PoEntry entry_;
};

struct LanguageState {
    std::mutex mutex;
    std::string language = "en";
    // Null means keys pass through untranslated.
    const TMessageCatalog* catalog = nullptr;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

const TMessageCatalog& SpanishCatalog()
{
    // Built once on first use. If the embedded PO fails to parse, the catalogue stays empty and
    // every key translates to itself.
    static const TMessageCatalog catalog = [] {
        TMessageCatalog c;
        c.LoadPo(std::string(reinterpret_cast<const char*>(kEmbeddedEsPo), kEmbeddedEsPoSize));
        return c;
    }();
    return catalog;
}

// "es", "ES", "es_AR", "es-AR.UTF-8" all name Spanish.
std::string LanguageCode(const std::string& language)
{
    // Example: "es-AR.UTF-8" gives "es", and an empty string gives an empty code.
    std::string code = language.substr(0, language.find_first_of("_-.@"));
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

} // namespace

bool TMessageCatalog::LoadPo(const std::string& poText)
{
    std::map<std::string, std::string> parsed;
    PoParser parser(parsed);
    // All or nothing: a parse failure empties the catalogue instead of keeping part of it.
    if (!parser.Parse(poText)) {
        entries_.clear();
        return false;
    }
    entries_ = std::move(parsed);
    return true;
}

std::string TMessageCatalog::Translate(const std::string& key) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? key : found->second;
}

void SelectLanguage(const std::string& language)
{
    // The catalogue is built, when needed, before the lock is taken, so parsing never holds the
    // state mutex.
    const TMessageCatalog* catalog = LanguageCode(language) == "es" ? &SpanishCatalog() : nullptr;
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    // The language is stored as given, not reduced to its code.
    state.language = language;
    state.catalog = catalog;
}

std::string CurrentLanguage()
{
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    return state.language;
}

std::string Tr(const std::string& key)
{
    LanguageState& state = State();
    const TMessageCatalog* catalog;
    {
        std::lock_guard lock(state.mutex);
        catalog = state.catalog;
    }
    // A loaded catalogue never changes, so it is read without the lock.
    return catalog ? catalog->Translate(key) : key;
}

std::string TrFor(const std::string& language, const std::string& key)
{
    // Uses neither the selected language nor the state lock.
    return LanguageCode(language) == "es" ? SpanishCatalog().Translate(key) : key;
}

} // namespace kelt
