#pragma once
// An INI-style file held in memory: the sections and keys it already had are
// kept in their order, new ones are added, and the whole file is brought up to
// date on disk through a temporary file that is renamed over it, so a crash
// leaves either the old file or the new one, never half of one.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelt {

class TIniFile {
public:
    explicit TIniFile(std::string path);

    // Reads the file; a missing file is an empty one. False when the file
    // exists but cannot be read (or is not a regular file).
    bool Load();

    // Section and key names are compared without regard to case, as the
    // format has always done. Line breaks in a value become spaces: they
    // would otherwise start a line of their own in the file.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
    bool SectionExists(const std::string& section) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

    // Writes the whole file. False, with the file on disk as it was, when the
    // folder is missing or not writable, the disk refuses the data, or the
    // path names something other than a regular file.
    bool UpdateFile() const;

    // The file's text as UpdateFile writes it.
    std::string Text() const;

    const std::string& Path() const { return path_; }

private:
    struct Line {
        std::string key;    // empty for a line kept as it was (comment, blank, unknown)
        std::string value;  // the value, or the whole kept line
    };
    struct Section {
        std::string name;   // as first written; empty for the lines before any section
        std::vector<Line> lines;
        std::unordered_map<std::string, size_t> index;  // lower-case key -> line
    };

    static std::string Lower(const std::string& text);
    Section& SectionFor(const std::string& name);
    const Section* FindSection(const std::string& name) const;
    void AddLine(Section& section, std::string key, std::string value);
    void Parse(const std::string& text);

    std::string path_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_;  // lower-case name -> section
};

} // namespace kelt
