#pragma once
// A device-independent bitmap read from a ".bmp" file. Whatever the file's
// pixel format, the picture is kept as 24-bit RGB rows from the top down, so
// callers read rows directly and never care about palettes or bit fields.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelt {

// Raised for anything that cannot be read as a bitmap; the text says why.
class EBmpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const TRgb&) const = default;
};

class TBmpImage {
public:
    // Far beyond any logo or scan, yet small enough to decode in memory.
    static constexpr int64_t MaxPixels = 64LL * 1024 * 1024;
    // The largest valid file: a one-dot-wide picture of MaxPixels rows padded
    // to four bytes each, plus room for headers, palette and a colour profile.
    static constexpr uint64_t MaxFileSize = 4ULL * MaxPixels + 16ULL * 1024 * 1024;

    TBmpImage() = default;
    virtual ~TBmpImage() = default;
    TBmpImage(const TBmpImage&) = default;
    TBmpImage& operator=(const TBmpImage&) = default;
    TBmpImage(TBmpImage&&) noexcept = default;
    TBmpImage& operator=(TBmpImage&&) noexcept = default;

    // Both loads replace the picture only when the whole file decodes; on
    // failure they raise EBmpError and keep the picture held before.
    virtual void LoadFromFile(const std::string& fileName);
    void LoadFromMemory(std::span<const uint8_t> data);
    void Clear() noexcept;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    bool Empty() const noexcept { return width_ == 0 || height_ == 0; }
    // Bits per pixel of the file loaded last (1, 4, 8, 16, 24 or 32), 0 when empty.
    int SourceBitsPerPixel() const noexcept { return sourceBits_; }

    // Row y (0 is the top) as Width() triples of red, green, blue.
    const uint8_t* ScanLine(int y) const;
    TRgb Pixel(int x, int y) const;
    bool IsDark(int x, int y) const { return IsDark(Pixel(x, y)); }

    // A dot the printer prints: luminance below half of full white.
    static constexpr bool IsDark(TRgb c) noexcept
    {
        // 299 R + 587 G + 114 B < 1000 * 127.5, in integers.
        return 2 * (299 * c.r + 587 * c.g + 114 * c.b) < 255000;
    }

private:
    int width_ = 0;
    int height_ = 0;
    int sourceBits_ = 0;
    std::vector<uint8_t> rgb_;
};

} // namespace kelt
