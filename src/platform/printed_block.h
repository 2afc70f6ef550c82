#pragma once

#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/text_block.h"

namespace korv {

// What the text grid's last block left on the screen: its texts, their colour and, through
// the framebuffer's guard, which of their cells anything has drawn over since. A text of a
// new block that is the one recorded at its place, in the same colour, over cells nothing
// has reached since, would be printed over itself: it would change no pixel, no character.
class PrintedBlock {
  public:
    static_assert(TextBlock::kMostTexts <= GuardedAreas::kMostAreas);

    // Records `block`, just printed in `colour` onto `fb`, and has `fb` watch each text's
    // cells from now on. A block whose texts wrap, scroll or share cells is not recorded:
    // one of its texts printed alone would not be the whole story of its cells.
    void record(const TextBlock& block, int colour, Framebuffer& fb);
    // The grid's characters changed without a print (a clear, a copied grid).
    void forget() { valid_ = false; }

    // Text `i` of `block` in `colour` is the one recorded at its place, and nothing has
    // reached its cells since, as far as `fb` can tell.
    bool stillShows(const TextBlock& block, int i, int colour, const Framebuffer& fb) const {
        const GuardedAreas& g = fb.guarded;
        return valid_ && g.keeper == this && g.stamp == stamp_ &&
               (g.touched & (std::uint32_t{1} << i)) == 0 && sameText(block, i, colour);
    }

  private:
    bool sameText(const TextBlock& block, int i, int colour) const;

    bool valid_ = false;
    // `block_` keeps to its cells; checked once for each block that differs from the last.
    bool keepsToItsCells_ = false;
    TextBlock block_;
    int colour_ = 0;
    std::uint64_t stamp_ = 0;
};

}  // namespace korv
