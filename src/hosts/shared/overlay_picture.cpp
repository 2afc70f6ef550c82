#include "hosts/shared/overlay_picture.h"

#include <algorithm>

#include "hosts/shared/png_writer.h"
#include "platform/cp866.h"
#include "platform/font.h"
#include "platform/framebuffer.h"

namespace korv {
namespace {

// Colours of the standard 16, as the game's own boxes use them: white text and a yellow
// heading on blue, or on red for trouble, in a frame of the heading's colour.
constexpr std::uint8_t kBlue = 1, kRed = 4, kYellow = 14, kWhite = 15;
// Around the text: two columns each side, half a row above and below, and the frame between.
constexpr int kMarginX = 2 * kGlyphWidth;
constexpr int kMarginY = kGlyphHeight / 2;
constexpr int kFrameInset = 4;
constexpr int kFrameWidth = 2;

// Text from outside (a host's reason) may hold control characters, which the font draws as
// pictures; they show as '?'.
std::string shownBytes(const std::string& utf8) {
    std::string text = utf8ToCp866(utf8);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
}

// Cuts `text` into rows of at most kMostColumns, at spaces where it can.
void wrap(const std::string& text, std::vector<std::string>& rows) {
    std::string_view rest(text);
    do {
        if (rest.size() <= static_cast<std::size_t>(OverlayPicture::kMostColumns)) {
            rows.emplace_back(rest);
            return;
        }
        std::size_t cut = rest.rfind(' ', OverlayPicture::kMostColumns);
        const bool atSpace = cut != std::string_view::npos && cut > 0;
        if (!atSpace) cut = OverlayPicture::kMostColumns;
        rows.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(atSpace ? cut + 1 : cut);
    } while (!rest.empty());
}

}  // namespace

const std::array<std::array<std::uint8_t, 3>, 16>& standardRgb() {
    static const auto rgb = [] {
        std::array<std::array<std::uint8_t, 3>, 16> out{};
        const auto levels = standardColours();
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {widenLevel(levels[i].red), widenLevel(levels[i].green),
                      widenLevel(levels[i].blue)};
        return out;
    }();
    return rgb;
}

OverlayPicture::OverlayPicture(const SessionOverlay& overlay) {
    for (const std::string& line : overlay.lines) {
        wrap(shownBytes(line), rows_);
        if (headingRows_ == 0) headingRows_ = rows_.size();
    }
    if (rows_.size() > kMostRows) rows_.resize(kMostRows);
    if (rows_.empty()) return;
    std::size_t columns = 0;
    for (const std::string& row : rows_) columns = std::max(columns, row.size());
    width_ = static_cast<int>(columns) * kGlyphWidth + 2 * kMarginX;
    height_ = static_cast<int>(rows_.size()) * kGlyphHeight + 2 * kMarginY;
    // On whole pixels of the picture's centre, even at a shrunk scale.
    x_ = (kScreenWidth - width_) / 2;
    y_ = (kScreenHeight - height_) / 2;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    draw(overlay.tone);
}

void OverlayPicture::fill(int left, int top, int w, int h, std::uint8_t colour) {
    for (int py = top; py < top + h; ++py)
        std::fill_n(pixels_.begin() + py * width_ + left, w, colour);
}

void OverlayPicture::draw(SessionOverlay::Tone tone) {
    const std::uint8_t ground = tone == SessionOverlay::Tone::Trouble ? kRed : kBlue;
    fill(0, 0, width_, height_, ground);
    const int in = kFrameInset, w = width_ - 2 * kFrameInset, h = height_ - 2 * kFrameInset;
    fill(in, in, w, kFrameWidth, kYellow);
    fill(in, in + h - kFrameWidth, w, kFrameWidth, kYellow);
    fill(in, in, kFrameWidth, h, kYellow);
    fill(in + w - kFrameWidth, in, kFrameWidth, h, kYellow);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::string& row = rows_[r];
        const std::uint8_t ink = r < headingRows_ ? kYellow : kWhite;
        // Each row centred in the box, on whole columns.
        const int left = (width_ - static_cast<int>(row.size()) * kGlyphWidth) / 2;
        const int top = kMarginY + static_cast<int>(r) * kGlyphHeight;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const auto& glyph = kFont8x16[static_cast<unsigned char>(row[c])];
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < kGlyphWidth; ++gx)
                    if (glyph[gy] & (0x80 >> gx))
                        pixels_[(top + gy) * width_ + left + static_cast<int>(c) * kGlyphWidth +
                                gx] = ink;
        }
    }
}

}  // namespace korv
