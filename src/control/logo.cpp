#include "logo.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/utf8_path.h"

namespace kelt {

void TLogo::LoadFromFile(const std::string& fileName)
{
    filePath_ = fileName;
    fileName_ = PathUtf8(Utf8Path(fileName).filename());
    TBmpImage::LoadFromFile(fileName);
}

std::string TLogo::GetLogoData() const
{
    const size_t width = static_cast<size_t>(Width());
    const int bytesPerColumn = std::min(Height(), MaxRows) / 8;
    if (width == 0 || bytesPerColumn == 0)
        return {};

    // One pass over the rows that are sent, setting each dark dot's bit in
    // its column's byte; a trailing group of fewer than eight rows is dropped.
    std::vector<uint8_t> raster(width * static_cast<size_t>(bytesPerColumn));
    for (int y = 0; y < bytesPerColumn * 8; ++y) {
        const uint8_t* row = ScanLine(y);
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (y % 8));
        uint8_t* column = raster.data() + y / 8;
        for (size_t x = 0; x < width; ++x, row += 3, column += bytesPerColumn)
            if (IsDark(TRgb{row[0], row[1], row[2]}))
                *column |= bit;
    }

    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text(raster.size() * 2, '\0');
    char* out = text.data();
    for (uint8_t byte : raster) {
        *out++ = Hex[byte >> 4];
        *out++ = Hex[byte & 0x0F];
    }
    return text;
}

} // namespace kelt
