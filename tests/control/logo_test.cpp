/*
 * Checks TLogo's bitmap loading and its hex raster against fixture files. ExpectedRaster works out
 * each reference raster from the dark rectangles that the fixtures are drawn with, so tests
 * compare the loader's output with an independent computation rather than with stored strings. One
 * parameterized suite runs a single picture through many pixel formats and row orders. Another
 * suite feeds broken files that must throw EBmpError naming the path and the reason, and a
 * successful earlier load must survive the failed one.
 */
#include "control/logo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

namespace kelt {
namespace {

std::string Fixture(const std::string& name)
{
    // Joins name onto the fixture directory from KELT_BMP_FIXTURES; an empty name yields the
    // directory itself, which the broken-file suite relies on for its "not a regular file" case.
    return (std::filesystem::path(KELT_BMP_FIXTURES) / name).string();
}

// A filled rectangle of dark dots, corners included, as the fixtures draw them.
struct DarkRect {
    // Bounds are inclusive, x across and y down from the top row, so {0, 0, 0, 0} is the single
    // top-left dot.
    int x0, y0, x1, y1;
};

// The raster worked out from the drawing alone, without any decoder.
std::string ExpectedRaster(int width, int height, const std::vector<DarkRect>& rects)
{
    // Each column becomes whole bytes of eight vertical dots, with rows capped at 2304: height 100
    // gives 12 bytes (rows 96..99 dropped), 3000 gives 288, and 7 gives 0, so an empty raster.
    const int bytesPerColumn = std::min(height, 2304) / 8;
    std::string text;
    char hex[3];
    // Output is column-major, all bytes of column 0 from the top, then column 1, each byte as two
    // uppercase hex digits, so the length is 2 * width * bytesPerColumn.
    for (int x = 0; x < width; ++x) {
        for (int k = 0; k < bytesPerColumn; ++k) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int y = 8 * k + bit;
                const bool dark = std::any_of(rects.begin(), rects.end(), [&](const DarkRect& r) {
                    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
                });
                // The top row of a group is the high bit: row 8k sets 0x80 and row 8k+7 sets 0x01,
                // so a lone dot at (0, 0) gives "80".
                if (dark)
                    byte |= 0x80u >> bit;
            }
            // Three chars hold two digits and the terminator, and byte never exceeds 0xFF.
            std::snprintf(hex, sizeof hex, "%02X", byte);
            text += hex;
        }
    }
    return text;
}

// Black, dark red and navy rectangles; the yellow and grey ones are light.
const std::vector<DarkRect> ShapesDark = {
    {0, 0, 0, 0}, {3, 2, 9, 20}, {6, 90, 8, 99}, {10, 30, 12, 47}, {1, 50, 4, 58}};

// A default-constructed logo has an empty path, name and raster.
TEST(Logo, StartsWithoutNamesOrPicture)
{
    TLogo logo;
    EXPECT_EQ(logo.FilePath(), "");
    EXPECT_EQ(logo.FileName(), "");
    EXPECT_EQ(logo.GetLogoData(), "");
}

class LogoShapes : public ::testing::TestWithParam<const char*> {};

// Every pixel format and row order of one picture gives one raster.
TEST_P(LogoShapes, GivesTheRasterOfTheDrawing)
{
    TLogo logo;
    logo.LoadFromFile(Fixture(GetParam()));
    ASSERT_EQ(logo.Width(), 13);
    ASSERT_EQ(logo.Height(), 100);
    const std::string data = logo.GetLogoData();
    // 13 columns times 12 bytes times two hex digits is 312 characters.
    EXPECT_EQ(data.size(), 2u * 13 * 12);
    EXPECT_EQ(data, ExpectedRaster(13, 100, ShapesDark));
    // The black top-left dot alone in its first group of eight.
    EXPECT_EQ(data.substr(0, 2), "80");
}

