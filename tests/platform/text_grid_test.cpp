#include "platform/text_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp866.h"
#include "platform/drawing.h"
#include "platform/font.h"

namespace korv {
namespace {

class TextGridTest : public ::testing::Test {
  protected:
    // The cell's pixels as the glyph of `code` in `ink` on colour 0 would give.
    bool cellShows(int row, int column, std::uint8_t code, int ink) const {
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x) {
                const bool on = kFont8x16[code][y] & (0x80 >> x);
                if (fb.at((column - 1) * 8 + x, (row - 1) * 16 + y) != (on ? ink : 0)) return false;
            }
        return true;
    }
    std::string rowText(int row) const {
        std::string s;
        for (int c = 1; c <= kTextColumns; ++c) s += grid.cell(row, c);
        return s;
    }

    Framebuffer fb;
    TextGrid grid{fb};
};

TEST_F(TextGridTest, EachCellIsRedrawnWhole) {
    fillBox(fb, 0, 0, 639, 479, 4);  // whatever was under the text disappears
    grid.locate(3, 5);
    grid.setColour(14);
    grid.print("Ж█"_cp, false);
    EXPECT_TRUE(cellShows(3, 5, "Ж"_cp[0], 14));
    EXPECT_TRUE(cellShows(3, 6, 219, 14));
    EXPECT_EQ(fb.at(6 * 8, 2 * 16), 4);  // the next cell is untouched
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.column(), 7);
}

TEST_F(TextGridTest, LineEndGoesToTheStartOfTheNextRow) {
    grid.locate(5, 10);
    grid.print("abc", true);
    EXPECT_EQ(grid.row(), 6);
    EXPECT_EQ(grid.column(), 1);
    EXPECT_EQ(rowText(5).substr(9, 3), "abc");
}

TEST_F(TextGridTest, LongTextWrapsAtColumnEighty) {
    grid.locate(2, 75);
    grid.print("0123456789", false);
    EXPECT_EQ(rowText(2).substr(74), "012345");
    EXPECT_EQ(rowText(3).substr(0, 5), "6789 ");
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.column(), 5);
}

// A row filled to column 80 leaves its wrap pending: a line end then moves one row, not two,
// and the bottom-right cell can be printed without scrolling the screen.
TEST_F(TextGridTest, FillingARowExactlyWrapsOnlyOnce) {
    grid.locate(10, 71);
    grid.print("0123456789", true);
    EXPECT_EQ(grid.row(), 11);
    EXPECT_EQ(grid.column(), 1);

    grid.locate(1, 1);
    grid.print("top", false);
    grid.locate(30, 80);
    grid.print("#", false);
    EXPECT_EQ(grid.cell(1, 1), 't');
    EXPECT_EQ(grid.cell(30, 80), '#');
    grid.print("x", false);  // only more text makes the wrap, and the scroll, happen
    EXPECT_EQ(grid.cell(29, 80), '#');
    EXPECT_EQ(grid.cell(30, 1), 'x');
}

TEST_F(TextGridTest, LineEndOnTheLastRowScrollsPixelsAndShadowUpOneRow) {
    grid.locate(1, 1);
    grid.print("first", true);
    grid.print("second", true);
    plotPixel(fb, 300, 40, 9);  // a drawing in text row 3 moves with the text
    grid.locate(30, 1);
    grid.setColour(2);
    grid.print("bottom", true);
    EXPECT_EQ(rowText(1).substr(0, 6), "second");
    EXPECT_EQ(rowText(29).substr(0, 6), "bottom");
    EXPECT_EQ(rowText(30), std::string(80, ' '));
    EXPECT_TRUE(cellShows(1, 1, 's', 15));
    EXPECT_TRUE(cellShows(29, 1, 'b', 2));
    EXPECT_EQ(fb.at(300, 24), 9);
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(fb.at(x, 479), 0);
    EXPECT_EQ(grid.row(), 30);
    EXPECT_EQ(grid.column(), 1);
}

TEST_F(TextGridTest, PrintZonesAreEveryFourteenColumns) {
    struct Case {
        int from, to, row;
    };
    for (const Case c : {Case{1, 15, 4},
                         {14, 15, 4},
                         {15, 29, 4},
                         {42, 43, 4},
                         {70, 71, 4},
                         {71, 1, 5},
                         {80, 1, 5}}) {
        SCOPED_TRACE(c.from);
        grid.locate(4, c.from);
        grid.nextZone();
        EXPECT_EQ(grid.column(), c.to);
        EXPECT_EQ(grid.row(), c.row);
    }
    // The score table's case: a name printed from column 31 that ends at column 41.
    grid.locate(6, 31);
    grid.print("Иван Петро"_cp, false);
    grid.print("в"_cp, false);
    EXPECT_EQ(grid.column(), 42);
    grid.nextZone();
    EXPECT_EQ(grid.column(), 43);
}

TEST_F(TextGridTest, BackspaceErasesTheCellBehindTheCursor) {
    grid.locate(8, 1);
    grid.print("ab", false);
    grid.backspace();
    EXPECT_EQ(grid.column(), 2);
    EXPECT_EQ(grid.cell(8, 2), ' ');
    EXPECT_TRUE(cellShows(8, 2, ' ', 15));
    grid.locate(9, 1);
    grid.backspace();  // from column 1 back to the end of the row above
    EXPECT_EQ(grid.row(), 8);
    EXPECT_EQ(grid.column(), 80);
}

TEST_F(TextGridTest, PrintingBumpsTheGeneration) {
    const auto before = fb.generation;
    grid.print("a", false);
    EXPECT_NE(fb.generation, before);
}

TEST_F(TextGridTest, DumpGivesThirtyUtf8Rows) {
    grid.locate(2, 3);
    grid.print("Щит ▀▄"_cp, false);
    const std::string dump = grid.dumpUtf8();
    const auto firstEnd = dump.find('\n');
    const auto secondEnd = dump.find('\n', firstEnd + 1);
    EXPECT_EQ(dump.substr(firstEnd + 1, secondEnd - firstEnd - 1).substr(0, 2 + 13), "  Щит ▀▄");
    int lines = 0;
    for (const char c : dump) lines += c == '\n';
    EXPECT_EQ(lines, 30);
}

// The font is a real one: letters differ from each other and the block characters are the
// shapes the screens build their bars from.
TEST(Font, GlyphsOfTheCodePage) {
    const auto blank = kFont8x16[' '];
    for (const char c : "АЯаяЖЁё0Z"_cp) EXPECT_NE(kFont8x16[static_cast<std::uint8_t>(c)], blank);
    EXPECT_NE(kFont8x16["Б"_cp[0] & 0xFF], kFont8x16["В"_cp[0] & 0xFF]);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(kFont8x16[219][y], 0xFF);                  // █
        EXPECT_EQ(kFont8x16[220][y], y >= 8 ? 0xFF : 0x00);  // ▄
        if (y < 6 || y >= 8) {                               // ▀, VGA-short
            EXPECT_EQ(kFont8x16[223][y], y < 8 ? 0xFF : 0x00);
        }
    }
    EXPECT_EQ(kFont8x16[0], blank);
}

}  // namespace
}  // namespace korv
