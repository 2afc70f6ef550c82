// Feeds arbitrary bytes to the start-up's read of setup.ini, as the file the player left.
// Whatever the bytes:
// - a file of 6 bytes or more stays as it was; a shorter one keeps its bytes with the two
//   default lines behind them;
// - a file (after that) of fewer than two lines is a FatalError naming setup.ini, and any
//   other gives both numbers: the star count from column 28 of line 1, the slowdown flag
//   from columns 10-13 of line 2, each read as a number (blanks, a sign, digits, a decimal
//   part, rounded) and checked here against a reading of its own where the number is plain;
// - what the settings screen then writes reads back as the same settings (the flag where it
//   fits its four columns, as the screen's own values do).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_bench.h"
#include "hosts/headless/headless_backend.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/screen_services.h"
#include "shell/setup_file.h"
#include "state/game.h"

namespace {

using namespace korv;

constexpr std::string_view kDefaults = "Максимальное кол-во звезд:  750\r\nЗадержка:  1\r\n"_cp;

// The value of a plain number (blanks, an optional sign, at most nine digits, at most six
// decimals, then the end or a character that cannot continue it), rounded half away from
// zero; nothing for any other text, which only the game's own reading decides.
std::optional<long> plainValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const auto digitsFrom = [&](std::size_t& at) {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - start;
    };
    const std::size_t whole = i;
    const std::size_t wholeDigits = digitsFrom(i);
    std::size_t fraction = i, fractionDigits = 0;
    if (i < text.size() && text[i] == '.') fraction = ++i, fractionDigits = digitsFrom(i);
    if (wholeDigits > 9 || fractionDigits > 6) return std::nullopt;
    if (wholeDigits + fractionDigits == 0) return 0;
    long value = 0;
    for (std::size_t k = whole; k < whole + wholeDigits; ++k) value = value * 10 + (text[k] - '0');
    if (fractionDigits > 0 && text[fraction] >= '5') ++value;
    return negative ? -value : value;
}

std::string_view columns(std::string_view line, std::size_t first, std::size_t count) {
    return line.size() < first ? std::string_view{} : line.substr(first - 1, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ServicesBench bench("fuzz_setup");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = bench.dir.path / kSetupFileName;
    fuzz::store(file, bytes);

    Game game(bench.services);
    bool fatal = false;
    try {
        readSetupFile(game);
    } catch (const FatalError& e) {
        fatal = true;
        KORV_FUZZ_EXPECT(std::string_view(e.what()).find("\"setup.ini\"") !=
                         std::string_view::npos);
        game.screen.files().closeAll();
    }
    const std::string expected =
        size < 6 ? std::string(bytes) + std::string(kDefaults) : std::string(bytes);
    const std::string after = fuzz::load(file);
    KORV_FUZZ_EXPECT(after == expected);

    const auto lines = fuzz::splitLines(after);
    KORV_FUZZ_EXPECT(fatal == (lines.size() < 2));
    if (fatal) return 0;
    if (const auto stars = plainValue(columns(lines[0], 28, std::string_view::npos)))
        KORV_FUZZ_EXPECT(game.settings.starCount == *stars);
    if (const auto slowdown = plainValue(columns(lines[1], 10, 4)))
        KORV_FUZZ_EXPECT(game.settings.slowdown == *slowdown);

    const GameSettings read = game.settings;
    writeSetupFile(game);
    Game again(bench.services);
    readSetupFile(again);
    KORV_FUZZ_EXPECT(again.settings.starCount == read.starCount);
    if (read.slowdown >= -9 && read.slowdown <= 9)
        KORV_FUZZ_EXPECT(again.settings.slowdown == read.slowdown);
    return 0;
}