INSTANTIATE_TEST_SUITE_P(Formats, LogoShapes,
                         ::testing::Values("shapes_1bit.bmp", "shapes_4bit.bmp", "shapes_8bit.bmp",
                                           "shapes_16bit_565.bmp", "shapes_24bit.bmp",
                                           "shapes_32bit.bmp", "shapes_32bit_bitfields.bmp",
                                           "shapes_core_1bit.bmp", "shapes_core_24bit.bmp",
                                           "shapes_1bit_topdown.bmp", "shapes_24bit_topdown.bmp"),
                         [](const auto& info) {
                             // The test name is the file name up to its first dot, such as
                             // "shapes_16bit_565".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(Logo, TopDownRowsEqualBottomUpRows)
{
    for (const char* depth : {"1bit", "24bit"}) {
        TLogo bottomUp, topDown;
        bottomUp.LoadFromFile(Fixture(std::string("shapes_") + depth + ".bmp"));
        topDown.LoadFromFile(Fixture(std::string("shapes_") + depth + "_topdown.bmp"));
        ASSERT_EQ(topDown.Height(), bottomUp.Height());
        // The test reads each scan line as three bytes per pixel for the 13 pixels; equal rows
        // show that top-down files end up in the same row order as bottom-up ones.
        for (int y = 0; y < bottomUp.Height(); ++y)
            ASSERT_TRUE(std::equal(bottomUp.ScanLine(y), bottomUp.ScanLine(y) + 3 * 13,
                                   topDown.ScanLine(y)))
                << depth << " row " << y;
    }
}

TEST(Logo, DarkMeansLuminanceBelowHalf)
{
    TLogo logo;
    // Eight columns of one byte each, FF where a colour is dark and 00 where it is light: red,
    // blue, magenta and grey 127 are dark, so the threshold falls between grey 127 and 128.
    logo.LoadFromFile(Fixture("colours_24bit.bmp"));
    // red, green, blue, yellow, magenta, cyan, grey 127, grey 128
    EXPECT_EQ(logo.GetLogoData(), "FF00FF00FF00FF00");
}

TEST(Logo, FullWidthLogoGives17280Characters)
{
    TLogo logo;
    logo.LoadFromFile(Fixture("logo_576x120_1bit.bmp"));
    const std::string data = logo.GetLogoData();
    // 576 columns times 15 bytes (120 / 8) times two digits is 17280.
    ASSERT_EQ(data.size(), 17280u);
    EXPECT_EQ(data, ExpectedRaster(576, 120, {{0, 0, 575, 3},
                                              {0, 116, 575, 119},
                                              {0, 0, 3, 119},
                                              {572, 0, 575, 119},
                                              {100, 20, 299, 99},
                                              {400, 30, 459, 89}}));
    // Column 0 is black from top to bottom; column 4 has only the top and bottom bars.
    EXPECT_EQ(data.substr(0, 30), std::string(30, 'F'));
    // Each column takes 30 characters; column 4 meets only the top bar, rows 0..3 in the high
    // nibble of byte 0, and the bottom bar, rows 116..119 in the low nibble of byte 14.
    EXPECT_EQ(data.substr(4 * 30, 30), "F0" + std::string(26, '0') + "0F");
}

TEST(Logo, RowsFrom2304OnAreNotSent)
{
    TLogo logo;
    logo.LoadFromFile(Fixture("tall_9x3000_1bit.bmp"));
    ASSERT_EQ(logo.Height(), 3000);
    const std::string data = logo.GetLogoData();
    // 9 columns times 288 bytes times two digits; each column is 576 characters. The bar from row
    // 2310 vanishes entirely, and the bar spanning 2296..2311 keeps only rows 2296..2303, its last
    // full byte.
    ASSERT_EQ(data.size(), 2u * 9 * 288);
    EXPECT_EQ(data, ExpectedRaster(9, 3000, {{0, 0, 8, 0}, {2, 2296, 4, 2311}, {6, 2310, 8, 2999}}));
    // Column 6: the top row, then nothing, although its lower 690 rows are black.
    EXPECT_EQ(data.substr(6 * 576, 576), "80" + std::string(574, '0'));
    // Column 2 ends with the part of the bar above row 2304.
    EXPECT_EQ(data.substr(3 * 576 - 2, 2), "FF");
}

TEST(Logo, RowsBeyondTheLastGroupOfEightAreDropped)
{
    TLogo tiny;
    tiny.LoadFromFile(Fixture("tiny_5x7_1bit.bmp"));
    EXPECT_EQ(tiny.Width(), 5);
    EXPECT_EQ(tiny.Height(), 7);
    // Seven rows make no complete group of eight, so the width of 5 still yields nothing.
    EXPECT_EQ(tiny.GetLogoData(), "");

    // Narrower than one byte is still one column per dot.
    TLogo narrow;
    narrow.LoadFromFile(Fixture("narrow_5x16_1bit.bmp"));
    // Five columns of two bytes: row 0 is dark in every column, and column 2 is also dark in rows
    // 8..15.
    EXPECT_EQ(narrow.GetLogoData(), "8000800080FF80008000");
}

TEST(Logo, KeepsTheFileNames)
{
    TLogo logo;
    logo.LoadFromFile(Fixture("shapes_1bit.bmp"));
    // FilePath keeps the path as passed, and FileName keeps only its last component.
    EXPECT_EQ(logo.FilePath(), Fixture("shapes_1bit.bmp"));
    EXPECT_EQ(logo.FileName(), "shapes_1bit.bmp");
}

struct BrokenFile {
    const char* file;
    // A fragment that must appear somewhere in the exception text.
    const char* reason;
};

// Lets gtest show a failing case as its quoted file name.
void PrintTo(const BrokenFile& c, std::ostream* os)
{
    *os << '"' << c.file << '"';
}

class LogoBrokenFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(LogoBrokenFile, FailsWithTheReasonAndKeepsThePictureBefore)
{
    TLogo logo;
    // A good picture is loaded first, so the test can show that a failed load leaves it in place,
    // width and raster alike.
    logo.LoadFromFile(Fixture("shapes_1bit.bmp"));
    const std::string before = logo.GetLogoData();

    const std::string path = Fixture(GetParam().file);
    try {
        logo.LoadFromFile(path);
        // Reached only if no exception was thrown; an exception other than EBmpError leaves the
        // try block and gtest reports it.
        FAIL() << "loaded " << GetParam().file;
    } catch (const EBmpError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(path), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().reason), std::string::npos) << what;
    }
    EXPECT_EQ(logo.Width(), 13);
    EXPECT_EQ(logo.GetLogoData(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LogoBrokenFile,
    ::testing::Values(BrokenFile{"corrupt_truncated.bmp", "pixel data is truncated"},
                      BrokenFile{"corrupt_offset.bmp", "lies beyond the end of the file"},
                      BrokenFile{"corrupt_height.bmp", "pixel data is truncated"},
                      BrokenFile{"corrupt_huge.bmp", "exceeds the limit of 64 megapixels"},
                      BrokenFile{"corrupt_palette.bmp", "of a palette of 2 colours"},
                      BrokenFile{"corrupt_rle8.bmp", "RLE8-compressed bitmaps are not supported"},
                      BrokenFile{"corrupt_not_bitmap.bmp", "not a bitmap"},
                      BrokenFile{"no_such_file.bmp", "cannot open"},
                      BrokenFile{"", "not a regular file"}),
    [](const auto& info) {
        std::string name = info.param.file;
        // The empty entry names the fixture directory; it gets a name of its own because gtest
        // rejects an empty test name.
        return name.empty() ? std::string("folder") : name.substr(0, name.find('.'));
    });

} // namespace
} // namespace kelt
