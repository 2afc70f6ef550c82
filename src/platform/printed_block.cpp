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

PixelRect cellsOf(const Span& s) {
    if (s.length == 0) return {};
    return {(s.column - 1) * kGlyphWidth, (s.row - 1) * kGlyphHeight,
            s.lastColumn() * kGlyphWidth - 1, s.row * kGlyphHeight - 1};
}

}  // namespace

void PrintedBlock::record(const TextBlock& block, int colour, Framebuffer& fb) {
    GuardedAreas& g = fb.guarded;
    const bool guardIsMine = g.keeper == this && g.stamp == stamp_;
    const bool sameBlock = block == block_;
    if (!sameBlock) {
        block_ = block;
        keepsToItsCells_ = textsKeepToTheirCells(block);
    }
    valid_ = keepsToItsCells_;
    if (!valid_) return;
    colour_ = colour;
    if (!sameBlock || !guardIsMine) {
        g.count = block.size();
        g.bounds = {kScreenWidth, kScreenHeight, -1, -1};
        for (int i = 0; i < block.size(); ++i) {
            const PixelRect r = cellsOf(spanOf(block.text(i)));
            g.areas[i] = r;
            if (r.x1 > r.x2) continue;
            g.bounds = {std::min(g.bounds.x1, r.x1), std::min(g.bounds.y1, r.y1),
                        std::max(g.bounds.x2, r.x2), std::max(g.bounds.y2, r.y2)};
        }
        g.keeper = this;
    }
    g.touched = 0;
    g.stamp = ++stamp_;
}

bool PrintedBlock::sameText(const TextBlock& block, int i, int colour) const {
    if (colour != colour_ || i >= block_.size()) return false;
    const TextBlock::Text& now = block.text(i);
    const TextBlock::Text& then = block_.text(i);
    return now.row == then.row && now.column == then.column && now.lineEnd == then.lineEnd &&
           block.bytes(now) == block_.bytes(then);
}

}  // namespace korv
