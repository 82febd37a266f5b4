#pragma once
// The per-user settings store that stands in for the registry: an INI-style
// file whose sections are key paths.

#include <map>
#include <optional>
#include <string>

namespace kelt {

enum class TStoreRead { Ok, Missing, NotInteger };

class TUserStore {
public:
    // Default location: $XDG_CONFIG_HOME/kelt/registry.ini (~/.config/kelt/...).
    static std::string DefaultPath();

    explicit TUserStore(std::string path = DefaultPath());

    // Re-reads the file; a missing file is an empty store. False when the file
    // exists but cannot be read.
    bool Load();
    // Temporary file, then rename. False (and the old file untouched) on failure.
    bool Save() const;

    // Key paths are compared without a leading '\' and without regard to case.
    // A path with ']' or a line break is refused.
    static bool ValidKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    bool CreateKey(const std::string& key);

    TStoreRead ReadInteger(const std::string& key, const std::string& name, int& value) const;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) const;
    // Writing creates the key when it is missing; nothing reaches the file
    // before Save. A name with '=' or a line break, or a value with a line
    // break, is refused.
    bool WriteInteger(const std::string& key, const std::string& name, int value);
    bool WriteString(const std::string& key, const std::string& name, const std::string& value);
    // Removes one value; the key stays. True when it was there.
    bool DeleteValue(const std::string& key, const std::string& name);

    const std::string& Path() const { return path_; }

private:
    struct Value {
        std::string displayName;
        std::string text;
    };
    struct Section {
        std::string displayName;
        std::map<std::string, Value> values;  // by lower-case name
    };
    static std::string Normalize(const std::string& key);
    const Value* Find(const std::string& key, const std::string& name) const;
    Section* SectionFor(const std::string& key);

    std::string path_;
    std::map<std::string, Section> sections_;  // by normalized key
};

} // namespace kelt
