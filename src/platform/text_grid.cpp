#include "platform/text_grid.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/cp866.h"
#include "platform/drawing.h"
#include "platform/font.h"

namespace korv {

void TextGrid::clearShadow() {
    for (auto& row : shadow_) row.fill(' ');
    lastBlock_.forget();
}

void TextGrid::takeStateOf(const TextGrid& other) {
    row_ = other.row_;
    column_ = other.column_;
    colour_ = other.colour_;
    shadow_ = other.shadow_;
    lastBlock_.forget();
}

void TextGrid::home() {
    row_ = 1;
    column_ = 1;
    clearShadow();
}

void TextGrid::locate(int row, int column) {
    row_ = std::clamp(row, 1, kTextRows);
    column_ = std::clamp(column, 1, kTextColumns);
}

namespace {

// Each glyph row byte spread to eight pixel bytes of 0xFF or 0 in screen order, so a cell
// row is one 64-bit mask and store instead of eight tests.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) {
                const int byte = std::endian::native == std::endian::little ? x : 7 - x;
                masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
            }
    return masks;
}();

}  // namespace

void TextGrid::drawCell(int row, int column, std::uint8_t code) {
    const std::uint64_t ink = drawnColour(colour_) * 0x0101010101010101ull;
    const auto& glyph = kFont8x16[code];
    std::uint8_t* dst = &fb_.at((column - 1) * kGlyphWidth, (row - 1) * kGlyphHeight);
    for (int y = 0; y < kGlyphHeight; ++y, dst += kScreenWidth) {
        const std::uint64_t pixels = kRowMasks[glyph[y]] & ink;
        std::memcpy(dst, &pixels, sizeof pixels);
    }
    shadow_[row - 1][column - 1] = static_cast<char>(code);
}

void TextGrid::putGlyph(std::uint8_t code) {
    if (column_ > kTextColumns) newLine();  // the wrap a full row left pending
    drawCell(row_, column_, code);
    ++column_;
}

void TextGrid::print(std::string_view cp866, bool lineEnd) {
    const PixelRect drawn = cellsAhead(cp866.size());
    for (const char ch : cp866) putGlyph(static_cast<std::uint8_t>(ch));
    // After text that filled its row the line end is that row's wrap: no empty row follows.
    if (lineEnd) newLine();
    fb_.changed(drawn);
}

PixelRect TextGrid::cellsAhead(std::size_t count) const {
    if (count == 0) return {};
    const std::size_t room =
        column_ > kTextColumns ? 0 : static_cast<std::size_t>(kTextColumns - column_ + 1);
    // A print that wraps goes on in the rows below, or scrolls the whole screen.
    if (count > room) return {0, 0, kScreenWidth - 1, kScreenHeight - 1};
    const int last = column_ + static_cast<int>(count) - 1;
    return {(column_ - 1) * kGlyphWidth, (row_ - 1) * kGlyphHeight, last * kGlyphWidth - 1,
            row_ * kGlyphHeight - 1};
}

void TextGrid::printBlock(const TextBlock& block) {
    // Text by text, each left out only if its cells hold at that moment what its print would
    // leave there: the screen is then at every step what printing each text would make it.
    // (A text printed before may have reached a later one's cells; that is seen too.)
    bool drew = false;
    for (int i = 0; i < block.size(); ++i) {
        const TextBlock::Text& t = block.text(i);
        locate(t.row, t.column);
        if (lastBlock_.stillShows(block, i, colour_, fb_)) {
            column_ += t.length;  // a recorded text ends within its row
            if (t.lineEnd) newLine();
            continue;
        }
        print(block.bytes(t), t.lineEnd);
        drew = true;
    }
    if (!drew && block.size() > 0) fb_.changed(PixelRect{});  // counted as the prints would be
    lastBlock_.record(block, colour_, fb_);
}

void TextGrid::newLine() {
    column_ = 1;
    if (row_ < kTextRows) {
        ++row_;
        fb_.changed(PixelRect{});  // only the cursor moved
    } else {
        scrollUp();
    }
}

void TextGrid::nextZone() {
    constexpr int kZoneWidth = 14;
    if (column_ > kTextColumns) newLine();
    const int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    if (next > kTextColumns) {
        // Like a print that runs past the row: blank to its end, go on at the next row.
        while (column_ <= kTextColumns) {
            drawCell(row_, column_, ' ');
            ++column_;
        }
        fb_.changed();
        newLine();
        return;
    }
    while (column_ < next) {
        drawCell(row_, column_, ' ');
        ++column_;
    }
    fb_.changed();
}

void TextGrid::backspace() {
    if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = kTextColumns;
    } else {
        return;
    }
    drawCell(row_, std::min(column_, kTextColumns), ' ');
    fb_.changed();
}

void TextGrid::scrollUp() {
    constexpr std::size_t kRowBytes = static_cast<std::size_t>(kScreenWidth) * kGlyphHeight;
    std::memmove(fb_.pixels.data(), fb_.pixels.data() + kRowBytes, fb_.pixels.size() - kRowBytes);
    std::memset(fb_.pixels.data() + fb_.pixels.size() - kRowBytes, 0, kRowBytes);
    std::move(shadow_.begin() + 1, shadow_.end(), shadow_.begin());
    shadow_.back().fill(' ');
    fb_.changed();
}

std::string TextGrid::dumpUtf8() const {
    std::string out;
    for (const auto& row : shadow_) {
        out += cp866ToUtf8(std::string_view(row.data(), row.size()));
        out += '\n';
    }
    return out;
}

}  // namespace korv
