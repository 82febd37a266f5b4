#pragma once
// What the command line prints: lines of text for people, or one JSON object
// per line for scripts; a progress line on a terminal only; errors on stderr.

#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace kelt {

class TCliOutput {
public:
    TCliOutput(std::ostream& out, std::ostream& err, bool json, bool terminal);

    bool Json() const { return json_; }
    void SetJson(bool json) { json_ = json; }
    // A line for people; nothing in JSON mode.
    void Text(const std::string& line);
    // One JSON object on a line of its own; nothing in text mode.
    void Record(const nlohmann::json& object);
    // Rewrites the progress line; nothing unless stderr is a terminal.
    void Progress(const std::string& text);
    void EndProgress();
    // "kelt-cli: " and the text, on stderr.
    void Error(const std::string& text);

private:
    std::ostream& out_;
    std::ostream& err_;
    bool json_;
    bool terminal_;
    bool progressShown_ = false;
};

} // namespace kelt
