/*
 * Decodes an uncompressed bitmap from memory or from a file with a UTF-8 name into top-down rows
 * of 8-bit RGB triples. ReadLayout checks the headers, the colour masks or palette, and the extent
 * of the pixels through TByteReader, which throws EBmpError instead of reading past the buffer.
 * LoadFromMemory then decodes each stored row with DecodeRow into its place, flipping bottom-up
 * files. The image is replaced only after every row has been decoded, so a failure leaves the
 * previous image in place. ScanLine and Pixel give range-checked access to the result.
 */
#include "bmp_image.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/utf8_path.h"

namespace kelt {

namespace {

// The file header holds "BM" at 0 and the pixel data offset at 10, and the info header starts at
// 14.
constexpr size_t FileHeaderSize = 14;

enum TBmpCompression : uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
};

[[noreturn]] void Fail(const std::string& why)
{
    throw EBmpError(why);
}

// Little-endian reads that never leave the buffer.
class TByteReader {
public:
    explicit TByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t Size() const { return data_.size(); }
    bool Has(uint64_t offset, uint64_t count) const
    {
        // The test is written as count <= size - offset, after checking offset, so a huge offset
        // or count cannot overflow a sum. With size 10, offset 8 and count 4 it fails, because 4 >
        // 2.
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    uint16_t U16(uint64_t offset) const
    {
        Need(offset, 2);
        return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    uint32_t U32(uint64_t offset) const
    {
        Need(offset, 4);
        return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
               static_cast<uint32_t>(data_[offset + 2]) << 16 |
               static_cast<uint32_t>(data_[offset + 3]) << 24;
    }
    int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
    const uint8_t* At(uint64_t offset, uint64_t count) const
    {
        Need(offset, count);
        return data_.data() + offset;
    }

private:
    void Need(uint64_t offset, uint64_t count) const
    {
        if (!Has(offset, count))
            Fail("the bitmap is truncated at byte " + std::to_string(offset));
    }

    std::span<const uint8_t> data_;
};

// One colour channel of a 16- or 32-bit pixel, widened to eight bits.
class TChannelMask {
public:
    TChannelMask() = default;
    // shift_ is the position of the lowest set bit and bits_ the number of set bits. The check
    // requires the shifted mask to be bits_ ones: 0x03E0 gives shift 5, bits 5 and 0x1F, which
    // passes, while 0x0500 gives 0x5 against 0x3, which fails. A zero mask skips the check, which
    // also avoids a shift by 32.
    TChannelMask(uint32_t mask, const char* name)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask))
    {
        if (mask && (mask >> shift_) != (uint32_t{0xFFFFFFFF} >> (32 - bits_)))
            Fail(std::string("the bitmap's ") + name + " colour mask is not one run of bits");
    }

    // Channels of eight or more bits keep their top eight bits. Narrower ones are scaled with
    // rounding: a 5-bit 31 gives (31·255+15)/31 = 255, and 16 gives 4095/31 = 132.
    uint8_t Extract(uint32_t pixel) const
    {
        if (bits_ == 0)
            return 0;
        const uint32_t v = (pixel & mask_) >> shift_;
        if (bits_ >= 8)
            return static_cast<uint8_t>(v >> (bits_ - 8));
        const uint32_t max = (1u << bits_) - 1;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }

    uint32_t Mask() const { return mask_; }

private:
    uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
};

// Width and height are 64-bit, so negating the height and multiplying the two cannot overflow.
// stride is the byte length of a stored row, padded to a multiple of 4.
struct TBmpLayout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = BI_RGB;
    std::vector<TRgb> palette;
    TChannelMask red, green, blue;
    uint64_t pixelOffset = 0;
    uint64_t stride = 0;
};

std::string CompressionName(uint32_t compression)
{
    switch (compression) {
    case BI_RLE8: return "RLE8";
    case BI_RLE4: return "RLE4";
    case BI_JPEG: return "JPEG";
    case BI_PNG: return "PNG";
    default: return "type " + std::to_string(compression);
    }
}

