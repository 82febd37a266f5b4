#pragma once
// The user logo: a bitmap file turned into the raster text the printer
// stores, eight dots per byte down each column.

#include "platform/bmp_image.h"

#include <string>

namespace kelt {

class TLogo : public TBmpImage {
public:
    // Rows from here on never reach the printer.
    static constexpr int MaxRows = 2304;

    TLogo() = default;

    // Remembers the name, then loads the picture; raises EBmpError when the
    // file is missing or is not a bitmap.
    void LoadFromFile(const std::string& fileName) override;

    // Column by column from the left, each column as floor(min(H, MaxRows) / 8)
    // bytes from the top down, the upper dot in the most significant bit, a
    // dark dot as 1; every byte as two upper-case hexadecimal digits.
    std::string GetLogoData() const;

    const std::string& FilePath() const noexcept { return filePath_; }
    const std::string& FileName() const noexcept { return fileName_; }

private:
    std::string filePath_;
    std::string fileName_;
};

} // namespace kelt
