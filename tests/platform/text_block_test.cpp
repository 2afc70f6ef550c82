// A block of texts printed again over cells that may have been drawn over since: the grid
// that leaves out what would change nothing must end with every pixel, character and the
// cursor as a grid that prints each text, every time, would.

#include "platform/text_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "../support/case_names.h"
#include "platform/drawing.h"
#include "platform/fatal_error.h"
#include "platform/sprite_buffer.h"
#include "platform/text_grid.h"

namespace korv {
namespace {

// A panel like the battle's: short texts at the left, a ratio, a number with no line end.
TextBlock panel(long points) {
    TextBlock block;
    block.print(2, 7, "You:", true);
    block.at(3, 3);
    block.appendNumber(95);
    block.append("/");
    block.appendNumber(250);
    block.end(true);
    block.at(13, 6);
    block.appendNumber(points);
    block.end(false);
    return block;
}

// A screen and its grid, printing blocks either through printBlock or text by text.
struct Screen {
    Framebuffer fb;
    TextGrid grid{fb};

    void printPlainly(const TextBlock& block) {
        for (int i = 0; i < block.size(); ++i) {
            const TextBlock::Text& t = block.text(i);
            grid.locate(t.row, t.column);
            grid.print(block.bytes(t), t.lineEnd);
        }
    }
};

// What may happen to the panel's cells between two frames.
struct Disturbance {
    const char* name;
    std::function<void(Screen&)> apply;
};

void PrintTo(const Disturbance& d, std::ostream* os) {
    *os << d.name;
}

void putStripes(Screen& s, int x, int y) {
    Framebuffer source;
    for (int i = 0; i < 12; ++i) source.at(i, 0) = source.at(i, 1) = static_cast<std::uint8_t>(i);
    SpriteBuffer sprite;
    sprite.capture(source, 0, 0, 11, 1);
    sprite.putXor(s.fb, x, y);
}

const Disturbance kDisturbances[] = {
    {"Nothing", [](Screen&) {}},
    {"ASpriteOverACell", [](Screen& s) { putStripes(s, 50, 20); }},
    {"ASpriteOverTheLastCell", [](Screen& s) { putStripes(s, 60, 13 * 16 + 15); }},
    {"ASpriteBesideTheCells", [](Screen& s) { putStripes(s, 300, 20); }},
    {"ABeamOverACell",
     [](Screen& s) {
         Framebuffer source;
         for (int y = 0; y < 40; ++y) source.at(0, y) = 9;
         SpriteBuffer beam;
         beam.capture(source, 0, 0, 0, 39);
         beam.putXor(s.fb, 30, 40);
     }},
    {"APixel", [](Screen& s) { plotPixel(s.fb, 57, 38, 12); }},
    {"ALine", [](Screen& s) { drawLine(s.fb, 0, 0, 100, 200, 3); }},
    {"ABox", [](Screen& s) { drawBox(s.fb, 40, 30, 60, 50, 5); }},
    {"AFilledBox", [](Screen& s) { fillBox(s.fb, 40, 30, 60, 50, 5); }},
    {"ACircle", [](Screen& s) { drawCircle(s.fb, 60, 64, 20, 14); }},  // its centre on no text
    {"APaint", [](Screen& s) { floodFill(s.fb, 300, 300, 2, 2); }},
    {"APrintOverACell",
     [](Screen& s) {
         s.grid.locate(3, 5);
         s.grid.print("#", false);
     }},
    {"APrintOverACellInTheSameColour",
     [](Screen& s) {
         s.grid.locate(2, 7);
         s.grid.print("Y", false);
     }},
    {"APrintThatWrapsOntoACell",
     [](Screen& s) {
         s.grid.locate(1, 75);
         s.grid.print("wrapping round", false);
     }},
    {"AnotherColour", [](Screen& s) { s.grid.setColour(12); }},
    {"AScroll",
     [](Screen& s) {
         s.grid.locate(30, 1);
         s.grid.print("x", true);
     }},
    {"AClearedScreen",
     [](Screen& s) {
         s.fb.pixels.fill(0);
         s.fb.changed();
         s.grid.home();
     }},
    {"TheCharactersForgotten", [](Screen& s) { s.grid.home(); }},
    {"AnotherGridsCharacters",
     [](Screen& s) {
         Screen other;
         other.grid.locate(3, 4);
         other.grid.print("abc", false);
         s.grid.takeStateOf(other.grid);
     }},
    {"ACopiedScreen",
     [](Screen& s) {
         Screen other;
         fillBox(other.fb, 0, 0, 639, 479, 6);
         other.grid.locate(2, 7);
         other.grid.print("Who?", true);
         s.fb.pixels = other.fb.pixels;
         s.fb.changed();
         s.grid.takeStateOf(other.grid);
     }},
};

class TextBlockAfter : public ::testing::TestWithParam<Disturbance> {};

// Frame after frame: the panel, the disturbance, the panel, a new score, the old score back.
TEST_P(TextBlockAfter, LeavesTheScreenAsPrintingEveryTextWould) {
    Screen byBlock, plainly;
    for (Screen* s : {&byBlock, &plainly}) fillBox(s->fb, 0, 0, 639, 479, 1);
    const TextBlock frames[] = {panel(42), panel(42), panel(7), panel(42), panel(42)};
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        if (f == 1) {
            GetParam().apply(byBlock);
            GetParam().apply(plainly);
        }
        byBlock.grid.printBlock(frames[f]);
        plainly.printPlainly(frames[f]);
        ASSERT_TRUE(byBlock.fb.pixels == plainly.fb.pixels);
        ASSERT_EQ(byBlock.grid.dumpUtf8(), plainly.grid.dumpUtf8());
        ASSERT_EQ(byBlock.grid.row(), plainly.grid.row());
        ASSERT_EQ(byBlock.grid.column(), plainly.grid.column());
    }
}

INSTANTIATE_TEST_SUITE_P(Disturbances, TextBlockAfter, ::testing::ValuesIn(kDisturbances),
                         test::PrintedCaseName());

// Texts that share cells, run past their row or scroll the screen are printed whole every time: one
// of them printed alone, or a look at its own cells alone, would leave others as they were.
TEST(TextBlock, OverlappingWrappingAndScrollingTextsArePrintedEveryTime) {
    const auto block = [](std::string_view first, std::string_view second) {
        TextBlock b;
        b.print(4, 10, first, false);
        if (!second.empty()) b.print(4, 12, second, false);
        return b;
    };
    TextBlock wrapping;
    wrapping.print(4, 76, "0123456789", true);
    TextBlock scrolling;
    scrolling.print(30, 1, "bottom", true);
    struct Case {
        const char* name;
        TextBlock before, after;
        int stripesX, stripesY;  // drawn over between the two, unless negative
    };
    const Case cases[] = {
        // The first text changes and is printed over the second, which did not.
        {"overlapping", block("abcdef", "XY"), block("abcdeg", "XY"), -1, -1},
        // The row below holds the wrapped end.
        {"wrapping", wrapping, wrapping, 0, 4 * 16 + 4},
        // Each print moves the screen up a row: the text again at the bottom is a new cell.
        {"scrolling", scrolling, scrolling, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen byBlock, plainly;
        byBlock.grid.printBlock(c.before);
        plainly.printPlainly(c.before);
        if (c.stripesX >= 0)
            for (Screen* s : {&byBlock, &plainly}) putStripes(*s, c.stripesX, c.stripesY);
        byBlock.grid.printBlock(c.after);
        plainly.printPlainly(c.after);
        EXPECT_TRUE(byBlock.fb.pixels == plainly.fb.pixels);
        EXPECT_EQ(byBlock.grid.dumpUtf8(), plainly.grid.dumpUtf8());
    }
}

TEST(TextBlock, MoreThanItHoldsIsAFatalError) {
    TextBlock block;
    for (int i = 0; i < TextBlock::kMostTexts; ++i) block.print(1, 1, "x", false);
    EXPECT_THROW(block.print(1, 1, "x", false), FatalError);
    TextBlock bytes;
    bytes.at(1, 1);
    EXPECT_THROW(bytes.append(std::string(TextBlock::kMostBytes + 1, 'x')), FatalError);
}

}  // namespace
}  // namespace korv
