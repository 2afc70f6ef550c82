// Whole duel fights through the screen loop: how a fight ends, when the pointer is captured,
// and rematch after rematch without the screens nesting.

#include <malloc.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "duel/duel_screens.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "support/real_pictures.h"

namespace korv::test {
namespace {

// The headless backend, keeping what the game asked of the pointer and whether it asks the
// top player.
class CaptureWatchingBackend : public HeadlessBackend {
  public:
    void setMouseCaptured(bool captured) override {
        this->captured = captured;
        requests.push_back(captured);
    }
    void setTopPlayerAsked(bool asked) override {
        topPlayerAsked = asked;
        askedRequests.push_back(asked);
    }
    bool captured = false;
    std::vector<bool> requests;
    bool topPlayerAsked = false;
    std::vector<bool> askedRequests;
};

// Calls `onTurn` on every backend turn.
class TurnHook : public InputSource {
  public:
    std::function<void(HostView&)> onTurn;
    void deliver(double, HostView& view) override { onTurn(view); }
};

bool shows(const HostView& view, int row, int column, std::string_view cp866) {
    return KeySteps::shows(view.text, {row, column, std::string(cp866)});
}
bool fighting(const HostView& view) {
    return shows(view, 2, 2, "Первый игрок:"_cp);
}
bool onResult(const HostView& view) {
    return shows(view, 4, 3, "1 - Конечно!"_cp);
}

class DuelRun : public ::testing::Test {
  protected:
    DuelRun() : services(backend, std::filesystem::temp_directory_path()), game(services) {
        backend.setInput(&hook);
        services.setMode();
        game.settings.slowdown = 0;
        loadRealPictures(game);
        game.pilot.maxArmour = 20;
        game.battle.enemyMaxHull = 20;
        game.pilot.speed = 8;
    }
    // Runs screens from `first` until `last` comes up (not run) or the run is ended.
    std::optional<Screen> runUntil(Screen first, Screen last) {
        try {
            for (Screen s = first; s != last; s = runScreen(s, game)) {
            }
            return last;
        } catch (const QuitRequest&) {
            return std::nullopt;
        }
    }

