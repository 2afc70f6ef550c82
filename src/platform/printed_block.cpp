#include "platform/printed_block.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/text_cells.h"

namespace korv {
namespace {

// The cells a text covers, from where locate puts the cursor for it: one row, `length` cells.
struct Span {
    int row;
    int column;
    int length;
    int lastColumn() const { return column + length - 1; }
};

Span spanOf(const TextBlock::Text& t) {
    return {std::clamp(t.row, 1, kTextRows), std::clamp(t.column, 1, kTextColumns), t.length};
}

// A text that runs past column 80 wraps, and a line end on the last row scrolls the whole
// screen; two texts that share a cell draw it in turn. Either way one text's print is not
// the whole story of its cells.
bool textsKeepToTheirCells(const TextBlock& block) {
    for (int i = 0; i < block.size(); ++i) {
        const Span s = spanOf(block.text(i));
        if (s.lastColumn() > kTextColumns) return false;
        if (block.text(i).lineEnd && s.row == kTextRows) return false;
        for (int j = 0; j < i; ++j) {
            const Span o = spanOf(block.text(j));
            if (o.row == s.row && o.column <= s.lastColumn() && s.column <= o.lastColumn())
                return false;
        }
    }
    return true;
}

// The pixels of every cell the block covers, and those between them.
PixelRect cellsOf(const TextBlock& block) {
    PixelRect r{kScreenWidth, kScreenHeight, -1, -1};
    for (int i = 0; i < block.size(); ++i) {
        const Span s = spanOf(block.text(i));
        if (s.length == 0) continue;
        r.x1 = std::min(r.x1, (s.column - 1) * kGlyphWidth);
        r.x2 = std::max(r.x2, s.lastColumn() * kGlyphWidth - 1);
        r.y1 = std::min(r.y1, (s.row - 1) * kGlyphHeight);
        r.y2 = std::max(r.y2, s.row * kGlyphHeight - 1);
    }
    return r;
}

}  // namespace

void PrintedBlock::record(const TextBlock& block, int colour, Framebuffer& fb) {
    valid_ = textsKeepToTheirCells(block);
    if (!valid_) return;
    block_ = block;
    colour_ = colour;
    cells_ = cellsOf(block);
    fb.guarded = cells_;
    changes_ = fb.guardedChanges;
}

bool PrintedBlock::sameText(const TextBlock& block, int i, int colour) const {
    if (!valid_ || colour != colour_ || i >= block_.size()) return false;
    const TextBlock::Text& now = block.text(i);
    const TextBlock::Text& then = block_.text(i);
    return now.row == then.row && now.column == then.column && now.lineEnd == then.lineEnd &&
           block.bytes(now) == block_.bytes(then);
}

}  // namespace korv
