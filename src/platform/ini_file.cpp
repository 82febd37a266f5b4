/*
 * Holds an INI file as a list of sections, each a list of lines plus a lower-case key index, so
 * lookups ignore case while the text keeps its order and every line it could not use. Load resets
 * the state and hands the text to Parse, which sends each line to the section that SectionFor
 * finds or creates. WriteString replaces a value in place or adds a line through AddLine, which
 * shifts the index to match. Section zero holds the lines before any header; Text rebuilds the
 * whole file from the sections and UpdateFile writes it. Both indexes store vector positions, so
 * lines are only appended or inserted through AddLine.
 */
#include "ini_file.h"

#include <filesystem>

#include "utf8_path.h"
#include "whole_file.h"

namespace kelt {

namespace {

std::string Trim(const std::string& text)
{
    // Only spaces and tabs count as blank: "  a b \t" gives "a b", and an all-blank line gives an
    // empty string.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Each CR and LF becomes one space, so "a\r\nb" becomes "a  b" and the length stays the same.
std::string OneLine(const std::string& value)
{
    std::string line = value;
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path))
{
    sections_.push_back(Section{});  // the lines before the first section
}

// ASCII only: bytes outside A-Z, UTF-8 bytes included, pass through unchanged, so non-ASCII names
// compare with case.
std::string TIniFile::Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool TIniFile::Load()
{
    // Starting over with only the unnamed leading section means a missing or unreadable file
    // leaves nothing of the previous contents in memory.
    sections_.assign(1, Section{});
    sectionIndex_.clear();

    std::error_code ec;
    const auto type = std::filesystem::status(Utf8Path(path_), ec).type();
    // status also sets ec for a missing path, so not_found must be tested before ec.
    if (type == std::filesystem::file_type::not_found)
        return true;
    if (ec || type != std::filesystem::file_type::regular)
        return false;
    std::string text;
    if (ReadWholeFile(path_, text) != TFileReadResult::Ok)
        return false;
    Parse(text);
    return true;
}

void TIniFile::Parse(const std::string& text)
{
    Section* current = &sections_.front();
    for (const std::string& line : TextLines(text)) {
        const std::string trimmed = Trim(line);
        // Text after the first ']' is dropped, so "[Port] ; note" names "Port". A header repeated
        // in any case reuses the existing section, so its later lines join the earlier ones in the
        // rebuilt text.
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != std::string::npos) {
            current = &SectionFor(Trim(trimmed.substr(1, trimmed.find(']') - 1)));
            continue;
        }
        // The value is everything after the first '=', untrimmed: "Speed = 9600" stores " 9600".
        const size_t equals = line.find('=');
        const bool comment = !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
        std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        // Comments, blank lines, lines without '=' and lines such as "=x" are kept as keyless
        // lines that Text writes back exactly as they were.
        if (comment || key.empty()) {
            current->lines.push_back(Line{{}, line});
            continue;
        }
        const std::string lower = Lower(key);
        if (current->index.count(lower) != 0) {
            // The first of two equal keys is the one readers see; keep the
            // second as it was.
            current->lines.push_back(Line{{}, line});
            continue;
        }
        // The size before the push is the new line's position.
        current->index.emplace(lower, current->lines.size());
        current->lines.push_back(Line{std::move(key), line.substr(equals + 1)});
    }
}

// A new section keeps the spelling it is first given and is appended, so its index entry is its
// position in sections_.
TIniFile::Section& TIniFile::SectionFor(const std::string& name)
{
    const std::string lower = Lower(name);
    auto found = sectionIndex_.find(lower);
    if (found != sectionIndex_.end())
        return sections_[found->second];
    sectionIndex_.emplace(lower, sections_.size());
    sections_.push_back(Section{name, {}, {}});
    return sections_.back();
}

// Never creates a section. The leading unnamed section is not in sectionIndex_, so no name finds
// it.
const TIniFile::Section* TIniFile::FindSection(const std::string& name) const
{
    auto found = sectionIndex_.find(Lower(name));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

// Example: with lines [k1, k2, blank, ";end"], at becomes 2 and the new key goes between k2 and
// the blank line. In a section with no keys, at stays 0 and the key goes before everything.
void TIniFile::AddLine(Section& section, std::string key, std::string value)
{
    // After the section's last key, so blank lines and comments that close
    // the section stay where they were.
    size_t at = 0;
    for (size_t i = section.lines.size(); i > 0; --i)
        if (!section.lines[i - 1].key.empty()) {
            at = i;
            break;
        }
    // Positions at or after the insertion point move down one so every index entry still names its
    // own line.
    for (auto& [lower, position] : section.index)
        if (position >= at)
            ++position;
    section.index.emplace(Lower(key), at);
    section.lines.insert(section.lines.begin() + static_cast<std::ptrdiff_t>(at),
                         Line{std::move(key), std::move(value)});
}

// Creates the section when it is missing. An existing key keeps its spelling and place; only its
// value changes.
void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value)
{
    Section& target = SectionFor(section);
    auto found = target.index.find(Lower(key));
    if (found != target.index.end())
        target.lines[found->second].value = OneLine(value);
    else
        AddLine(target, key, OneLine(value));
}

// Returns the value as stored, leading spaces after '=' included; nullopt tells a missing key from
// an empty value.
std::optional<std::string> TIniFile::ReadString(const std::string& section,
                                                const std::string& key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return std::nullopt;
    auto line = found->index.find(Lower(key));
    if (line == found->index.end())
        return std::nullopt;
    return found->lines[line->second].value;
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return FindSection(section) != nullptr;
}

std::vector<std::string> TIniFile::Sections() const
{
    std::vector<std::string> names;
    // Starts at 1 to skip the leading unnamed section; names come in file order, as first spelled.
    for (size_t i = 1; i < sections_.size(); ++i)
        names.push_back(sections_[i].name);
    return names;
}

// Lists keys in file order with their own spelling; a repeated key was kept as a keyless line, so
// it is not listed again.
std::vector<std::string> TIniFile::Keys(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (!line.key.empty())
                keys.push_back(line.key);
    return keys;
}

std::string TIniFile::Text() const
{
    std::string text;
    bool needsGap = false;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Section& section = sections_[i];
        // The leading section is written without a header.
        if (i > 0) {
            if (needsGap)
                text += '\n';
            text += '[' + section.name + "]\n";
        }
        for (const Line& line : section.lines)
            text += line.key.empty() ? line.value + '\n' : line.key + '=' + line.value + '\n';
        // A blank line between sections, unless the file already has one.
        const bool endsBlank = !section.lines.empty() && section.lines.back().key.empty() &&
                               IsBlank(section.lines.back().value);
        // Example: when [A] ends with "x=1", a blank line is written before [B]; when A already
        // ends blank, none is added. On reload that written blank line belongs to A, so a second
        // write adds no further gap.
        needsGap = i > 0 && !endsBlank;
    }
    return text;
}

bool TIniFile::UpdateFile() const
{
    // Renaming over a device or a folder would replace it: only a regular
    // file, or none yet, is written.
    std::error_code ec;
    const auto type = std::filesystem::status(Utf8Path(path_), ec).type();
    if (type != std::filesystem::file_type::not_found &&
        (ec || type != std::filesystem::file_type::regular))
        return false;
    // 0644 is the permission mode passed for the written file.
    return WriteFileAtomically(path_, Text(), 0644);
}

} // namespace kelt
