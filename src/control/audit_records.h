#pragma once
// The detailed audit's answer text: fixed-width records one after the other,
// the first character telling the kind. Every field is cut at its fixed
// place and kept as the printer wrote it.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelt {

struct TAuditField {
    const char* name;
    int position;  // 1-based, within the record
    int width;
};

struct TAuditRecordKind {
    const char* firsts;   // the characters that open a record of this kind
    const char* section;  // where its values go in an INI-style file
    bool numbered;        // the section name carries the Z number ("CierreZ_0012")
    int length;
    std::span<const TAuditField> fields;
};

// Null for a character that opens no record.
const TAuditRecordKind* FindAuditRecordKind(char first);

struct TAuditRecord {
    std::string section;
    std::string suffix;   // the Z number of a daily closing, empty otherwise
    std::vector<std::pair<std::string, std::string>> values;  // field name, text
};

// Every record of the text, in order. A character that opens no record is
// skipped on its own; a record cut short gives short or empty texts and ends
// the text.
std::vector<TAuditRecord> ParseAuditRecords(std::string_view text);

} // namespace kelt
