/*
 * Tests TBmpImage, which decodes bitmap files loaded from a file or from memory into a picture
 * read by pixel, by scan line, or as dark or light. One 13 by 100 picture stored in several
 * formats must give the same colours at the same places. Headers changed one field at a time
 * through Put32 and Put16 must make loading throw EBmpError with a message giving the reason and
 * leave the image empty. Every cut of a file that reaches into its pixel data must do the same.
 * The PrintTo overloads give gtest readable values and case names in its failure messages.
 */
#include "platform/bmp_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace kelt {

// Declared in namespace kelt beside TRgb so gtest finds it by argument-dependent lookup when it
// prints a colour.
void PrintTo(const TRgb& c, std::ostream* os)
{
    *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

namespace {

// Built piece by piece: GCC 12 takes a literal added to a temporary string
// for an out-of-bounds copy at -O2.
std::string FixturePath(const std::string& name)
{
    // The directory comes from the KELT_BMP_FIXTURES macro.
    std::string path = KELT_BMP_FIXTURES;
    path += '/';
    path += name;
    return path;
}

std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value: a
    // missing file is reported and an empty vector comes back.
    EXPECT_TRUE(in) << name;
    // istreambuf_iterator copies every byte, whitespace included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the value low byte first, the byte order of bitmap header fields; at() throws if a patch
// reaches past the data instead of writing beyond it.
void Put32(std::vector<uint8_t>& data, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(std::vector<uint8_t>& data, size_t offset, uint16_t value)
{
    data.at(offset) = static_cast<uint8_t>(value);
    data.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// bits is what SourceBitsPerPixel must report; only the 16-bit file gives a different dark red.
struct FormatCase {
    const char* file;
    int bits;
    TRgb darkRed;   // pixel (10, 30)
};

// Prints only the file name.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.file;
}

class BmpFormats : public ::testing::TestWithParam<FormatCase> {};

// The same picture read from every format gives the same colours, within
// what a 16-bit pixel can hold (dark red is stored there as 15 of 31).
TEST_P(BmpFormats, DecodesColoursAndRows)
{
    TBmpImage image;
    image.LoadFromMemory(ReadFixture(GetParam().file));
    EXPECT_EQ(image.SourceBitsPerPixel(), GetParam().bits);
    ASSERT_EQ(image.Width(), 13);
    ASSERT_EQ(image.Height(), 100);
    EXPECT_EQ(image.Pixel(10, 30), GetParam().darkRed);
    // Pixel takes x then y from the top row: (12, 99) is the last pixel of the 13 by 100 picture,
    // and the top-down file must give the same pixels as the bottom-up ones.
    EXPECT_EQ(image.Pixel(0, 0), (TRgb{0, 0, 0}));
    EXPECT_EQ(image.Pixel(1, 0), (TRgb{255, 255, 255}));
    EXPECT_EQ(image.Pixel(12, 99), (TRgb{255, 255, 255}));
    EXPECT_TRUE(image.IsDark(2, 50));   // navy
    EXPECT_FALSE(image.IsDark(0, 65));  // light yellow
    EXPECT_FALSE(image.IsDark(6, 25));  // light grey
}

// 0x7B is 123, consistent with 15 of 31 scaled to 255 (15 x 255 / 31 is about 123.4).
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BmpFormats,
    ::testing::Values(FormatCase{"shapes_4bit.bmp", 4, {0x80, 0, 0}},
                      FormatCase{"shapes_8bit.bmp", 8, {0x80, 0, 0}},
                      FormatCase{"shapes_16bit_565.bmp", 16, {0x7B, 0, 0}},
                      FormatCase{"shapes_24bit.bmp", 24, {0x80, 0, 0}},
                      FormatCase{"shapes_32bit.bmp", 32, {0x80, 0, 0}},
                      FormatCase{"shapes_32bit_bitfields.bmp", 32, {0x80, 0, 0}},
                      FormatCase{"shapes_core_24bit.bmp", 24, {0x80, 0, 0}},
                      FormatCase{"shapes_24bit_topdown.bmp", 24, {0x80, 0, 0}}),
    [](const auto& info) {
        // Each case is named by its file name up to the first dot, such as "shapes_16bit_565".
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(BmpImage, FileAndMemoryLoadsAgree)
{
    TBmpImage fromFile, fromMemory;
    fromFile.LoadFromFile(FixturePath("shapes_8bit.bmp"));
    fromMemory.LoadFromMemory(ReadFixture("shapes_8bit.bmp"));
    // 39 bytes, 13 pixels at three bytes each, are compared on every row.
    for (int y = 0; y < 100; ++y)
        ASSERT_TRUE(std::equal(fromFile.ScanLine(y), fromFile.ScanLine(y) + 39,
                               fromMemory.ScanLine(y)));
}

TEST(BmpImage, RefusesPixelsOutsideThePicture)
{
    TBmpImage image;
    EXPECT_TRUE(image.Empty());
    // An empty image has no rows, so even row 0 throws.
    EXPECT_THROW(image.ScanLine(0), std::out_of_range);
    image.LoadFromMemory(ReadFixture("shapes_1bit.bmp"));
    // x = 13 is one past the last column, and row 100 is one past the last row.
    EXPECT_THROW(image.Pixel(13, 0), std::out_of_range);
    EXPECT_THROW(image.Pixel(-1, 0), std::out_of_range);
    EXPECT_THROW(image.ScanLine(100), std::out_of_range);
    image.Clear();
    EXPECT_TRUE(image.Empty());
}

TEST(BmpImage, LuminanceThreshold)
{
    // The cut falls between grey 127 and 128; red alone and red with blue count dark while green
    // alone and red with green count light, so green weighs more than red and blue together.
    EXPECT_TRUE(TBmpImage::IsDark({127, 127, 127}));
    EXPECT_FALSE(TBmpImage::IsDark({128, 128, 128}));
    EXPECT_TRUE(TBmpImage::IsDark({255, 0, 0}));
    EXPECT_FALSE(TBmpImage::IsDark({0, 255, 0}));
    EXPECT_TRUE(TBmpImage::IsDark({255, 0, 255}));
    EXPECT_FALSE(TBmpImage::IsDark({255, 255, 0}));
}

// A sound file with some bytes changed, and the reason it must give.
struct PatchCase {
    const char* name;
    const char* file;
    // A plain function pointer, which the captureless lambdas of the instantiation convert to.
    void (*patch)(std::vector<uint8_t>&);
    // Searched for as a substring of what(), so it need not be the whole message.
    const char* reason;
};

void PrintTo(const PatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BmpBrokenHeader : public ::testing::TestWithParam<PatchCase> {};

TEST_P(BmpBrokenHeader, FailsWithTheReason)
{
    std::vector<uint8_t> data = ReadFixture(GetParam().file);
    GetParam().patch(data);
    TBmpImage image;
    try {
        image.LoadFromMemory(data);
        // FAIL returns from the test at once, so a load that succeeds ends the test here.
        FAIL() << "decoded";
    } catch (const EBmpError& e) {
        // Only EBmpError is caught; any other exception escapes to gtest and fails the test.
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
    // A failed load must leave no partly decoded picture behind.
    EXPECT_TRUE(image.Empty());
}

// Offsets: 10 pixel data, 14 header size, 18 width, 22 height, 26 planes,
// 28 bits per pixel, 30 compression, 46 palette colours, 54 first mask.
INSTANTIATE_TEST_SUITE_P(
    Headers, BmpBrokenHeader,
    ::testing::Values(
        PatchCase{"ZeroWidth", "shapes_24bit.bmp", [](auto& d) { Put32(d, 18, 0); }, "width is 0"},
        PatchCase{"NegativeWidth", "shapes_24bit.bmp", [](auto& d) { Put32(d, 18, 0xFFFFFFF3); },
                  "width is -13"},
        PatchCase{"ZeroHeight", "shapes_24bit.bmp", [](auto& d) { Put32(d, 22, 0); }, "height is 0"},
        PatchCase{"MostNegativeHeight", "shapes_24bit.bmp",
                  [](auto& d) { Put32(d, 22, 0x80000000); }, "exceeds the limit"},
        PatchCase{"WideAndShort", "shapes_1bit.bmp",
                  [](auto& d) { Put32(d, 18, 0x4000000); Put32(d, 22, 1); }, "truncated"},
        PatchCase{"JustOverTheLimit", "shapes_1bit.bmp",
                  [](auto& d) { Put32(d, 18, 8193); Put32(d, 22, 8192); }, "64 megapixels"},
        PatchCase{"TwoPlanes", "shapes_24bit.bmp", [](auto& d) { Put16(d, 26, 2); },
                  "2 colour planes"},
        PatchCase{"SevenBits", "shapes_24bit.bmp", [](auto& d) { Put16(d, 28, 7); },
                  "7 bits per pixel"},
        PatchCase{"ZeroBits", "shapes_24bit.bmp", [](auto& d) { Put16(d, 28, 0); },
                  "0 bits per pixel"},
        PatchCase{"Rle4", "shapes_4bit.bmp", [](auto& d) { Put32(d, 30, 2); },
                  "RLE4-compressed bitmaps are not supported"},
        PatchCase{"Jpeg", "shapes_24bit.bmp", [](auto& d) { Put32(d, 30, 4); }, "JPEG"},
        PatchCase{"UnknownCompression", "shapes_24bit.bmp", [](auto& d) { Put32(d, 30, 9); },
                  "unknown bitmap compression 9"},
        PatchCase{"MasksOn24Bits", "shapes_24bit.bmp", [](auto& d) { Put32(d, 30, 3); },
                  "colour masks need 16 or 32 bits"},
        PatchCase{"MasksOverlapPixels", "shapes_32bit.bmp", [](auto& d) { Put32(d, 30, 3); },
                  "overlaps its headers"},
        PatchCase{"SplitMask", "shapes_16bit_565.bmp", [](auto& d) { Put32(d, 54, 0xF00F); },
                  "red colour mask is not one run of bits"},
        PatchCase{"MaskBeyond16Bits", "shapes_16bit_565.bmp",
                  [](auto& d) { Put32(d, 58, 0x1F0000); }, "beyond 16 bits"},
        PatchCase{"HeaderSize64", "shapes_24bit.bmp", [](auto& d) { Put32(d, 14, 64); },
                  "header of 64 bytes"},
        PatchCase{"HeaderPastEnd", "shapes_1bit.bmp", [](auto& d) { Put32(d, 14, 124); d.resize(100); },
                  "truncated inside its headers"},
        PatchCase{"TooManyColours", "shapes_8bit.bmp", [](auto& d) { Put32(d, 46, 257); },
                  "257 palette colours"},
        PatchCase{"PalettePastEnd", "shapes_4bit.bmp", [](auto& d) { d.resize(100); },
                  "palette is truncated"},
        PatchCase{"PixelsInsidePalette", "shapes_8bit.bmp", [](auto& d) { Put32(d, 10, 100); },
                  "overlaps its headers or palette"},
        PatchCase{"PixelsPastEnd", "shapes_24bit.bmp", [](auto& d) { Put32(d, 10, 0xFFFFFFFF); },
                  "lies beyond the end"},
        PatchCase{"FourBitIndexOutOfPalette", "shapes_4bit.bmp", [](auto& d) { Put32(d, 46, 3); },
                  "of a palette of 3 colours"},
        PatchCase{"Empty", "shapes_1bit.bmp", [](auto& d) { d.clear(); }, "not a bitmap"},
        PatchCase{"OtherSignature", "shapes_1bit.bmp", [](auto& d) { d[0] = 'B'; d[1] = 'A'; },
                  "not a bitmap"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a file short of its last row's padding must fail cleanly,
// never read past the end (the sanitizer builds check that part).
TEST(BmpImage, EveryTruncationFails)
{
    for (const char* file : {"shapes_1bit.bmp", "shapes_4bit.bmp", "shapes_8bit.bmp",
                             "shapes_16bit_565.bmp", "shapes_24bit.bmp", "shapes_32bit_bitfields.bmp",
                             "shapes_core_24bit.bmp"}) {
        const std::vector<uint8_t> data = ReadFixture(file);
        // Every cut removes at least four bytes, more than any fixture's last-row padding: 13
        // pixels padded to 4-byte rows leave at most 3 bytes of padding (8-bit, 13 bytes of 16).
        for (size_t size = 0; size + 4 <= data.size(); ++size) {
            const std::vector<uint8_t> cut(data.begin(), data.begin() + size);
            TBmpImage image;
            // The type matters: a cut must report EBmpError, not out_of_range or any other
            // exception.
            EXPECT_THROW(image.LoadFromMemory(cut), EBmpError) << file << " cut to " << size;
        }
    }
}

TEST(BmpImage, MissingLastRowPaddingIsAccepted)
{
    // 13 dots of 24 bits take 39 bytes of a 40-byte row.
    std::vector<uint8_t> data = ReadFixture("shapes_24bit.bmp");
    // Drops the single padding byte of the last row and leaves its 39 pixel bytes whole.
    data.pop_back();
    TBmpImage image;
    image.LoadFromMemory(data);
    EXPECT_EQ(image.Height(), 100);
}

} // namespace
} // namespace kelt
