#pragma once
// Translates the component's English keys through a gettext catalogue that
// is compiled into the program.

#include <map>
#include <string>

namespace kelt {

class TMessageCatalog {
public:
    // Parses PO text; false when it is malformed (the catalogue then stays empty).
    bool LoadPo(const std::string& poText);
    std::string Translate(const std::string& key) const;
    size_t Size() const { return entries_.size(); }

private:
    std::map<std::string, std::string> entries_;
};

// Process-wide language selection. "es" selects the embedded Spanish catalogue;
// a language without a catalogue leaves the English keys.
void SelectLanguage(const std::string& language);
std::string CurrentLanguage();
std::string Tr(const std::string& key);
// The key in the given language, whichever language is selected.
std::string TrFor(const std::string& language, const std::string& key);

} // namespace kelt
