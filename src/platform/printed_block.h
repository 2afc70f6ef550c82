#pragma once

#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/text_block.h"

namespace korv {

// What the text grid's last block left on the screen: the block, its colour and, through the
// framebuffer's guard, whether anything has drawn over its cells since. A text of a new block
// that is the same as the one recorded at its place, in the same colour, over cells nothing
// has reached since, would be printed over itself: it changes no pixel and no character.
class PrintedBlock {
  public:
    // Records `block`, just printed in `colour` onto `fb`, and makes `fb` count the changes
    // that reach its cells from now on. A block whose texts wrap, scroll or overlap is not
    // recorded: one of its texts printed alone could change another's cells.
    void record(const TextBlock& block, int colour, Framebuffer& fb);
    // The grid's characters changed without a print (a clear, a copied grid).
    void forget() { valid_ = false; }

    // Nothing has reached the recorded cells since, as far as `fb` can tell.
    bool untouched(const Framebuffer& fb) const {
        return valid_ && fb.guardedChanges == changes_ && fb.guarded == cells_;
    }
    // Text `i` of `block` in `colour` is the one recorded at its place.
    bool sameText(const TextBlock& block, int i, int colour) const;

  private:
    bool valid_ = false;
    TextBlock block_;
    int colour_ = 0;
    PixelRect cells_;
    std::uint64_t changes_ = 0;
};

}  // namespace korv
