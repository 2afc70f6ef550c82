// Feeds arbitrary bytes to the records screen as topscore.rec. Whatever the bytes:
// - a file of 4 bytes or more comes out byte for byte as it went in; a shorter one is
//   replaced by the two default lines;
// - the first 22 lines (at least one) fill the tables in file order: each name is the line's
//   first 11 characters, each score the number from the line's 11th character on (blanks, an
//   optional minus sign, digits; 0 without digits), checked here against a reading of its
//   own where it has four digits at most; the entries behind them are empty, whatever an
//   earlier showing left there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/high_scores.h"
#include "fuzz_bench.h"
#include "hosts/headless/headless_backend.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "shell/shell_screens.h"
#include "state/game.h"

namespace {

using namespace korv;

// Types Enter whenever the screen has taken the last one: the records screen waits for it.
struct EnterKeys : InputSource {
    void deliver(double, HostView& view) override {
        if (!view.keyboard.keyWaiting()) view.keyboard.type('\r');
    }
};

struct Bench : fuzz::ServicesBench {
    Bench() : ServicesBench("fuzz_records") { backend.setInput(&enter); }
    EnterKeys enter;
};

constexpr std::string_view kDefaults = "Morvelant:  1212\r\nBrum:       1202\r\n";

// The score of a line with a short plain number; nothing for a longer one.
std::optional<int> plainScore(std::string_view line) {
    if (line.size() < 11) return 0;
    std::size_t i = 10;
    while (i < line.size() && line[i] == ' ') ++i;
    const bool negative = i < line.size() && line[i] == '-';
    if (negative) ++i;
    int value = 0, digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
        if (digits < 4) value = value * 10 + (line[i] - '0');
    if (digits > 4) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Bench bench;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = bench.dir.path / kHighScoreFileName;
    fuzz::store(file, bytes);

    Game game(bench.services);
    game.settings.starCount = 0;  // one star: the backdrop is not what is tried here
    // What an earlier showing of a longer file left in the tables.
    game.scoreNames.fill("stale");
    game.scoreValues.fill(7);
    KORV_FUZZ_EXPECT(showHighScores(game) == Screen::MainMenu);

    const std::string after = fuzz::load(file);
    KORV_FUZZ_EXPECT(after == (size >= 4 ? std::string(bytes) : std::string(kDefaults)));

    const auto lines = fuzz::splitLines(after);
    const std::size_t read = std::min<std::size_t>(lines.size(), kListedScores);
    for (std::size_t i = 0; i < game.scoreNames.size(); ++i) {
        if (i >= read) {
            KORV_FUZZ_EXPECT(game.scoreNames[i].empty() && game.scoreValues[i] == 0);
            continue;
        }
        KORV_FUZZ_EXPECT(game.scoreNames[i] == lines[i].substr(0, 11));
        if (const auto score = plainScore(lines[i]))
            KORV_FUZZ_EXPECT(game.scoreValues[i] == *score);
    }
    return 0;
}
