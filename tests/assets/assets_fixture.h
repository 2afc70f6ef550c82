#pragma once

// A game on the headless backend in a scratch directory of its own, and a builder of small
// PCX files for the loader's cases.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"
#include "support/scratch_directory.h"

namespace korv::test {

// The bytes of a PCX file: a 128-byte header, the encoded data as given, the marker and a
// 768-byte palette. Fields start as a valid 256-colour version 5 picture.
struct PcxFile {
    int manufacturer = 10, version = 5, encoding = 1, bitsPerPixel = 8, planes = 1;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0, bytesPerLine = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(768, 0);
    bool withPalette = true;

    // Width w, height h, bytes per line w: the common case.
    static PcxFile sized(int w, int h) {
        PcxFile f;
        f.xMax = w - 1, f.yMax = h - 1, f.bytesPerLine = w;
        return f;
    }

    std::string bytes() const {
        std::string out(128, '\0');
        const auto word = [&](int at, int v) {
            out[at] = static_cast<char>(v & 0xFF);
            out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
        };
        out[0] = static_cast<char>(manufacturer);
        out[1] = static_cast<char>(version);
        out[2] = static_cast<char>(encoding);
        out[3] = static_cast<char>(bitsPerPixel);
        word(4, xMin), word(6, yMin), word(8, xMax), word(10, yMax);
        out[65] = static_cast<char>(planes);
        word(66, bytesPerLine);
        out.append(data.begin(), data.end());
        if (withPalette) {
            out += '\x0C';
            out.append(palette.begin(), palette.end());
        }
        return out;
    }
};

class AssetsTest : public ::testing::Test {
  protected:
    AssetsTest()
        : dir_(makeScratchDirectory("korv_assets")), services_(backend_, dir_), game_(services_) {
        services_.setMode();
    }
    ~AssetsTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path path(std::string_view name) const { return dir_ / name; }
    void writeFile(std::string_view name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }
    Framebuffer& screen() { return services_.framebuffer(); }
    int pixel(int x, int y) { return screen().at(x, y); }

    // The nine built pictures copied into the scratch directory.
    void copyPictures() const {
        for (const auto& entry : std::filesystem::directory_iterator(KORVALIDY_GAME_DIR))
            if (entry.path().extension() == ".shp")
                std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }

    std::filesystem::path dir_;
    HeadlessBackend backend_;
    ScreenServices services_;
    Game game_;
};

}  // namespace korv::test
