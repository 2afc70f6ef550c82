// The page's RGBA copy of the picture: which rows it makes anew and hands to the canvas, and
// that the copy always equals the game's picture where nothing was drawn over it.

#include "hosts/web/page_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "hosts/shared/png_writer.h"

namespace korv {
namespace {

// The whole copy against a fresh conversion of `fb`.
void expectCopyOf(const PagePicture& picture, const Framebuffer& fb) {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
        const PaletteEntry& e = fb.palette[fb.pixels[i]];
        const std::uint32_t wanted = std::uint32_t{widenLevel(e.red)} |
                                     std::uint32_t{widenLevel(e.green)} << 8 |
                                     std::uint32_t{widenLevel(e.blue)} << 16 | 0xFF000000u;
        ASSERT_EQ(picture.rgba()[i], wanted) << "pixel " << i;
    }
}

struct Made {
    std::unique_ptr<Framebuffer> fb = std::make_unique<Framebuffer>();
    PagePicture picture;
    Made() {
        for (int i = 0; i < 16; ++i)
            fb->palette[i] = {std::uint8_t(i * 4), 7, std::uint8_t(63 - i)};
        fb->at(5, 5) = 3;
        picture.convert(*fb);
    }
};

TEST(PagePicture, TheFirstConversionPutsEveryRow) {
    Made m;
    const PagePicture::Rows rows = m.picture.takeRowsToPut();
    EXPECT_EQ(rows.top, 0);
    EXPECT_EQ(rows.bottom, kScreenHeight);
    expectCopyOf(m.picture, *m.fb);
    EXPECT_TRUE(m.picture.takeRowsToPut().empty()) << "a take forgets what it took";
}

TEST(PagePicture, PutsTheRowsThatChangedAndNoOthers) {
    const struct {
        const char* what;
        void (*change)(Framebuffer&);
        int top, bottom;  // the rows to put; equal when none
    } cases[] = {
        {"nothing changed", [](Framebuffer&) {}, 0, 0},
        {"one pixel of row 7", [](Framebuffer& fb) { fb.at(639, 7) = 9; }, 7, 8},
        {"rows 10 and 200", [](Framebuffer& fb) { fb.at(0, 10) = fb.at(320, 200) = 2; }, 10, 201},
        {"the last row", [](Framebuffer& fb) { fb.at(3, 479) = 1; }, 479, 480},
        {"a colour of the table only", [](Framebuffer& fb) { fb.palette[200].red = 1; }, 0, 480},
    };
    for (const auto& c : cases) {
        Made m;
        m.picture.takeRowsToPut();
        c.change(*m.fb);
        m.picture.convert(*m.fb);
        const PagePicture::Rows rows = m.picture.takeRowsToPut();
        if (c.top == c.bottom) {
            EXPECT_TRUE(rows.empty()) << c.what;
        } else {
            EXPECT_EQ(rows.top, c.top) << c.what;
            EXPECT_EQ(rows.bottom, c.bottom) << c.what;
        }
        expectCopyOf(m.picture, *m.fb);
    }
}

// The page's script reads the picture between presents: rows it converted then are still
// the canvas's to get at the next present.
TEST(PagePicture, RowsConvertedBetweenPresentsAreStillPut) {
    Made m;
    m.picture.takeRowsToPut();
    m.fb->at(1, 42) = 5;
    m.picture.convert(*m.fb);  // a read of the picture
    m.picture.convert(*m.fb);  // the present, with nothing new
    const PagePicture::Rows rows = m.picture.takeRowsToPut();
    EXPECT_EQ(rows.top, 42);
    EXPECT_EQ(rows.bottom, 43);
}

// An overlay drawn into the copy is put, and the game's picture comes back under it at the
// next conversion, though the game's pixels there did not change.
TEST(PagePicture, RowsDrawnOverAreMadeAnewFromTheGame) {
    Made m;
    m.picture.takeRowsToPut();
    for (int y = 100; y < 120; ++y) m.picture.rgba()[y * kScreenWidth + 10] = 0xFF00FF00u;
    m.picture.drawnOver(100, 120);
    PagePicture::Rows rows = m.picture.takeRowsToPut();
    EXPECT_EQ(rows.top, 100);
    EXPECT_EQ(rows.bottom, 120);
    m.picture.convert(*m.fb);
    rows = m.picture.takeRowsToPut();
    EXPECT_EQ(rows.top, 100);
    EXPECT_EQ(rows.bottom, 120);
    expectCopyOf(m.picture, *m.fb);
}

}  // namespace
}  // namespace korv
