// The battle against a player's hands: Ctrl held while the arrows are tapped, taps shorter
// than a frame, and taps made while nothing reads the controls.

#include <string>
#include <string_view>

#include "battle_fixture.h"
#include "support/step_words.h"

namespace korv::test {
namespace {

// Steps: "+29" presses scan code 29, "-29" releases it, "f" runs a frame ("f*40": forty),
// "w" waits a little over two timer steps in a loop that does not read the controls, as a
// menu does.
struct HandsCase {
    const char* what;
    const char* steps;
    int launches;  // laser beams fired (held Ctrl refires every 18 frames)
    int moveDir;
    int weapon;
};

const HandsCase kHandsCases[] = {
    {"Ctrl held fires again once the beam has ended", "+29 f*60", 4, 0, 1},
    {"Ctrl held keeps firing through a Right tap", "+29 f +77 -77 f*59", 4, 1, 1},
    {"Ctrl held keeps firing through Right and Down taps", "+29 f +77 -77 f*5 +80 -80 f*54", 4, 0,
     1},
    {"Ctrl held keeps firing through a Left tap held over frames", "+29 f*3 +75 f*2 -75 f*55", 4, 2,
     1},
    {"a Ctrl tap inside one frame fires", "+29 -29 f*60", 1, 0, 1},
    {"two Ctrl taps inside one frame fire once, the laser being busy", "+29 -29 +29 -29 f*60", 1, 0,
     1},
    {"an Up tap inside one frame changes the weapon once", "+72 -72 f*10", 0, 0, 2},
    {"a Right tap inside one frame steers", "+77 -77 f", 0, 1, 1},
    {"a Ctrl tap made while nothing read the controls is gone", "+29 -29 w f*60", 0, 0, 1},
    {"a Right tap made while nothing read the controls is gone", "+77 -77 w f", 0, 0, 1},
};

class HeldKeys : public BattleTest {
  protected:
    // Runs the steps and counts the beams: a launch sets the laser's counter to 36 in
    // battle 1.
    int play(std::string_view steps) {
        int launches = 0;
        for (const std::string& step : stepWords(steps)) {
            const std::string arg = step.substr(1);
            if (step[0] == '+') hold(static_cast<std::uint8_t>(std::stoi(arg)));
            if (step[0] == '-') release(static_cast<std::uint8_t>(std::stoi(arg)));
            if (step[0] == 'w') waitPastATap();
            if (step[0] != 'f') continue;
            const int count = arg.empty() ? 1 : std::stoi(arg.substr(1));
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(frame(), BattleOutcome::Continue);
                if (b.laserTimer == 36) ++launches;
            }
        }
        return launches;
    }
    // The headless clock moves a millisecond on each poll.
    void waitPastATap() {
        for (int i = 0; i < 120; ++i) services.timer();
    }
};

TEST_F(HeldKeys, CountAsThePlayerMeantThem) {
    for (const HandsCase& c : kHandsCases) {
        SCOPED_TRACE(c.what);
        start(1);
        b.moveDir = 0;
        const int launches = play(c.steps);
        EXPECT_EQ(launches, c.launches);
        EXPECT_EQ(b.moveDir, c.moveDir);
        EXPECT_EQ(b.selectedWeapon, c.weapon);
        // Let go of everything, and let the wait pass, before the next case.
        for (std::uint8_t key : {29, 72, 75, 77, 80}) release(key);
        waitPastATap();
        (void)services.scanCode();
    }
}

}  // namespace
}  // namespace korv::test
