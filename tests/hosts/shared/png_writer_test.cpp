/*
 * Checks the PNG writer by a round trip: a framebuffer with a few marked pixels is written to a
 * temporary file, read back through libpng as plain RGB and compared with the palette's colours. A
 * second test checks that a failed write throws and names the path.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "hosts/shared/png_writer.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

std::vector<png_byte> readRgb(const std::filesystem::path& path, png_uint_32& width,
                              png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure the sizes stay as the caller set them, here 0, so the size assertions stop the
    // test before a pixel is looked up in an empty vector.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return rgb;
}

TEST(PngWriter, ShowsEachPixelThroughThePaletteWidenedToEightBits) {
    Framebuffer fb;
    fb.palette[0] = {0, 0, 0};
    // Levels 0 to 63 widen to 0 to 255: 21 gives 85, 32 gives 130 and 62 gives 251, where a bare
    // shift by two bits would give 84, 128 and 248.
    fb.palette[1] = {63, 21, 42};
    fb.palette[200] = {1, 32, 62};
    fb.at(0, 0) = 1;
    fb.at(639, 0) = 200;
    fb.at(5, 479) = 1;
    const auto path = std::filesystem::temp_directory_path() /
                      ("korv_png_writer_" + std::to_string(::getpid()) + ".png");
    writePng(fb, path);

    png_uint_32 w = 0, h = 0;
    const auto rgb = readRgb(path, w, h);
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    const auto pixel = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 85, 170}));
    EXPECT_EQ(pixel(639, 0), (std::vector<int>{4, 130, 251}));
    EXPECT_EQ(pixel(5, 479), (std::vector<int>{255, 85, 170}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 0, 0}));
    std::filesystem::remove(path);
}

TEST(PngWriter, AnUnwritablePathIsAFatalErrorNamingIt) {
    Framebuffer fb;
    try {
        writePng(fb, "/nonexistent/dir/shot.png");
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/shot.png"), std::string::npos);
    }
}

}  // namespace
}  // namespace korv
