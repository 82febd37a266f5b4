#pragma once
// What the printer puts on its 42-column roll, as text a person can read.
//
// Texts arrive in the printer's code page with attribute sequences inside;
// the roll shows the characters only, and the paper file holds them as UTF-8.

#include <string>
#include <vector>

namespace kelt {

constexpr size_t kPaperColumns = 42;

// The printable characters of a printer line: attribute sequences (ESC, the
// attribute byte, and five barcode parameters when its top bit is set) removed.
std::string StripAttributes(const std::string& printerText);

// One printer byte string (code page 850) as UTF-8.
std::string PrinterToUtf8(const std::string& printerText);

// A document being laid out, line by line, in printer bytes.
class TPaperDocument {
public:
    // Long texts wrap at the column limit; an empty text prints nothing.
    void Line(const std::string& printerText);
    // A line that prints even when empty.
    void Blank();
    void Centered(const std::string& printerText);
    // Left and right parts on one line, the right one flush right; on two
    // lines when they do not fit together.
    void LeftRight(const std::string& left, const std::string& right);
    void Rule(char c = '-');
    // A line already laid out (from Lines()), kept as it is, empty or not.
    void Raw(const std::string& laidOut) { lines_.push_back(laidOut); }
    void Append(const TPaperDocument& other);

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }
    // The lines as UTF-8, each ended by a line feed.
    std::string Render() const;

private:
    std::vector<std::string> lines_;
};

} // namespace kelt
