#pragma once
// Whole files as text, for tests that check what was written.

#include <fstream>
#include <sstream>
#include <string>

namespace kelt {

// Empty when the file cannot be read.
inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace kelt
