/*
 * On POSIX the UTF-8 path goes to fopen unchanged.
 */
#include "platform/utf8_path.h"

namespace kelt {

std::FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

} // namespace kelt
