#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/session_overlay.h"

namespace korv {

// One row of a box drawn row by row (the window's online panel): UTF-8 text in a standard
// colour, on a band of another where the row is picked out, at the box's left or centred.
struct OverlayRow {
    std::string text;
    std::uint8_t ink = 15;
    std::optional<std::uint8_t> band;
    bool centred = false;
};

// A session overlay as the window and the page draw it over the picture: a box in the game's
// own 8x16 font and standard 16 colours, in picture pixels, so that it scales with the picture
// and looks of a piece with the game's screens. Its colours are the standard ones whatever the
// game's colour table holds at the moment.
class OverlayPicture {
  public:
    // The widest line in text columns; longer ones wrap at their spaces.
    static constexpr int kMostColumns = 64;
    // The most rows it shows: a long text from outside is cut, the picture stays in view.
    static constexpr std::size_t kMostRows = 20;
    // The most rows of a box drawn row by row: the picture's 30 less the box's margins.
    static constexpr std::size_t kMostListedRows = 28;

    OverlayPicture() = default;  // nothing over the picture
    explicit OverlayPicture(const SessionOverlay& overlay);
    // A box of these rows as they are, each cut at `columns`, on blue in a yellow frame.
    OverlayPicture(const std::vector<OverlayRow>& rows, int columns);

    bool empty() const { return width_ == 0; }
    // The box, in picture pixels.
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool covers(int px, int py) const {
        return px >= x_ && px < x_ + width_ && py >= y_ && py < y_ + height_;
    }
    // The standard colour (0-15) of picture pixel (px, py), which the box covers.
    std::uint8_t at(int px, int py) const { return pixels_[(py - y_) * width_ + (px - x_)]; }
    // The row shown at picture row `py`, or nothing where no row is.
    std::optional<std::size_t> rowAt(int py) const;
    // The CP866 text rows it shows, after wrapping.
    const std::vector<std::string>& rows() const { return rows_; }

  private:
    struct Style {
        std::uint8_t ink;
        std::optional<std::uint8_t> band;
        bool centred;
    };
    // Sizes the box to its rows (at least `columns` wide) in the middle of the picture.
    void place(std::size_t columns);
    void draw(std::uint8_t ground);
    void fill(int left, int top, int w, int h, std::uint8_t colour);

    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::vector<std::string> rows_;
    std::vector<Style> styles_;  // one a row
    std::vector<std::uint8_t> pixels_;
};

// The 8-bit red, green and blue of the standard colours, as the game's screens show them.
const std::array<std::array<std::uint8_t, 3>, 16>& standardRgb();

}  // namespace korv
