#include "assets/pcx_loader.h"

#include <gtest/gtest.h>

#include "assets_fixture.h"

namespace korv::test {
namespace {

using LoaderTest = AssetsTest;

TEST_F(LoaderTest, AMissingFileIsLeftDeletedAndNothingChanges) {
    const Framebuffer before = screen();
    EXPECT_EQ(loadPcx(services_, 10, 10, "none.shp"), kPcxEmpty);
    EXPECT_FALSE(exists("none.shp"));
    EXPECT_EQ(screen().pixels, before.pixels);
    EXPECT_EQ(screen().palette, before.palette);
}

// Not even for a moment: a byte-access open would create the picture in the player's
// directory, and the page would save its files for it.
TEST_F(LoaderTest, AMissingPictureTouchesNoFile) {
    int changes = 0;
    services_.files().setChangeListener([&](const std::filesystem::path&) { ++changes; });
    EXPECT_EQ(loadPcx(services_, 10, 10, "none.shp"), kPcxEmpty);
    EXPECT_EQ(changes, 0);
}

struct FailureCase {
    const char* what;
    std::string bytes;
    std::int16_t code;
};

std::string withHeader(void (*change)(PcxFile&)) {
    PcxFile f = PcxFile::sized(2, 2);
    f.data = {1, 2, 3, 4};
    change(f);
    return f.bytes();
}

// The checks run in their order: the first failing one gives the code. Only code 1 deletes.
TEST_F(LoaderTest, HeaderFailuresGiveTheirCodesAndTouchNothing) {
    PcxFile headerOnly = PcxFile::sized(2, 2);
    headerOnly.withPalette = false;
    const std::vector<FailureCase> cases = {
        {"empty file", "", kPcxEmpty},
        {"manufacturer 11", withHeader([](PcxFile& f) { f.manufacturer = 11; }), kPcxNotEncoded},
        {"encoding 0", withHeader([](PcxFile& f) { f.encoding = 0; }), kPcxNotEncoded},
        {"bad manufacturer before bad version",
         withHeader([](PcxFile& f) { f.manufacturer = 0, f.version = 3; }), kPcxNotEncoded},
        {"version 3", withHeader([](PcxFile& f) { f.version = 3; }), kPcxWrongVersion},
        {"bad version before 4 bits",
         withHeader([](PcxFile& f) { f.version = 2, f.bitsPerPixel = 4; }), kPcxWrongVersion},
        {"4 bits per pixel", withHeader([](PcxFile& f) { f.bitsPerPixel = 4; }), kPcxNot256Colour},
        {"3 planes", withHeader([](PcxFile& f) { f.planes = 3; }), kPcxNot256Colour},
        // Too short for the header: the missing bytes fail their checks, nothing is read
        // outside the file.
        {"one byte", std::string(1, '\x0A'), kPcxNotEncoded},
        {"three header bytes", std::string("\x0A\x05\x01", 3), kPcxNot256Colour},
        // The header passes but there is no room for a palette.
        {"header only", headerOnly.bytes(), kPcxNoPalette},
        {"767 bytes", headerOnly.bytes() + std::string(767 - 128, '\0'), kPcxNoPalette},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.shp", c.bytes);
        const Framebuffer before = screen();
        EXPECT_EQ(loadPcx(services_, 0, 0, "bad.shp"), c.code);
        EXPECT_EQ(exists("bad.shp"), c.code != kPcxEmpty);
        EXPECT_EQ(screen().pixels, before.pixels);
        EXPECT_EQ(screen().palette, before.palette);
    }
}

TEST_F(LoaderTest, PaletteIsTheLast768BytesInSixBitLevels) {
    PcxFile f = PcxFile::sized(1, 1);
    f.data = {0};
    for (int i = 0; i < 768; ++i) f.palette[i] = static_cast<std::uint8_t>(i * 7);
    writeFile("p.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 0, 0, "p.shp"), kPcxDrawn);
    for (int e : {0, 1, 15, 100, 255}) {
        const auto level = [&](int k) { return static_cast<std::uint8_t>((e * 3 + k) * 7) / 4; };
        EXPECT_EQ(screen().palette[e], (PaletteEntry{std::uint8_t(level(0)), std::uint8_t(level(1)),
                                                     std::uint8_t(level(2))}))
            << "entry " << e;
    }
}

// A byte above 192 is a run of (byte - 192) pixels of the next byte; 192 itself is a single
// pixel of colour 192, which shows as colour 15.
TEST_F(LoaderTest, RunsAndSinglePixels) {
    PcxFile f = PcxFile::sized(7, 1);
    f.data = {192, 193, 7, 5, 195, 200, 0};
    writeFile("r.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 100, 50, "r.shp"), kPcxDrawn);
    const int expected[] = {15, 7, 5, 15, 15, 15, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pixel(100 + i, 50), expected[i]) << "column " << i;
}

// Xmin and Ymin only make the size; the picture starts at the caller's point.
TEST_F(LoaderTest, DrawnAtTheCallersPointWhateverTheHeaderSays) {
    PcxFile f;
    f.xMin = 100, f.xMax = 101, f.yMin = 50, f.yMax = 51, f.bytesPerLine = 2;
    f.data = {1, 2, 3, 4};
    writeFile("o.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 10, 20, "o.shp"), kPcxDrawn);
    EXPECT_EQ(pixel(10, 20), 1);
    EXPECT_EQ(pixel(11, 20), 2);
    EXPECT_EQ(pixel(10, 21), 3);
    EXPECT_EQ(pixel(11, 21), 4);
    EXPECT_EQ(pixel(100, 50), 0);
}

// Runs stop at x 619, single pixels at 639.
TEST_F(LoaderTest, RightHandClipping) {
    PcxFile f = PcxFile::sized(30, 2);
    // Row 0: a run of 20 from 610, then ten singles from 630.
    f.data = {212, 9};
    for (int i = 0; i < 10; ++i) f.data.push_back(4);
    // Row 1: ten singles from 610, then a run of 20 from 620, which is not drawn at all.
    for (int i = 0; i < 10; ++i) f.data.push_back(6);
    f.data.insert(f.data.end(), {212, 2});
    writeFile("c.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 610, 100, "c.shp"), kPcxDrawn);
    for (int x = 610; x < 640; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(pixel(x, 100), x <= 619 ? 9 : x >= 630 ? 4 : 0);
        EXPECT_EQ(pixel(x, 101), x <= 619 ? 6 : 0);
    }
    // Nothing spills into the start of the rows below.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(pixel(x, 101) + pixel(x, 102), 0);
}

TEST_F(LoaderTest, SinglePixelsPastTheRightEdgeAreDropped) {
    PcxFile f = PcxFile::sized(20, 1);
    for (int i = 0; i < 20; ++i) f.data.push_back(3);
    writeFile("w.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 630, 10, "w.shp"), kPcxDrawn);
    for (int x = 630; x < 640; ++x) EXPECT_EQ(pixel(x, 10), 3);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pixel(x, 11), 0);
}

// At most 480 rows of a picture are drawn, wherever it starts: from y -10 the last drawn
// row is screen row 469.
TEST_F(LoaderTest, StopsAfterRow479OfThePicture) {
    PcxFile f = PcxFile::sized(1, 500);
    for (int r = 0; r < 500; ++r) f.data.push_back(3);
    writeFile("t.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 5, -10, "t.shp"), kPcxDrawn);
    EXPECT_EQ(pixel(5, 0), 3);
    EXPECT_EQ(pixel(5, 469), 3);
    for (int y = 470; y < 480; ++y) EXPECT_EQ(pixel(5, y), 0) << y;
}

// Padding bytes (singles or runs) up to the bytes per line are read and not drawn.
TEST_F(LoaderTest, ExtraBytesOfAScanLineAreConsumed) {
    PcxFile f = PcxFile::sized(2, 2);
    f.bytesPerLine = 6;
    f.data = {1, 2, 0xC2, 9, 9, 9,  // 2 pixels, then a run of 2 and two singles
              3, 4, 0xC4, 9};       // 2 pixels, then a run of 4
    writeFile("e.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 0, 0, "e.shp"), kPcxDrawn);
    EXPECT_EQ(pixel(0, 0), 1);
    EXPECT_EQ(pixel(1, 0), 2);
    EXPECT_EQ(pixel(0, 1), 3);
    EXPECT_EQ(pixel(1, 1), 4);
    for (int x = 2; x < 8; ++x) EXPECT_EQ(pixel(x, 0) + pixel(x, 1), 0) << x;
}

// A picture whose data ends early is drawn as far as its data goes; the palette is never
// read as pixels and nothing is read outside the file.
TEST_F(LoaderTest, TruncatedPixelDataStopsWhereTheDataEnds) {
    PcxFile f = PcxFile::sized(4, 4);
    f.withPalette = false;
    f.data = {1, 1, 1, 1, 2, 2, 0xC3};       // a row, half a row, a run without its colour
    f.data.insert(f.data.end(), 768, 0x0E);  // the palette: all level 3
    writeFile("cut.shp", f.bytes());
    ASSERT_EQ(loadPcx(services_, 0, 0, "cut.shp"), kPcxDrawn);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, 0), 1);
    EXPECT_EQ(pixel(0, 1), 2);
    EXPECT_EQ(pixel(1, 1), 2);
    for (int x = 2; x < 4; ++x) EXPECT_EQ(pixel(x, 1), 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(x, 2) + pixel(x, 3), 0);
    EXPECT_EQ(screen().palette[0], (PaletteEntry{3, 3, 3}));
    // The channel was closed: the file can be loaded again.
    EXPECT_EQ(loadPcx(services_, 0, 0, "cut.shp"), kPcxDrawn);
}

}  // namespace
}  // namespace korv::test