TBmpLayout ReadLayout(const TByteReader& in)
{
    if (in.Size() < 2 || in.At(0, 2)[0] != 'B' || in.At(0, 2)[1] != 'M')
        Fail("the file is not a bitmap (it does not start with \"BM\")");
    // Eighteen bytes are needed to read the info header's size at offset 14.
    if (in.Size() < FileHeaderSize + 4)
        Fail("the bitmap is truncated inside its headers");

    TBmpLayout l;
    l.pixelOffset = in.U32(10);
    const uint32_t headerSize = in.U32(14);
    // A 12-byte header has unsigned 16-bit dimensions and no compression or colour count fields.
    // All the other accepted sizes are read through the same offsets as the 40-byte header.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        Fail("unsupported bitmap header of " + std::to_string(headerSize) + " bytes");
    if (!in.Has(FileHeaderSize, headerSize))
        Fail("the bitmap is truncated inside its headers");

    uint16_t planes = 0;
    uint32_t colorsUsed = 0;
    if (core) {
        l.width = in.U16(18);
        l.height = in.U16(20);
        planes = in.U16(22);
        l.bits = in.U16(24);
    } else {
        l.width = in.I32(18);
        const int32_t height = in.I32(22);
        l.topDown = height < 0;
        // A negative height marks rows stored top-down. Widening before negation keeps INT32_MIN
        // representable.
        l.height = height < 0 ? -static_cast<int64_t>(height) : height;
        planes = in.U16(26);
        l.bits = in.U16(28);
        l.compression = in.U32(30);
        colorsUsed = in.U32(46);
    }

    if (planes != 1)
        Fail("the bitmap declares " + std::to_string(planes) + " colour planes instead of 1");
    if (l.width <= 0)
        Fail("the bitmap's width is " + std::to_string(l.width));
    if (l.height == 0)
        Fail("the bitmap's height is 0");
    // Both factors are positive here and at most 2^31, so the 64-bit product cannot overflow.
    if (l.width * l.height > TBmpImage::MaxPixels)
        Fail("the bitmap of " + std::to_string(l.width) + " x " + std::to_string(l.height) +
             " pixels exceeds the limit of 64 megapixels");

    const bool knownDepth = core ? (l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 24)
                                 : (l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 ||
                                    l.bits == 24 || l.bits == 32);
    // Compression is checked before depth, so an RLE or PNG file is reported by its compression
    // rather than by its bit count.
    if (l.compression == BI_RLE8 || l.compression == BI_RLE4 || l.compression == BI_JPEG ||
        l.compression == BI_PNG)
        Fail(CompressionName(l.compression) + "-compressed bitmaps are not supported");
    if (l.compression != BI_RGB && l.compression != BI_BITFIELDS &&
        l.compression != BI_ALPHABITFIELDS)
        Fail("unknown bitmap compression " + std::to_string(l.compression));
    if (!knownDepth)
        Fail("unsupported colour depth of " + std::to_string(l.bits) + " bits per pixel");

    // Without masks, the palette starts right after the info header.
    uint64_t tableOffset = FileHeaderSize + headerSize;
    if (l.compression == BI_BITFIELDS || l.compression == BI_ALPHABITFIELDS) {
        if (l.bits != 16 && l.bits != 32)
            Fail("colour masks need 16 or 32 bits per pixel, not " + std::to_string(l.bits));
        // A bare 40-byte header is followed by the masks; larger ones hold them.
        uint64_t maskOffset = FileHeaderSize + 40;
        // With a 40-byte header, the masks follow it at 54 and push the palette start back by 12
        // bytes, or 16 with alpha: 14 + 40 + 12 = 66. Larger headers hold the masks inside, so the
        // palette stays at the header's end.
        if (headerSize == 40)
            tableOffset += l.compression == BI_ALPHABITFIELDS ? 16 : 12;
        if (!in.Has(maskOffset, 12) || maskOffset + 12 > tableOffset)
            Fail("the bitmap's colour masks are truncated");
        l.red = TChannelMask(in.U32(maskOffset), "red");
        l.green = TChannelMask(in.U32(maskOffset + 4), "green");
        l.blue = TChannelMask(in.U32(maskOffset + 8), "blue");
        if (l.bits == 16 && ((l.red.Mask() | l.green.Mask() | l.blue.Mask()) >> 16) != 0)
            Fail("a colour mask of the 16-bit bitmap reaches beyond 16 bits");
    } else if (l.bits == 16) {
        l.red = TChannelMask(0x7C00, "red");
        l.green = TChannelMask(0x03E0, "green");
        l.blue = TChannelMask(0x001F, "blue");
    } else if (l.bits == 32) {
        l.red = TChannelMask(0x00FF0000, "red");
        l.green = TChannelMask(0x0000FF00, "green");
        l.blue = TChannelMask(0x000000FF, "blue");
    }

    uint64_t tableEnd = tableOffset;
    if (l.bits <= 8) {
        const uint32_t addressable = 1u << l.bits;
        if (colorsUsed > addressable)
            Fail("the bitmap declares " + std::to_string(colorsUsed) + " palette colours, more than " +
                 std::to_string(l.bits) + " bits per pixel can address");
        // A zero colour count means the full palette: 4 bits give 16 entries, which are 64 bytes
        // with 4-byte entries or 48 bytes in a core file.
        const uint32_t count = colorsUsed ? colorsUsed : addressable;
        const uint64_t entrySize = core ? 3 : 4;
        tableEnd = tableOffset + count * entrySize;
        if (!in.Has(tableOffset, count * entrySize))
            Fail("the bitmap's palette is truncated");
        l.palette.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = in.At(tableOffset + i * entrySize, entrySize);
            // Entries are stored blue, green, red, with a fourth unused byte outside core files.
            l.palette.push_back(TRgb{e[2], e[1], e[0]});
        }
    }

    // Depths above 8 read no palette, so tableEnd stays at the end of the headers and masks.
    if (l.pixelOffset < tableEnd)
        Fail("the bitmap's pixel data offset " + std::to_string(l.pixelOffset) +
             " overlaps its headers or palette (which end at " + std::to_string(tableEnd) + ")");
    if (l.pixelOffset > in.Size())
        Fail("the bitmap's pixel data offset " + std::to_string(l.pixelOffset) +
             " lies beyond the end of the file (" + std::to_string(in.Size()) + " bytes)");

    const uint64_t rowBits = static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.bits);
    // Rows are padded to 4 bytes: a width of 10 at 24 bits gives 240 bits and a stride of 32
    // bytes, and the last row needs only its 30 bytes.
    l.stride = (rowBits + 31) / 32 * 4;
    // The padding after the last row is often left out; its absence is harmless.
    const uint64_t needed = l.stride * static_cast<uint64_t>(l.height - 1) + (rowBits + 7) / 8;
    if (!in.Has(l.pixelOffset, needed))
        Fail("the bitmap's pixel data is truncated: " + std::to_string(needed) + " bytes expected, " +
             std::to_string(in.Size() - l.pixelOffset) + " present");
    return l;
}

