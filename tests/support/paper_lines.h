#pragma once
// Reading the emulator's paper: 42-column lines as the roll lays them out.

#include <gtest/gtest.h>

#include <string>

namespace kelt {

constexpr size_t kRollColumns = 42;

// A line with a left and a right part, as the roll lays them out.
inline std::string LR(const std::string& left, const std::string& right)
{
    return left + std::string(kRollColumns - left.size() - right.size(), ' ') + right;
}

inline std::string Center(const std::string& text)
{
    return std::string((kRollColumns - text.size()) / 2, ' ') + text;
}

// Whether the rendering holds exactly this line.
inline bool HasLine(const std::string& rendering, const std::string& line)
{
    return ("\n" + rendering).find("\n" + line + "\n") != std::string::npos;
}

// Every line fits the roll; characters are counted, not UTF-8 bytes.
inline ::testing::AssertionResult Fits42Columns(const std::string& rendering)
{
    size_t start = 0;
    while (start < rendering.size()) {
        const size_t end = rendering.find('\n', start);
        const std::string line = rendering.substr(start, end - start);
        size_t chars = 0;
        for (unsigned char c : line)
            chars += (c & 0xC0) != 0x80;
        if (chars > kRollColumns)
            return ::testing::AssertionFailure() << "line wider than 42: " << line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return ::testing::AssertionSuccess();
}

} // namespace kelt
