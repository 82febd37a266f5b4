#pragma once
// Paths the component is given are UTF-8 on every platform; Windows would read
// a narrow path in the ANSI code page instead.

#include <cstdio>
#include <filesystem>
#include <string>

namespace kelt {

std::filesystem::path Utf8Path(const std::string& path);
std::string PathUtf8(const std::filesystem::path& path);

// fopen of a UTF-8 path; mode as fopen's (always with "b": the component's
// files are bytes, never text with translated line ends).
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

} // namespace kelt
