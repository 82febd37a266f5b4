/*
 * Keeps the user's settings as sections of named values, stored in an INI file or, when the path
 * is a registry location, in HKEY_CURRENT_USER. Sections and values are matched without regard to
 * ASCII case through lowercased keys, and the spelling first seen is the one written back. For a
 * file, Load parses the whole file and Save rewrites it atomically. For the registry, a key is
 * fetched on first use, and Save writes only the changed keys together with the value names
 * deleted from them. A store whose path is kNowhere loads empty and saves nothing.
 */
#include "user_store.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "registry_access.h"
#include "utf8_path.h"
#include "whole_file.h"

namespace kelt {

namespace {

// Only ASCII letters are folded; other bytes, such as those of UTF-8 letters, pass through, so "Ñ"
// and "ñ" stay distinct.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Leading backslashes are ignored, so \Tls\Com3 and Tls\Com3 name the same section; a key of
// backslashes only becomes empty.
std::string WithoutLeadingBackslashes(const std::string& key)
{
    size_t start = key.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : key.substr(start);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// A name must read back as itself: no '=', no line break, nothing that would
// make its line look like a section or a comment, no blanks around it.
bool ValidName(const std::string& name)
{
    if (name.find('=') != std::string::npos || HasLineBreak(name))
        return false;
    if (!name.empty() && (name.front() == '[' || name.front() == ';' || name.front() == '#'))
        return false;
    // Load trims blanks around a name, so a name with blanks around it would read back as a
    // different name.
    return Trimmed(name) == name;
}

} // namespace

// The path fixes the backend once: registry_ and nowhere_ decide how every later Load, Save and
// Fetch behaves.
TUserStore::TUserStore(std::string path)
    : path_(std::move(path)), registry_(IsRegistryLocation(path_)), nowhere_(path_ == kNowhere)
{
}

std::string TUserStore::Normalize(const std::string& key)
{
    return LowerAscii(WithoutLeadingBackslashes(key));
}

bool TUserStore::ValidKey(const std::string& key)
{
    if (Normalize(key).empty())
        return false;
    // A ']' would end the header early, and a line break or NUL would split or cut it. Giving the
    // length 4 keeps the NUL in the set.
    return key.find_first_of(std::string("]\r\n\0", 4)) == std::string::npos;
}

bool TUserStore::Load()
{
    // The registry is read lazily, so Load only forgets what was fetched, changed and removed;
    // later reads see the registry as it is now.
    if (registry_) {
        sections_.clear();
        fetched_.clear();
        changed_.clear();
        removed_.clear();
        return true;
    }
    if (nowhere_) {
        sections_.clear();
        return true;
    }
    std::string text;
    switch (ReadWholeFile(path_, text)) {
    case TFileReadResult::Ok: break;
    // A missing file is an empty store, not an error. After a failed read, the sections already
    // held are kept.
    case TFileReadResult::Missing: sections_.clear(); return true;
    case TFileReadResult::Failed: return false;
    }

    std::map<std::string, Section> loaded;
    Section* current = nullptr;
    for (std::string& line : TextLines(text)) {
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        // Only leading blanks are cut from the line. The text after '=' keeps its blanks: "Port =
        // 3" gives the name "Port" and the text " 3".
        line.erase(0, start);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;

        if (line.front() == '[') {
            std::string header = Trimmed(line);
            current = nullptr;
            // A broken header: its values are skipped rather than given to
            // the section above it.
            if (header.size() < 2 || header.back() != ']')
                continue;
            std::string key = header.substr(1, header.size() - 2);
            if (!ValidKey(key))
                continue;
            // Repeated sections merge and keep their first spelling. A repeated value replaces the
            // earlier one, spelling included.
            Section& section = loaded[Normalize(key)];
            if (section.displayName.empty())
                section.displayName = WithoutLeadingBackslashes(key);
            current = &section;
            continue;
        }

        size_t equals = line.find('=');
        // Lines with no '=' or before any valid header are skipped. The first '=' splits the line,
        // so a value may contain '='.
        if (!current || equals == std::string::npos)
            continue;
        std::string name = Trimmed(line.substr(0, equals));
        if (!ValidName(name))
            continue;
        current->values[LowerAscii(name)] = Value{name, line.substr(equals + 1)};
    }
    sections_ = std::move(loaded);
    return true;
}

bool TUserStore::Save() const
{
    if (registry_)
        return SaveRegistry();
    if (nowhere_)
        return true;
    namespace fs = std::filesystem;
    const fs::path target = Utf8Path(path_);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    // The folder is made first because the temporary file goes beside the target; is_directory
    // then catches a file standing where the folder should be.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return false;

    std::string text;
    // Sections and their values are written in the order of their lowercased keys, with a blank
    // line between sections; the integer flag is not written to the file.
    for (const auto& [normalized, section] : sections_) {
        if (!text.empty())
            text += '\n';
        text += '[' + section.displayName + "]\n";
        for (const auto& [lower, value] : section.values)
            text += value.displayName + '=' + value.text + '\n';
    }
    // The store holds the user's own settings: a new file is theirs alone.
    return WriteFileAtomically(path_, text, 0600);
}

bool TUserStore::KeyExists(const std::string& key) const
{
    if (!ValidKey(key))
        return false;
    // Fetch comes first so that a registry key not yet read is looked up before the check.
    Fetch(key);
    return sections_.count(Normalize(key)) != 0;
}

bool TUserStore::CreateKey(const std::string& key)
{
    return SectionFor(key) != nullptr;
}

TUserStore::Section* TUserStore::SectionFor(const std::string& key)
{
    if (!ValidKey(key))
        return nullptr;
    Fetch(key);
    // The key is marked changed even if nothing is written afterwards, so a registry Save still
    // writes it and creates it when it is missing.
    changed_.insert(Normalize(key));
    Section& section = sections_[Normalize(key)];
    if (section.displayName.empty())
        section.displayName = WithoutLeadingBackslashes(key);
    return &section;
}

const TUserStore::Value* TUserStore::Find(const std::string& key, const std::string& name) const
{
    if (!ValidKey(key))
        return nullptr;
    Fetch(key);
    auto section = sections_.find(Normalize(key));
    if (section == sections_.end())
        return nullptr;
    auto value = section->second.values.find(LowerAscii(name));
    return value == section->second.values.end() ? nullptr : &value->second;
}

TStoreRead TUserStore::ReadInteger(const std::string& key, const std::string& name, int& value) const
{
    const Value* found = Find(key, name);
    if (!found)
        return TStoreRead::Missing;
    // Blanks around the number are allowed. "12abc", "+5", an empty text or a number outside int
    // give NotInteger and leave value unchanged.
    std::string text = Trimmed(found->text);
    int parsed = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, parsed);
    if (text.empty() || error != std::errc() || end != last)
        return TStoreRead::NotInteger;
    value = parsed;
    return TStoreRead::Ok;
}

std::optional<std::string> TUserStore::ReadString(const std::string& key, const std::string& name) const
{
    const Value* found = Find(key, name);
    if (!found)
        return std::nullopt;
    return found->text;
}

bool TUserStore::WriteInteger(const std::string& key, const std::string& name, int value)
{
    return WriteValue(key, name, std::to_string(value), true);
}

bool TUserStore::WriteString(const std::string& key, const std::string& name, const std::string& value)
{
    return WriteValue(key, name, value, false);
}

bool TUserStore::WriteValue(const std::string& key, const std::string& name, const std::string& value, bool integer)
{
    // A line break in the value would split its line in the file, so the value is refused before
    // any section is created.
    if (!ValidName(name) || HasLineBreak(value))
        return false;
    Section* section = SectionFor(key);
    if (!section)
        return false;
    Value& stored = section->values[LowerAscii(name)];
    // An existing value keeps its first spelling: writing "PORT" over "Port" changes only the text
    // and the flag.
    if (stored.displayName.empty())
        stored.displayName = name;
    stored.text = value;
    stored.integer = integer;
    // A value deleted and then written again in the same session is no longer listed for deletion.
    removed_[Normalize(key)].erase(stored.displayName);
    return true;
}

bool TUserStore::DeleteValue(const std::string& key, const std::string& name)
{
    if (!ValidKey(key))
        return false;
    Fetch(key);
    auto section = sections_.find(Normalize(key));
    if (section == sections_.end())
        return false;
    auto value = section->second.values.find(LowerAscii(name));
    if (value == section->second.values.end())
        return false;
    changed_.insert(section->first);
    // The spelling is kept so that a registry Save can delete the value by its name.
    removed_[section->first].insert(value->second.displayName);
    section->second.values.erase(value);
    return true;
}

void TUserStore::CopyKeys(const TUserStore& other, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // KeyExists also fetches the other store's registry key, so sections_.at finds it after
        // this check.
        if (!other.KeyExists(key))
            continue;
        const Section& from = other.sections_.at(Normalize(key));
        for (const auto& [lower, value] : from.values)
            WriteValue(key, value.displayName, value.text, value.integer);
    }
}

