#include "campaign/hq_briefings.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "campaign/text_page.h"
#include "common/text_blocks.h"

namespace korv {
namespace {

// The pages before each battle, in order; the last battle has three.
struct Briefing {
    std::array<std::string_view, 3> pages;  // empty views are no page
};

constexpr std::array<Briefing, 5> kBriefings = {{
    {{"tobattle1"}},
    {{"tobattle2"}},
    {{"tobattle3"}},
    {{"tobattle4"}},
    {{"tobattle5", "tobattle52", "tobattle53"}},
}};

constexpr int kLastBattle = static_cast<int>(kBriefings.size());

}  // namespace

Screen startMission(Game& game) {
    std::int16_t& battle = game.pilot.battleNumber;
    battle = static_cast<std::int16_t>(battle + 1);
    game.dividerFlag = 0;  // the briefing pages have no divider
    if (battle < 1 || battle > kLastBattle) return Screen::Shop;

    for (std::string_view page : kBriefings[battle - 1].pages) {
        if (page.empty()) continue;
        showTextPage(game, page);
        enterPause(game);
    }
    if (battle == kLastBattle) game.screen.clearScreen();
    return Screen::Battle;  // the battle clears the screen itself
}

}  // namespace korv
