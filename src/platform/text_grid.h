#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"
#include "platform/printed_block.h"
#include "platform/text_block.h"
#include "platform/text_cells.h"

namespace korv {

// The 80x30 grid of 8x16 cells over the framebuffer. Printing redraws each cell whole (the
// glyph in the text colour, the rest colour 0), wraps at column 80 and scrolls the whole
// screen up one text row when a line end or a wrap passes row 30.
class TextGrid {
  public:
    explicit TextGrid(Framebuffer& fb) : fb_(fb) { clearShadow(); }

    // Cursor to row 1, column 1 and an empty shadow: what clearing the screen does.
    void home();
    void locate(int row, int column);
    void setColour(int colour) { colour_ = colour; }
    int colour() const { return colour_; }
    int row() const { return row_; }
    // 81 after a print has filled column 80: the line is full and the next character goes
    // to column 1 of the next row (scrolling only then, so the bottom-right cell can be
    // printed without losing the top row).
    int column() const { return column_; }

    void print(std::string_view cp866, bool lineEnd);
    // Each text of the block as locate and print would put it. A block that would draw only
    // what its cells already show (the same texts in the same colour as the last block, over
    // cells nothing has touched since) moves the cursor and draws nothing.
    void printBlock(const TextBlock& block);
    void newLine();
    // Moves to the next print zone, the next column 1 + 14k after the cursor (15, 29, ... 71),
    // blanking the cells it passes; from column 71 on, that is column 1 of the next row.
    void nextZone();
    // Line input's erase: the cursor back one cell (to the end of the row above from column
    // 1) and that cell blanked.
    void backspace();

    // The character last printed in a cell since the last clear; a blank where none.
    char cell(int row, int column) const { return shadow_[row - 1][column - 1]; }
    // The 30 rows as UTF-8 text lines, each ended by '\n', trailing blanks kept.
    std::string dumpUtf8() const;
    void clearShadow();
    // Cursor, colour and shadow as `other` has them; the cells themselves are in the
    // framebuffer, which is copied on its own.
    void takeStateOf(const TextGrid& other);

  private:
    // The pixels of the next `count` cells a print would draw from the cursor on.
    PixelRect cellsAhead(std::size_t count) const;
    void putGlyph(std::uint8_t code);
    void drawCell(int row, int column, std::uint8_t code);
    void scrollUp();

    Framebuffer& fb_;
    int row_ = 1;
    int column_ = 1;
    int colour_ = 15;
    TextShadow shadow_{};
    // Not taken over by takeStateOf: it is checked against the cells before it is trusted.
    PrintedBlock lastBlock_;
};

}  // namespace korv
