// The nine built pictures: each loads, has the size of what is cut from it, keeps to the 16
// colours, and the blast pictures end a blast clean.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assets/model_slots.h"
#include "assets/models.h"
#include "assets/pcx_loader.h"
#include "assets_fixture.h"
#include "platform/drawing.h"

namespace korv::test {
namespace {

using PicturesTest = AssetsTest;

std::string builtPicture(std::string_view name) {
    std::ifstream in(std::filesystem::path(KORVALIDY_GAME_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int word(const std::string& b, int at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) |
                                     static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The colour indices of a picture's data, decoded here on their own: the screen cannot show
// an index above 15, since it draws those as 15.
std::vector<int> decodedIndices(const std::string& b) {
    const int width = word(b, 8) - word(b, 4) + 1, height = word(b, 10) - word(b, 6) + 1;
    const int bytesPerLine = word(b, 66);
    std::vector<int> out;
    std::size_t at = 128;
    const auto next = [&] { return static_cast<std::uint8_t>(b.at(at++)); };
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < bytesPerLine;) {
            int n = 1, v = next();
            if (v > 192) n = v - 192, v = next();
            for (int k = 0; k < n; ++k, ++c)
                if (c < width) out.push_back(v);
        }
    return out;
}

// The rectangle a slot's picture must fill: its capture, or for the sheet the box around
// the twelve captures.
Rect pictureRect(const ModelSlot& slot) {
    if (slot.capture.buffer) return slot.capture.rect;
    Rect box{slot.x, slot.y, slot.x, slot.y};
    for (const Capture& c : kSheetCaptures)
        box.x2 = std::max(box.x2, c.rect.x2), box.y2 = std::max(box.y2, c.rect.y2);
    return box;
}

TEST_F(PicturesTest, EveryPictureLoadsFillsItsRectangleAndUsesSixteenColours) {
    copyPictures();
    for (const ModelSlot& slot : kModelSlots) {
        SCOPED_TRACE(std::string(slot.file));
        const std::string bytes = builtPicture(slot.file);
        ASSERT_GT(bytes.size(), 128u + 769u);
        const Rect r = pictureRect(slot);
        EXPECT_EQ(word(bytes, 8) - word(bytes, 4) + 1, r.width());
        EXPECT_EQ(word(bytes, 10) - word(bytes, 6) + 1, r.height());
        EXPECT_EQ(r.x1, slot.x);
        EXPECT_EQ(r.y1, slot.y);
        const std::vector<int> indices = decodedIndices(bytes);
        EXPECT_EQ(indices.size(), std::size_t(r.width()) * r.height());
        EXPECT_LE(*std::max_element(indices.begin(), indices.end()), 15);
        EXPECT_GT(std::count_if(indices.begin(), indices.end(), [](int v) { return v; }),
                  static_cast<long>(indices.size() / 8))
            << "hardly anything drawn";

        services_.setMode();
        ASSERT_EQ(loadPcx(services_, slot.x, slot.y, slot.file), kPcxDrawn);
        const auto standard = standardColours();
        for (int e = 0; e < 16; ++e) EXPECT_EQ(screen().palette[e], standard[e]) << e;
    }
}

// The sheet holds its small pictures inside their rectangles only, and each one is drawn.
TEST_F(PicturesTest, TheSheetKeepsItsPicturesInTheirRectangles) {
    copyPictures();
    const ModelSlot& sheet = kModelSlots[kSheetSlot];
    ASSERT_EQ(loadPcx(services_, sheet.x, sheet.y, sheet.file), kPcxDrawn);
    const Rect box = pictureRect(sheet);
    for (const Capture& c : kSheetCaptures) {
        int drawn = 0;
        for (int y = c.rect.y1; y <= c.rect.y2; ++y)
            for (int x = c.rect.x1; x <= c.rect.x2; ++x) drawn += pixel(x, y) != 0;
        EXPECT_GT(drawn, 0) << c.rect.x1 << "," << c.rect.y1;
    }
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) {
            const bool inside =
                std::any_of(kSheetCaptures.begin(), kSheetCaptures.end(), [&](const Capture& c) {
                    return x >= c.rect.x1 && x <= c.rect.x2 && y >= c.rect.y1 && y <= c.rect.y2;
                });
            if (!inside) {
                EXPECT_EQ(pixel(x, y), 0) << "stray pixel at " << x << "," << y;
            }
        }
}

// A battle draws a blast's circles with the circle routine and ends it with one put of the
// blast picture centred on them: the square must be black again.
TEST_F(PicturesTest, BlastPicturesEraseTheCirclesOfABlast) {
    copyPictures();
    loadModels(game_);
    struct Blast {
        const char* name;
        const SpriteBuffer& sprite;
        int lastRadius;
    };
    const Blast blasts[] = {{"rocket blast", game_.sprites.blastSprite, 5},
                            {"missile blast", game_.sprites.missileBlastSprite, 8}};
    for (const Blast& b : blasts) {
        SCOPED_TRACE(b.name);
        services_.clearScreen();
        const int cx = 200, cy = 300;
        for (int r = 0; r <= b.lastRadius; ++r) services_.circle(cx, cy, r, 11);
        EXPECT_EQ(b.sprite.width(), 2 * b.lastRadius + 1);
        EXPECT_EQ(b.sprite.height(), 2 * b.lastRadius + 1);
        services_.put(b.sprite, cx - b.lastRadius, cy - b.lastRadius);
        for (int y = cy - 20; y <= cy + 20; ++y)
            for (int x = cx - 20; x <= cx + 20; ++x) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    }
}

}  // namespace
}  // namespace korv::test
