/*
 * Decodes the embedded PNG to RGBA in memory and lends those pixels to a short-lived SDL surface
 * for the window's icon, returning early if a step fails.
 */
#include "hosts/sdl/window_icon.h"

#include <png.h>

#include <cstddef>
#include <vector>

namespace korv {

// The 48 pixel icon's PNG file, put into the program by the build (data/embed_file.cmake).
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

void setWindowIcon(SDL_Window* window) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPng_size)) return;
    // Must come before PNG_IMAGE_SIZE, which counts by this format: 48 x 48 x 4 = 9216 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return;
    }
    // The surface borrows the vector's memory, so `pixels` must outlive `icon`. RGBA32 means byte
    // order, matching libpng's on any endianness.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height), 32,
        static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)), SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace korv
