#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace korv {

// The page's RGBA copy of the game's indexed picture, converted row by row where the picture
// changed since the copy was last made: a battle changes a few rows of stars and ships a
// frame, and the browser's work per present (its texture upload, with software GL a large
// part of the page's cost) follows the rows put into the canvas. Plain C++, tested natively.
class PagePicture {
  public:
    // Rows [top, bottom) of the copy that the canvas has not been given yet.
    struct Rows {
        int top = 0;
        int bottom = 0;
        bool empty() const { return top >= bottom; }
    };

    // Brings the copy up to `fb`: the rows that differ from the last conversion, every row
    // after a change of the colour table, and the rows marked stale.
    void convert(const Framebuffer& fb);
    // Rows [top, bottom) no longer show the game's picture (something was drawn over them in
    // the copy): the next convert makes them anew.
    void markStale(int top, int bottom);
    // Rows [top, bottom) were drawn over in the copy (a session's overlay): they are put now
    // and made anew from the game's picture at the next convert.
    void drawnOver(int top, int bottom) {
        markStale(top, bottom);
        widen(top, bottom);
    }
    // The rows to put into the canvas since the last take, which then forgets them.
    Rows takeRowsToPut();
    // Every row is put again, as after the canvas lost its content.
    void putAll() { widen(0, kScreenHeight); }

    std::uint32_t* rgba() { return rgba_.data(); }
    const std::uint32_t* rgba() const { return rgba_.data(); }

  private:
    void widen(int top, int bottom);

    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
    // The indexed picture and the colour table the copy was made from.
    std::vector<std::uint8_t> indexed_ = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);
    std::array<PaletteEntry, 256> palette_{};
    bool made_ = false;
    Rows stale_;
    Rows toPut_;
};

}  // namespace korv