void TUserStore::Fetch(const std::string& key) const
{
    const std::string normalized = Normalize(key);
    // A key is read from the registry at most once per Load; fetched_ records it even when the key
    // does not exist.
    if (!registry_ || !fetched_.insert(normalized).second)
        return;
    std::vector<TRegistryValue> values;
    if (!ReadRegistryKey(path_, WithoutLeadingBackslashes(key), values))
        return;
    Section& section = sections_[normalized];
    if (section.displayName.empty())
        section.displayName = WithoutLeadingBackslashes(key);
    for (TRegistryValue& value : values)
        section.values.emplace(LowerAscii(value.name), Value{value.name, std::move(value.text), value.integer});
}

bool TUserStore::SaveRegistry() const
{
    bool ok = true;
    // Only the keys touched by SectionFor or DeleteValue are written, each with the section's
    // values and the names removed from it.
    for (const std::string& normalized : changed_) {
        auto section = sections_.find(normalized);
        if (section == sections_.end())
            continue;
        std::vector<TRegistryValue> values;
        for (const auto& [lower, value] : section->second.values)
            values.push_back({value.displayName, value.text, value.integer});
        std::vector<std::string> removed;
        if (auto gone = removed_.find(normalized); gone != removed_.end())
            removed.assign(gone->second.begin(), gone->second.end());
        // Every changed key is tried even after one fails.
        ok = WriteRegistryKey(path_, section->second.displayName, values, removed) && ok;
    }
    return ok;
}

} // namespace kelt
