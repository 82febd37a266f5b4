/*
 * Opens a UTF-8 path with _wfopen, widening both path and mode.
 */
#include "platform/utf8_path.h"

#include "platform/win32/wide_text.h"

namespace kelt {

std::FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return ::_wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

} // namespace kelt
