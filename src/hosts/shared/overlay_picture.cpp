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
        const bool heading = rows_.empty();
        wrap(shownBytes(line), rows_);
        styles_.resize(rows_.size(), Style{heading ? kYellow : kWhite, std::nullopt, true});
    }
    if (rows_.size() > kMostRows) rows_.resize(kMostRows);
    if (rows_.empty()) return;
    place(0);
    draw(overlay.tone == SessionOverlay::Tone::Trouble ? kRed : kBlue);
}

OverlayPicture::OverlayPicture(const std::vector<OverlayRow>& rows, int columns) {
    for (const OverlayRow& row : rows) {
        if (rows_.size() == kMostListedRows) break;
        std::string text = shownBytes(row.text);
        if (text.size() > static_cast<std::size_t>(columns)) text.resize(columns);
        rows_.push_back(std::move(text));
        styles_.push_back(Style{row.ink, row.band, row.centred});
    }
    if (rows_.empty()) return;
    place(static_cast<std::size_t>(columns));
    draw(kBlue);
}

std::optional<std::size_t> OverlayPicture::rowAt(int py) const {
    const int inside = py - y_ - kMarginY;
    if (empty() || inside < 0) return std::nullopt;
    const auto row = static_cast<std::size_t>(inside / kGlyphHeight);
    return row < rows_.size() ? std::optional(row) : std::nullopt;
}

void OverlayPicture::place(std::size_t columns) {
    for (const std::string& row : rows_) columns = std::max(columns, row.size());
    width_ = static_cast<int>(columns) * kGlyphWidth + 2 * kMarginX;
    height_ = static_cast<int>(rows_.size()) * kGlyphHeight + 2 * kMarginY;
    // On whole pixels of the picture's centre, even at a shrunk scale.
    x_ = (kScreenWidth - width_) / 2;
    y_ = (kScreenHeight - height_) / 2;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

void OverlayPicture::fill(int left, int top, int w, int h, std::uint8_t colour) {
    for (int py = top; py < top + h; ++py)
        std::fill_n(pixels_.begin() + py * width_ + left, w, colour);
}

void OverlayPicture::draw(std::uint8_t ground) {
    fill(0, 0, width_, height_, ground);
    const int in = kFrameInset, w = width_ - 2 * kFrameInset, h = height_ - 2 * kFrameInset;
    fill(in, in, w, kFrameWidth, kYellow);
    fill(in, in + h - kFrameWidth, w, kFrameWidth, kYellow);
    fill(in, in, kFrameWidth, h, kYellow);
    fill(in + w - kFrameWidth, in, kFrameWidth, h, kYellow);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const std::string& row = rows_[r];
        const Style& style = styles_[r];
        const int top = kMarginY + static_cast<int>(r) * kGlyphHeight;
        // A picked-out row's band runs between the frame's sides.
        if (style.band)
            fill(in + kFrameWidth + 2, top, w - 2 * kFrameWidth - 4, kGlyphHeight, *style.band);
        // On whole columns: centred in the box, or after the left margin.
        const int left =
            style.centred ? (width_ - static_cast<int>(row.size()) * kGlyphWidth) / 2 : kMarginX;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const auto& glyph = kFont8x16[static_cast<unsigned char>(row[c])];
            for (int gy = 0; gy < kGlyphHeight; ++gy)
                for (int gx = 0; gx < kGlyphWidth; ++gx)
                    if (glyph[gy] & (0x80 >> gx))
                        pixels_[(top + gy) * width_ + left + static_cast<int>(c) * kGlyphWidth +
                                gx] = style.ink;
        }
    }
}

}  // namespace korv
