// The fork a joined player's prediction runs: a fight copied between two frames and run on
// with the same input as the game it copied ends on the same picture and state, frame for
// frame, in every situation a fight can be copied in.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/duel_fork.h"
#include "duel/duel_fixture.h"
#include "platform/keyboard.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

// The input of one frame: the player's mouse and the host's latch.
struct FrameInput {
    int dx = 0;
    int buttons = 0;
    std::uint8_t latch = 0;
};

struct ForkCase {
    const char* name;
    int hull;                               // the bottom ship's
    std::function<void(DuelTest&)> copyAt;  // from the fight's start to where it is copied
    std::vector<FrameInput> frames;         // then run on both
};

void PrintTo(const ForkCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FrameInput> repeated(int n, FrameInput input) {
    return std::vector<FrameInput>(static_cast<std::size_t>(n), input);
}

std::vector<FrameInput> operator+(std::vector<FrameInput> a, const std::vector<FrameInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr std::uint8_t kReleased = 0x80 | scan::kCtrl;

const ForkCase kCases[] = {
    // The bottom ship's laser and the top ship's shell in flight when it is copied, the bottom
    // ship under way; the shell hits it later.
    {"ShotsInFlight", 999,
     [](DuelTest& t) {
         t.game.battle.secondWeapon = 2;
         t.services.keyboard().setLatch(scan::kCtrl);
         t.holdButtons(1);
         t.frames(2);
         t.services.keyboard().setLatch(scan::kRight);
         t.holdButtons(0);
         t.moveMouse(-5);
         t.frames(3);
     },
     repeated(6, {-3, 0, scan::kRight}) + repeated(6, {4, 1, scan::kCtrl}) +
         repeated(12, {0, 0, kReleased})},
    // The shell lands on the bottom ship in the first frame run on: its hull goes, and the
    // fight ends at the top of the frame after.
    {"AShipHit", 10,
     [](DuelTest& t) {
         t.frames(2);
         t.game.battle.duelFragX = t.game.battle.playerX;
         t.game.battle.duelFragY = 422;
         t.game.battle.duelFragTimer = 2;
     },
     repeated(4, {-2, 0, kReleased})},
    // The right button held cycles the top ship's weapons, Up the bottom ship's, and a weapon
    // key the host typed waits in the copy's keyboard.
    {"WeaponChange", 999,
     [](DuelTest& t) {
         t.holdButtons(2);
         t.frames(3);
         t.services.keyboard().type('3');
     },
     repeated(9, {1, 2, scan::kUp}) + repeated(9, {0, 1, scan::kCtrl})},
};

class DuelForkCopy : public DuelTest, public ::testing::WithParamInterface<ForkCase> {};

TEST_P(DuelForkCopy, RunsOnFrameForFrameAsTheGameItCopied) {
    const ForkCase& c = GetParam();
    game.settings.slowdown = 1;  // the copy's frames wait on its own clock, as the game's do
    startFight(8, c.hull, 999);
    c.copyAt(*this);
    DuelFork fork(std::filesystem::temp_directory_path());
    fork.follow(game);
    fork.copyConfirmed();
    fork.restart();
    EXPECT_EQ(fork.screen().pixels, services.framebuffer().pixels);

    int frame = 0;
    for (const FrameInput& in : c.frames) {
        SCOPED_TRACE(frame++);
        services.keyboard().setLatch(in.latch);
        const bool forkGoesOn = fork.step({in.dx, 0, in.buttons});
        moveMouse(in.dx);
        holdButtons(in.buttons);
        const bool gameGoesOn = duelFrame(game) == DuelOutcome::Continue;
        ASSERT_EQ(forkGoesOn, gameGoesOn);
        if (!gameGoesOn) break;
    }
    const Game& copy = fork.game();
    EXPECT_EQ(fork.screen().pixels, services.framebuffer().pixels);
    EXPECT_EQ(fork.text().dumpUtf8(), services.textGrid().dumpUtf8());
    EXPECT_EQ(copy.battle, game.battle);
    EXPECT_EQ(fieldsOf(copy.pilot), fieldsOf(p));
    EXPECT_EQ(copy.secondSwitchDelay, game.secondSwitchDelay);
    EXPECT_EQ(copy.lastMouseX, game.lastMouseX);
    EXPECT_EQ(copy.firstPlayerWins, game.firstPlayerWins);
    EXPECT_EQ(copy.secondPlayerWins, game.secondPlayerWins);
    EXPECT_EQ(copy.screen.mouse().read().x, mouseX());
    EXPECT_EQ(copy.screen.rnd(), services.rnd());  // the random source drew as much
}

INSTANTIATE_TEST_SUITE_P(Situations, DuelForkCopy, ::testing::ValuesIn(kCases), PrintedCaseName());

}  // namespace
}  // namespace korv::test