// Writes width RGB triples to dst. fileRow is the row's index in storage order, used only in error
// messages.
void DecodeRow(const TBmpLayout& l, const uint8_t* src, int fileRow, uint8_t* dst)
{
    const int64_t w = l.width;
    auto put = [&dst](TRgb c) {
        *dst++ = c.r;
        *dst++ = c.g;
        *dst++ = c.b;
    };
    auto fromPalette = [&](unsigned index, int64_t x) {
        if (index >= l.palette.size())
            Fail("pixel " + std::to_string(x) + " of stored row " + std::to_string(fileRow) +
                 " uses palette entry " + std::to_string(index) + " of a palette of " +
                 std::to_string(l.palette.size()) + " colours");
        put(l.palette[index]);
    };

    switch (l.bits) {
    case 1:
        // Pixels are packed from the most significant bit down, so x = 9 reads bit 6 of byte 1.
        for (int64_t x = 0; x < w; ++x)
            fromPalette((src[x >> 3] >> (7 - (x & 7))) & 1u, x);
        break;
    case 4:
        // The high nibble holds the even pixel and the low nibble the odd one.
        for (int64_t x = 0; x < w; ++x)
            fromPalette((x & 1) ? src[x >> 1] & 0x0Fu : src[x >> 1] >> 4, x);
        break;
    case 8:
        for (int64_t x = 0; x < w; ++x)
            fromPalette(src[x], x);
        break;
    case 16:
        for (int64_t x = 0; x < w; ++x) {
            // Each 16-bit pixel is little-endian; the masks pick its channels.
            const uint32_t v = src[2 * x] | src[2 * x + 1] << 8;
            put(TRgb{l.red.Extract(v), l.green.Extract(v), l.blue.Extract(v)});
        }
        break;
    case 24:
        // 24-bit pixels are stored blue, green, red.
        for (int64_t x = 0; x < w; ++x, src += 3)
            put(TRgb{src[2], src[1], src[0]});
        break;
    case 32:
        for (int64_t x = 0; x < w; ++x, src += 4) {
            // The top byte is read, but no mask takes it, so any alpha is dropped.
            const uint32_t v = static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                               static_cast<uint32_t>(src[2]) << 16 |
                               static_cast<uint32_t>(src[3]) << 24;
            put(TRgb{l.red.Extract(v), l.green.Extract(v), l.blue.Extract(v)});
        }
        break;
    }
}

} // namespace

