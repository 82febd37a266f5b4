#include "platform/whole_file.h"

namespace kelt {

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Nothing written here ends a line in a CR, so every CR before the
        // line break is part of the break: a value read back stays as it was
        // saved, however many saves and reloads it goes through.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace kelt
