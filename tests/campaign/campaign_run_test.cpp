// Whole campaigns through the real screens, from start-up on: the test types what a player
// types in the menus, the HQ and the shop, and the autopilot flies the battles.

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/number_text.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "support/heap_in_use.h"
#include "support/played_game.h"

namespace korv::test {
namespace {

constexpr std::string_view kIntro = "ENTER - Далее"_cp;
constexpr std::string_view kHqMenu = "1 - Выполнять задание..."_cp;
constexpr std::string_view kShopExit = "8 - Выйти из магазина"_cp;
constexpr std::string_view kEnterPrompt = "ENTER!";
constexpr std::string_view kShipStarted = "Фу-у-у-х, завелся!"_cp;
constexpr std::string_view kNamePrompt = "Введите ваше имя:"_cp;

class CampaignRunTest : public PlayedGameTest {
  protected:
    void runProgram() {
        try {
            runGame(game_);
        } catch (const QuitRequest&) {
        }
        expectNotStuck();
    }

    // New game from the title menu, the intro skipped with Space.
    void startCampaign() {
        player_.keysOn(8, 33, kNewGameEntry, {kEnterKey});
        player_.keysOn(29, 16, kIntro, {kSpaceKey});
    }
    // Key "1" in the HQ, the briefing pages, the battle, and Enter under "Уничтожен!".
    void flyMission(int pages) {
        player_.keysOn(17, 28, kHqMenu, {"1"});
        for (int i = 0; i < pages; ++i) player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});
        player_.fly();
    }
    // What the pilot buys, one purchase at a time while the credits last, most wanted first:
    // the repair, then a thicker hull and the weapons the autopilot uses best.
    std::vector<Key> nextPurchase() const {
        const PilotRecord& p = game_.pilot;
        const int repair = 2 * (p.maxArmour - p.armour);
        if (repair > 0 && p.money >= repair) return {"7"};
        if (p.hasSecondLaser == 0 && p.money >= 990 && p.freeSpace >= 40) return {"1"};
        if (p.hasRocketLauncher == 0 && p.money >= 3750 && p.freeSpace >= 55) return {"3"};
        if (p.hasDisintegrator == 0 && p.money >= 5000 && p.freeSpace >= 70) return {"4"};
        if (p.speed < 7 && p.money >= 1000) return {"6"};
        if (p.money >= 1000) return {"5"};
        return {"8"};
    }
    // The shop: purchases until the credits run out, each page confirmed, then back to the HQ.
    void shop() {
        player_.keysOn(17, 28, kHqMenu, {"2"});
        shopScreen();
    }
    void shopScreen() {
        player_.chooseOn(24, 31, kShopExit, [this] { return shopChoice(); });
    }
    // One purchase and its page, then the shop screen again; or "8" to leave.
    std::vector<Key> shopChoice() {
        std::vector<Key> keys = nextPurchase();
        if (keys.front() != "8") {
            // Each lands right after the step being taken: the page first, then the shop.
            player_.insertNext(24, 31, kShopExit, {}, [this] { return shopChoice(); });
            player_.insertNext(29, 36, kEnterPrompt, {kEnterKey});
        }
        return keys;
    }
};