void TBmpImage::LoadFromMemory(std::span<const uint8_t> data)
{
    const TByteReader in(data);
    const TBmpLayout l = ReadLayout(in);

    // The output has no padding: each row is exactly width × 3 bytes.
    const size_t rowSize = static_cast<size_t>(l.width) * 3;
    std::vector<uint8_t> rgb(rowSize * static_cast<size_t>(l.height));
    // Padding is excluded, matching what ReadLayout requires of the last row.
    const size_t rowBytes = (static_cast<size_t>(l.width) * l.bits + 7) / 8;
    for (int64_t r = 0; r < l.height; ++r) {
        const uint8_t* src = in.At(l.pixelOffset + static_cast<uint64_t>(r) * l.stride, rowBytes);
        // In a bottom-up file, the first stored row becomes row height − 1.
        const int64_t y = l.topDown ? r : l.height - 1 - r;
        DecodeRow(l, src, static_cast<int>(r), rgb.data() + static_cast<size_t>(y) * rowSize);
    }

    rgb_ = std::move(rgb);
    width_ = static_cast<int>(l.width);
    height_ = static_cast<int>(l.height);
    sourceBits_ = l.bits;
}

void TBmpImage::LoadFromFile(const std::string& fileName)
{
    // Every failure, including those from decoding, is rethrown with the quoted file name in
    // front.
    auto fail = [&fileName](const std::string& why) { Fail("\"" + fileName + "\": " + why); };

    // The name is UTF-8; on Windows a narrow name would be read in the ANSI code page.
    const std::filesystem::path path = Utf8Path(fileName);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file gives "no such file"; any other failure to get the status reports the
    // system's message.
    if (ec || !std::filesystem::exists(status))
        fail("cannot open the file: " + (ec ? ec.message() : std::string("no such file")));
    if (!std::filesystem::is_regular_file(status))
        fail("not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        fail("cannot read the file size: " + ec.message());
    // The size limit is checked before the whole file is allocated and read.
    if (size > MaxFileSize)
        fail("the file of " + std::to_string(size) + " bytes is too large for a bitmap");

    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail(std::string("cannot open the file: ") + std::strerror(errno));
    std::vector<uint8_t> data(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read is caught by comparing the bytes actually read with the size found earlier.
    if (static_cast<uintmax_t>(file.gcount()) != size)
        fail("the file could not be read in full");

    try {
        LoadFromMemory(data);
    } catch (const EBmpError& e) {
        fail(e.what());
    }
}

void TBmpImage::Clear() noexcept
{
    rgb_.clear();
    // shrink_to_fit gives the pixel memory back rather than only emptying the vector.
    rgb_.shrink_to_fit();
    width_ = height_ = sourceBits_ = 0;
}

const uint8_t* TBmpImage::ScanLine(int y) const
{
    // On an empty image, every row is out of range and the message reads "0..-1".
    if (y < 0 || y >= height_)
        throw std::out_of_range("bitmap row " + std::to_string(y) + " outside 0.." +
                                std::to_string(height_ - 1));
    return rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 3;
}

TRgb TBmpImage::Pixel(int x, int y) const
{
    if (x < 0 || x >= width_)
        throw std::out_of_range("bitmap column " + std::to_string(x) + " outside 0.." +
                                std::to_string(width_ - 1));
    // The column is checked here, and ScanLine checks the row.
    const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * 3;
    return TRgb{p[0], p[1], p[2]};
}

} // namespace kelt
