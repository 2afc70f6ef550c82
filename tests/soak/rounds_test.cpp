// A long session in one process, through the real screens: round after round of a practice
// battle flown by the autopilot, the records and a duel with a rematch, each from the title
// menu and back to it. Every hand-over goes through the screen loop, so the screens never
// nest deeper and nothing is left behind on the heap however long the session goes on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/practice.h"
#include "platform/cp866.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "support/heap_in_use.h"
#include "support/played_game.h"

namespace korv::test {
namespace {

constexpr std::string_view kNoHull = "  0 /"_cp;
constexpr std::string_view kDuelSetUp = "Количество хелсов"_cp;
constexpr std::string_view kRematch = "1 - Конечно!"_cp;

class SoakTest : public PlayedGameTest {
  protected:
    // The program's screen loop, except that the title menu's exit entry starts a practice
    // battle the way `--battle N` starts one at start-up: the session goes on in the same
    // process, as a thousand program runs could not show.
    void runSession() {
        try {
            for (Screen s = Screen::Startup; s != Screen::Exit;) {
                s = runScreen(s, game_);
                if (s == Screen::Exit) {
                    preparePracticeBattle(game_, practiceBattle_);
                    if (practiceDoomed_) game_.pilot.armour = 1;
                    s = Screen::Battle;
                }
            }
        } catch (const QuitRequest&) {
        }
        expectNotStuck();
    }

    int practiceBattle_ = 1;
    bool practiceDoomed_ = false;  // the ship goes in with a hull of 1 point
};

TEST_F(SoakTest, AThousandRoundsLeaveTheStackAndTheHeapAsTheyWere) {
    constexpr int kRounds = 1000;
    std::vector<std::uintptr_t> deepest;
    std::vector<std::size_t> heap;
    deepest.reserve(kRounds + 1);
    heap.reserve(kRounds + 1);
    int victories = 0, defeats = 0, fights = 0;
    enum class Part { Practice, Rest } next = Part::Practice;
    bool finished = false;
    player_.onIdle = [&] {
        if (finished) return;  // no step added: the session ends
        if (next == Part::Practice) {
            // Measured on the title menu before each round and after the last; Down 6 times
            // and Enter is its exit entry, which starts the practice battle.
            finished = static_cast<int>(heap.size()) == kRounds;
            player_.chooseOn(8, 33, kNewGameEntry, [&] {
                deepest.push_back(player_.deepest());
                heap.push_back(heapInUse());
                player_.resetDeepest();
                if (finished) return std::vector<Key>{};
                // Battles 1 and 2 in turn, every third ship with a hull of 1 point, so that
                // both outcomes come round.
                practiceBattle_ = 1 + static_cast<int>(heap.size()) % 2;
                practiceDoomed_ = heap.size() % 3 == 0;
                std::vector<Key> exit(6, kDownKey);
                exit.push_back(kEnterKey);
                return exit;
            });
            if (finished) return;
            player_.fly();
            next = Part::Rest;
            return;
        }
        if (game_.pilot.armour <= 0) {
            ++defeats;
            player_.keysOn(3, 3, kNoHull, {kEnterKey});
        } else {
            ++victories;
            player_.keysOn(6, 3, kDestroyedLine, {kEnterKey});
        }
        // The records, and back.
        player_.keysOn(8, 33, kNewGameEntry, {kDownKey, kDownKey, kDownKey, kEnterKey});
        player_.keysOn(1, 23, kRecordsTitle, {kEnterKey});
        // A duel of small hulls, a rematch, and back.
        player_.keysOn(8, 33, kNewGameEntry, {kDownKey, kDownKey, kEnterKey});
        player_.keysOn(1, 1, kDuelSetUp,
                       {"2", "0", kEnterKey, "2", "0", kEnterKey, "8", kEnterKey});
        for (const char* answer : {"1", "2"}) {
            player_.fightDuel();
            player_.chooseOn(4, 3, kRematch, [&fights, answer] {
                ++fights;
                return std::vector<Key>{answer};
            });
        }
        next = Part::Practice;
    };
    runSession();

    ASSERT_EQ(static_cast<int>(heap.size()), kRounds + 1);
    EXPECT_GT(victories, 0);
    EXPECT_GT(defeats, 0);
    EXPECT_EQ(fights, 2 * kRounds);
    // The first rounds may still grow what lasts for the run (the file layer's channels, the
    // records tables); from round 10 on, every round ends where the one before ended.
    for (std::size_t i = 10; i < heap.size(); ++i) {
        ASSERT_EQ(heap[i], heap[10]) << "round " << i;
        ASSERT_EQ(deepest[i], deepest[10]) << "round " << i;
    }
}

}  // namespace
}  // namespace korv::test
