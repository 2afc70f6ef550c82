// Feeds arbitrary bytes to printTextBlock as td.dat and asks it for several blocks, among
// them keys that begin other keys ("gameover text" and "gameover text2"). For each key,
// whatever the bytes:
// - the block is the lines after the first line equal to the key, up to the first line equal
//   to "end " and the key; textRow moves on by their number and, when they fit the page (28
//   rows of 77 columns at most), each stands alone on its row from column 4;
// - without the key line or the end line it is a FatalError naming td.dat and the key;
// - the file stays as it was and is closed again, so the next key reads it afresh.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_blocks.h"
#include "fuzz_bench.h"
#include "hosts/headless/headless_backend.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "platform/text_grid.h"
#include "state/game.h"

namespace {

using namespace korv;

constexpr std::string_view kKeys[] = {"gameover text", "gameover text2", "win", "about conmiss"};

struct Block {
    bool keyFound = false, endFound = false;
    std::vector<std::string_view> lines;
};

Block findBlock(const std::vector<std::string_view>& lines, std::string_view key) {
    Block block;
    const std::string end = "end " + std::string(key);
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != key) ++i;
    if (i == lines.size()) return block;
    block.keyFound = true;
    for (++i; i < lines.size(); ++i) {
        if (lines[i] == end) {
            block.endFound = true;
            break;
        }
        block.lines.push_back(lines[i]);
    }
    return block;
}

bool fitsThePage(const Block& block) {
    if (block.lines.size() > 28) return false;
    for (std::string_view line : block.lines)
        if (line.size() > 77) return false;
    return true;
}

std::string row(const TextGrid& grid, int r) {
    std::string text;
    for (int c = 1; c <= kTextColumns; ++c) text += grid.cell(r, c);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ServicesBench bench("fuzz_text_blocks");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = bench.dir.path / "td.dat";
    fuzz::store(file, bytes);
    const auto lines = fuzz::splitLines(bytes);

    Game game(bench.services);
    for (std::string_view key : kKeys) {
        const Block block = findBlock(lines, key);
        bench.services.clearScreen();
        game.textRow = 1;
        bool fatal = false;
        try {
            printTextBlock(game, key);
        } catch (const FatalError& e) {
            fatal = true;
            const std::string_view message = e.what();
            KORV_FUZZ_EXPECT(message.find("\"td.dat\"") != std::string_view::npos);
            KORV_FUZZ_EXPECT(message.find("\"" + std::string(key) + "\"") !=
                             std::string_view::npos);
        }
        KORV_FUZZ_EXPECT(fatal == !(block.keyFound && block.endFound));
        if (fatal) continue;
        KORV_FUZZ_EXPECT(game.textRow == 1 + static_cast<int>(block.lines.size()));
        if (!fitsThePage(block)) continue;
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            std::string expected = "   " + std::string(block.lines[i]);
            expected.resize(kTextColumns, ' ');
            KORV_FUZZ_EXPECT(row(bench.services.textGrid(), static_cast<int>(i) + 2) == expected);
        }
    }
    KORV_FUZZ_EXPECT(fuzz::load(file) == bytes);
    return 0;
}