TEST_F(CampaignRunTest, AWholeCampaignEndsWithTheNameInTheRecords) {
    startCampaign();
    // The autopilot aims well but never dodges: the test gives its ship a hull that lasts
    // five battles. Everything else is bought in the shop and earned in battle.
    player_.chooseOn(17, 28, kHqMenu, [this] {
        game_.pilot.maxArmour = game_.pilot.armour = 30000;
        return std::vector<Key>{"2"};
    });
    player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // the shop's welcome page
    shopScreen();
    for (int battle = 1; battle <= 5; ++battle) {
        flyMission(battle == 5 ? 3 : 1);
        if (battle < 5) {
            player_.keysOn(6, 3, kDestroyedLine, {kEnterKey});
            player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "frombattleN"
            shop();
        }
    }
    player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "win"
    player_.keysOn(24, 10, kShipStarted, {kEnterKey});
    player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "triumf"
    player_.lineOn(2, 1, kNamePrompt, "Pilot");
    player_.keysOn(8, 33, kNewGameEntry, {kDownKey, kDownKey, kDownKey, kEnterKey});
    player_.snapshotOn(1, 23, kRecordsTitle, "records");
    runProgram();

    ASSERT_EQ(player_.snapshots.count("records"), 1u) << "stopped at step " << player_.stepsDone();
    const TextDump& records = player_.snapshots.at("records");
    // The first campaign finished in this directory: its line made the file, so the
    // default lines never came and it heads the list.
    EXPECT_EQ(textAt(records, 5, 31, 12), "Pilot:      ");
    EXPECT_EQ(game_.scoreNames[0], "Pilot:     ");
    EXPECT_EQ(game_.scoreValues[0], game_.pilot.points);
    EXPECT_GE(game_.pilot.points, 250 + 200 + 150 + 100 + 50);
    const std::string line = readFile("topscore.rec");
    EXPECT_NE(line.find("Pilot:      " + formatNumber(game_.pilot.points) + "\r\n"),
              std::string::npos)
        << line;
}

// Each campaign: a new game, battle 1, and back to the title menu through the HQ's Escape after
// a victory or through the game-over page after a defeat. Every hand-over goes through the
// screen loop, so the screens never nest deeper and nothing is left behind on the heap.
TEST_F(CampaignRunTest, ManyCampaignsLeaveTheStackAndTheHeapAsTheyWere) {
    constexpr int kCampaigns = 1000;
    std::vector<std::uintptr_t> deepest;
    std::vector<std::size_t> heap;
    deepest.reserve(kCampaigns + 1);
    heap.reserve(kCampaigns + 1);
    int victories = 0;
    int defeats = 0;
    bool flown = false;
    bool done = false;
    player_.onIdle = [&] {
        if (done) return;  // no step added: the run ends
        if (!flown) {
            // Measured on the title menu, before each campaign and after the last.
            done = static_cast<int>(heap.size()) == kCampaigns;
            player_.chooseOn(8, 33, kNewGameEntry, [&] {
                deepest.push_back(player_.deepest());
                heap.push_back(heapInUse());
                player_.resetDeepest();
                return done ? std::vector<Key>{} : std::vector<Key>{kEnterKey};
            });
            if (done) return;
            player_.keysOn(29, 16, kIntro, {kSpaceKey});
            // Every third pilot goes in with a hull of 1 point, so defeats come round too.
            const bool doomed = heap.size() % 3 == 2;
            player_.chooseOn(17, 28, kHqMenu, [this, doomed] {
                if (doomed) game_.pilot.armour = 1;
                return std::vector<Key>{"1"};
            });
            player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});
            player_.fly();
        } else if (game_.pilot.armour <= 0) {
            ++defeats;
            player_.keysOn(3, 3, "  0 /"_cp, {kEnterKey});
            player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "gameover text"
        } else {
            ++victories;
            player_.keysOn(6, 3, kDestroyedLine, {kEnterKey});
            player_.keysOn(29, 36, kEnterPrompt, {kEnterKey});  // "frombattle1"
            player_.keysOn(17, 28, kHqMenu, {"\x1B"});
        }
        flown = !flown;
    };
    runProgram();

    ASSERT_EQ(static_cast<int>(heap.size()), kCampaigns + 1);
    EXPECT_GT(victories, 0);
    EXPECT_GT(defeats, 0);
    // The first campaign may still grow what lasts for the run (the file layer's channels);
    // from the second on, every campaign ends where the one before ended. The last reading
    // (after the last campaign) is left out of the heap's: the test holds none of the next
    // campaign's steps then.
    for (std::size_t i = 2; i < heap.size(); ++i) {
        if (i + 1 < heap.size()) {
            ASSERT_EQ(heap[i], heap[2]) << "campaign " << i;
        }
        ASSERT_EQ(deepest[i], deepest[2]) << "campaign " << i;
    }
}

}  // namespace
}  // namespace korv::test
