/*
 * Builds the whole file in memory: a 14-byte file header, a 40-byte info header, a two-entry
 * palette when bits is 1, then LogoHeight padded rows. Pixels fall in 12-dot bands along the
 * diagonals.
 */
#pragma once
// The tallest logo the printer takes (576 x 2304 dots) as a .bmp file of
// diagonal stripes, written the way any program writes one.

#include <cstdint>
#include <vector>

namespace kelt::bench {

constexpr int LogoWidth = 576;
constexpr int LogoHeight = 2304;

// Writes the low `bytes` bytes of value, least significant first, as the format's fields are
// little-endian.
inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up bitmap of 1 or 24 bits per pixel.
inline std::vector<uint8_t> StripedBitmap(int bits)
{
    // Rows are padded to four bytes: 1 bit gives (576 + 31) / 32 * 4 = 72 bytes, and 24 bits gives
    // (13824 + 31) / 32 * 4 = 1728.
    const uint32_t stride = (LogoWidth * bits + 31) / 32 * 4;
    const uint32_t paletteSize = bits == 1 ? 8 : 0;
    const uint32_t offset = 14 + 40 + paletteSize;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put(out, offset + stride * LogoHeight, 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, LogoWidth, 4);
    Put(out, LogoHeight, 4);
    Put(out, 1, 2);
    Put(out, bits, 2);
    Put(out, 0, 4);
    Put(out, stride * LogoHeight, 4);
    // 2835 pixels per metre is about 72 dots per inch.
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    if (bits == 1) {
        // Index 0 is black and index 1 is white, so a set bit below marks a light pixel.
        Put(out, 0x000000, 4);
        Put(out, 0xFFFFFF, 4);
    }
    for (int row = 0; row < LogoHeight; ++row) {
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < LogoWidth; ++x) {
            // For example, x = 0 and row = 0 is dark, while x = 6 and row = 6 gives 12 / 12 = 1,
            // which is light.
            const bool dark = ((x + row) / 12) % 2 == 0;
            if (bits == 1) {
                if (!dark)
                    line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                const uint8_t v = dark ? 0x20 : 0xE0;
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = v;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

} // namespace kelt::bench
