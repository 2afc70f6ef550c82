#pragma once

// What the tests of whole online sessions share: the host's script pieces, the rows of a text
// dump, and where a screenshot shows the duel's top ship.
//
// A headless host keeps its clock to the real one, so every wait in these scripts is a real
// second; a peer's script counts from the peer's own start.

#include <png.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "hosts/net/program_process.h"

namespace korv::test {

using namespace std::chrono_literals;

// The banner's fade takes some 2.5 s; a key pressed at once ends the pause after it, and the
// title menu ignores it. The menu is there after 3 s.
inline const std::string kToTheMenu = "key Space\nwait 3\n";

// From the menu into a duel of these hulls (bottom, top) at speed 8, fighting 0.5 s later:
// some 4 s after the host's start.
inline std::string duelSetUp(int bottomHull, int topHull) {
    return "key Down 2\nkey Enter\nwait 0.5\ntype " + std::to_string(bottomHull) +
           "\nkey Enter\ntype " + std::to_string(topHull) + "\nkey Enter\ntype 8\nkey Enter\n" +
           "wait 0.5\n";
}

// The 1-based text row of a UTF-8 dump.
inline std::string row(const std::string& dump, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
}

// The leftmost column right of the panel (its frame ends at x 120) where the top ship's rows (y
// 10-51) have many lit pixels: the stars behind it light one here and there, the ship most of a
// column. -1 when the picture cannot be read or shows no ship.
inline int topShipColumn(const std::filesystem::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return -1;
    for (int x = 124; x < static_cast<int>(image.width); ++x) {
        int lit = 0;
        for (int y = 10; y <= 51; ++y) lit += grey[y * image.width + x] != 0;
        if (lit >= 8) return x;
    }
    return -1;
}

// How often `part` stands in `text`.
inline int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Arguments of a headless peer of the session on `port` (`role` "--join" or "--watch") that
// writes its last screen into last.txt and last.png of its directory.
inline std::vector<std::string> peerArguments(const char* role, std::uint16_t port,
                                              const std::string& script = "") {
    std::vector<std::string> args = {"--headless",  role,       "127.0.0.1:" + std::to_string(port),
                                     "--last-text", "last.txt", "--last-shot",
                                     "last.png"};
    if (!script.empty()) args.insert(args.end(), {"--script", script});
    return args;
}

}  // namespace korv::test