    CaptureWatchingBackend backend;
    TurnHook hook;
    ScreenServices services;
    Game game;
};

TEST_F(DuelRun, ThePointerIsCapturedOnlyWhileAFightRuns) {
    struct Case {
        const char* how;
        std::function<void(HostView&, int turn)> act;
        std::optional<Screen> next;
    };
    const Case cases[] = {
        // The top ship flies over the bottom one and fires until its hull is gone.
        {"a result",
         [](HostView& v, int) {
             v.mouse.moveBy(-5, 0);
             v.mouse.setButtons(1);
         },
         Screen::DuelResult},
        // Escape gives the duel up for the title menu, as it gives up a battle.
        {"Escape",
         [](HostView& v, int turn) {
             if (turn == 200) v.keyboard.type('\x1b');
         },
         Screen::MainMenu},
        {"the end of the run",
         [](HostView&, int turn) {
             if (turn == 200) throw QuitRequest();
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        backend.requests.clear();
        int turns = 0, uncaptured = 0;
        hook.onTurn = [&](HostView& v) {
            if (fighting(v) && !backend.captured) ++uncaptured;
            c.act(v, ++turns);
        };
        std::optional<Screen> next;
        try {
            next = runDuel(game);
        } catch (const QuitRequest&) {
            next = std::nullopt;
        }
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(uncaptured, 0);
        EXPECT_EQ(backend.requests, (std::vector<bool>{true, false}));
        EXPECT_FALSE(backend.captured);
    }
}

// An online host lets its remote player answer only while the result screen waits for the
// top player's answer: when they are behind, or on a draw, and never once the screen is gone.
TEST_F(DuelRun, TheTopPlayerIsAskedOnlyWhileTheResultScreenWaitsForTheirAnswer) {
    struct Case {
        const char* score;
        std::int16_t firstWins, secondWins;
        bool quit;  // the run ends on the screen instead of an answer
        bool asked;
    };
    const Case cases[] = {
        {"the top player behind", 2, 1, false, true},
        {"a draw", 1, 1, false, true},
        {"the bottom player behind", 0, 3, false, false},
        {"the run ended on the question", 2, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        backend.askedRequests.clear();
        game.firstPlayerWins = c.firstWins;
        game.secondPlayerWins = c.secondWins;
        std::optional<bool> askedOnScreen;
        hook.onTurn = [&](HostView& v) {
            if (!onResult(v) || v.keyboard.keyWaiting()) return;
            askedOnScreen = backend.topPlayerAsked;
            if (c.quit) throw QuitRequest();
            v.keyboard.type('1');
        };
        std::optional<Screen> next;
        try {
            next = showDuelResult(game);
        } catch (const QuitRequest&) {
        }
        EXPECT_EQ(next, c.quit ? std::nullopt : std::optional<Screen>(Screen::Duel));
        EXPECT_EQ(askedOnScreen, c.asked);
        EXPECT_FALSE(backend.topPlayerAsked);
        const std::vector<bool> requests =
            c.asked ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(backend.askedRequests, requests);
    }
}

TEST_F(DuelRun, EscapeEndsTheFightWithoutAWin) {
    int turns = 0;
    hook.onTurn = [&](HostView& v) {
        if (++turns == 100) v.keyboard.type('\x1b');
        if (turns > 100'000) throw QuitRequest();  // the fight went on regardless
    };
    EXPECT_EQ(runUntil(Screen::Duel, Screen::MainMenu), Screen::MainMenu);
    EXPECT_EQ(game.firstPlayerWins, 0);
    EXPECT_EQ(game.secondPlayerWins, 0);
}

// From the set-up through 300 fights and their result screens to the title menu: every
// result screen stands at the same depth of the stack with the same heap in use, and the
// pointer is free on each.
TEST_F(DuelRun, RematchAfterRematchLeavesTheStackAndTheHeapAsTheyWere) {
    constexpr int kFights = 300;
    std::vector<std::uintptr_t> depths;
    std::vector<std::size_t> heap;
    depths.reserve(kFights);
    heap.reserve(kFights);
    backend.requests.reserve(2 * kFights);  // the watch itself must not grow the heap
    bool answered = false, typedSetUp = false;
    int capturedOnResult = 0;
    hook.onTurn = [&](HostView& v) {
        if (v.keyboard.keyWaiting()) return;
        if (!typedSetUp && shows(v, 1, 1, "Количество"_cp)) {
            for (char c : std::string("20\r20\r8\r")) v.keyboard.type(c);
            typedSetUp = true;
        } else if (fighting(v)) {
            answered = false;
            v.mouse.moveBy(-5, 0);
            v.mouse.setButtons(1);
        } else if (onResult(v) && !answered) {
            answered = true;
            capturedOnResult += backend.captured;
            depths.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
            heap.push_back(mallinfo2().uordblks);
            v.keyboard.type(depths.size() < kFights ? '1' : '2');
        }
    };
    EXPECT_EQ(runUntil(Screen::DuelSetup, Screen::MainMenu), Screen::MainMenu);
    ASSERT_EQ(static_cast<int>(depths.size()), kFights);
    EXPECT_EQ(game.firstPlayerWins + game.secondPlayerWins, kFights);
    EXPECT_EQ(game.secondPlayerWins, kFights);  // the bottom ship never fires
    EXPECT_EQ(capturedOnResult, 0);
    // The first fight may still grow what lasts for the run; from the second on, every result
    // screen finds the heap as the one before left it.
    for (std::size_t i = 1; i < depths.size(); ++i) {
        ASSERT_EQ(depths[i], depths[0]) << "fight " << i;
        ASSERT_EQ(heap[i], heap[1]) << "fight " << i;
    }
}

}  // namespace
}  // namespace korv::test
