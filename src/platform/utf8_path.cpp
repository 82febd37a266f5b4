/*
 * Converts between UTF-8 strings and filesystem paths through char8_t text, so no narrow code page
 * takes part.
 */
#include "platform/utf8_path.h"

namespace kelt {

std::filesystem::path Utf8Path(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathUtf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kelt
