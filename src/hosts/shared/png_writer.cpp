/*
 * Turns the indexed picture into packed RGB bytes in memory, then streams them through libpng into
 * a file. The writer opens and closes the file and owns the libpng structs, while the encoder only
 * fills them in and reports success or failure. Both sides share one state object, so whatever was
 * created and whatever went wrong is still known after libpng jumps out of the encoder.
 */
#include "hosts/shared/png_writer.h"

#include "platform/fatal_error.h"

// The browser build has no libpng (a page's screenshot is its canvas's own picture): there the
// writer only says so.
#if !KORVALIDY_PNG

namespace korv {

bool pngWriterBuilt() {
    return false;
}

void writePng(const Framebuffer&, const std::filesystem::path& path) {
    throw FatalError("cannot save " + path.string() + ": this build writes no PNG pictures");
}

}  // namespace korv

#else

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace korv {

bool pngWriterBuilt() {
    return true;
}

namespace {

// Lives in the caller of encode, outside the frame that calls setjmp, so its pointers and message
// keep their values across the long jump.
struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
};

// libpng requires that an error handler never return, so this one stores the text and jumps back
// to the setjmp in encode.
void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    state->error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything that touches setjmp lives in this one function with plain locals only, so the
// long jump back from libpng skips no destructor.
bool encode(std::FILE* file, png_bytep rgbRows, PngWriteState& state) {
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!state.png) {
        state.error = "out of memory";
        return false;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info) {
        state.error = "out of memory";
        return false;
    }
    // Must come before the libpng calls below: an error in one of them lands here a second time
    // with a nonzero value, and encode returns false.
    if (setjmp(png_jmpbuf(state.png))) return false;
    png_init_io(state.png, file);
    png_set_IHDR(state.png, state.info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    for (int y = 0; y < kScreenHeight; ++y)
        png_write_row(state.png, rgbRows + y * kScreenWidth * 3);
    png_write_end(state.png, state.info);
    return true;
}

}  // namespace

void writePng(const Framebuffer& fb, const std::filesystem::path& path) {
    std::array<std::array<std::uint8_t, 3>, 256> rgb{};
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = fb.palette[i];
        // Widening the palette once leaves only a lookup for each pixel. A level of 32 becomes 128
        // | 2 = 130.
        rgb[i] = {widenLevel(e.red), widenLevel(e.green), widenLevel(e.blue)};
    }
    // Three bytes a pixel with no padding between rows, as encode steps through them: pixel 5
    // fills bytes 15 to 17. Allocated before the file is opened, so running out of memory here
    // leaves no file behind.
    std::vector<png_byte> rows(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
        const auto& c = rgb[fb.pixels[i]];
        rows[i * 3] = c[0];
        rows[i * 3 + 1] = c[1];
        rows[i * 3 + 2] = c[2];
    }

    const std::string name = path.string();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        throw FatalError("cannot write the screenshot " + name + ": " +
                         std::generic_category().message(errno));
    }
    PngWriteState state;
    bool ok = encode(file, rows.data(), state);
    // Needed on success and failure alike; it accepts pointers that are still null when a create
    // call failed.
    png_destroy_write_struct(&state.png, &state.info);
    // Closing flushes the last buffered bytes, so a full disk may show only here. An earlier
    // libpng error keeps its own message.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        state.error = std::generic_category().message(errno);
    }
    if (!ok) {
        std::error_code ignored;
        // Removed only once closed. The error code overload does not throw on a failed removal, so
        // the real cause is what gets reported.
        std::filesystem::remove(path, ignored);
        throw FatalError("cannot write the screenshot " + name + ": " + state.error);
    }
}

}  // namespace korv

#endif  // KORVALIDY_PNG
