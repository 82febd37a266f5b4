#pragma once
// The per-user settings store: on Windows the registry under
// HKEY_CURRENT_USER; elsewhere, and for any file named, an INI-style file
// whose sections are key paths.

#include <map>
#include <optional>
#include <set>
#include <string>

namespace kelt {

enum class TStoreRead { Ok, Missing, NotInteger };

class TUserStore {
public:
    // Default location: on Windows the registry (kRegistryLocation); elsewhere
    // $XDG_CONFIG_HOME/kelt/registry.ini (~/.config/kelt/...).
    static std::string DefaultPath();
    // "HKEY_CURRENT_USER", or a key below it ("HKEY_CURRENT_USER\\Software\\X")
    // under which the store's keys then lie. Windows only.
    static constexpr const char* kRegistryLocation = "HKEY_CURRENT_USER";
    // A store of no place at all: every load finds it empty and a save keeps
    // nothing. For a program that names its link itself and must leave the
    // user's settings as they are.
    static constexpr const char* kNowhere = ":memory:";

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
    // The values of the keys given, as another store holds them (not saved yet).
    void CopyKeys(const TUserStore& other, std::initializer_list<const char*> keys);
    // Removes one value; the key stays. True when it was there.
    bool DeleteValue(const std::string& key, const std::string& name);

    const std::string& Path() const { return path_; }

private:
    struct Value {
        std::string displayName;
        std::string text;
        bool integer = false;  // a DWORD in the registry
    };
    struct Section {
        std::string displayName;
        std::map<std::string, Value> values;  // by lower-case name
    };
    static std::string Normalize(const std::string& key);
    const Value* Find(const std::string& key, const std::string& name) const;
    Section* SectionFor(const std::string& key);
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value, bool integer);
    // The registry is read one key at a time, when it is first asked about.
    void Fetch(const std::string& key) const;
    bool SaveRegistry() const;

    std::string path_;
    bool registry_ = false;
    bool nowhere_ = false;
    mutable std::map<std::string, Section> sections_;  // by normalized key
    mutable std::set<std::string> fetched_;
    std::set<std::string> changed_;
    std::map<std::string, std::set<std::string>> removed_;  // display names by normalized key
};

} // namespace kelt
