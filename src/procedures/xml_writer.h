#pragma once
// A small writer for the workbench's own XML files: the declaration without
// an encoding (so UTF-8), elements written whole with no whitespace between
// them, texts escaped.

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

// A UTF-8 text as XML character data: "&", "<" and ">" escaped; control
// characters, and anything that is not well-formed UTF-8, left out, so the
// document always parses.
std::string XmlText(std::string_view utf8);

class TXmlWriter {
public:
    TXmlWriter();

    void Open(std::string_view name);
    void Close();
    // <name>text</name>, text in UTF-8.
    void Element(std::string_view name, std::string_view utf8);

    // The document; every element opened must have been closed.
    const std::string& Document() const { return out_; }

private:
    std::string out_;
    std::vector<std::string> open_;
};

} // namespace kelt
