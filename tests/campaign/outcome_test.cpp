// What follows a battle: the enemy's or the player's explosion, the rewards and story pages,
// the game-over page, the closing sequence of the last battle with the name for the records,
// and the practice battles that lead straight back to the menu.

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "campaign/battle_outcome.h"
#include "campaign/campaign_screens.h"
#include "campaign/closing_sequence.h"
#include "campaign/explosion.h"
#include "campaign/name_entry.h"
#include "platform/cp866.h"
#include "screens.h"
#include "shell/shell_fixture.h"
#include "support/case_names.h"
#include "support/real_pictures.h"

namespace korv::test {
namespace {

constexpr double kTicksPerSecond = 18.2;
const std::string kPageEnter = "ENTER!";  // enterPause's prompt at row 29, column 36

class OutcomeTest : public ShellTest {
  protected:
    OutcomeTest() {
        copyGameContent();
        game_.settings.slowdown = 0;
    }

    void usePictures() { ASSERT_TRUE(loadRealPictures(game_)) << "the pictures are not built"; }

    // Battle n of a campaign, its screen drawn, with the ship the HQ sends into it.
    void startBattle(int n) {
        PilotRecord& p = game_.pilot;
        p.battleNumber = static_cast<std::int16_t>(n);
        p.money = 1000;
        p.points = 300;
        p.maxArmour = 250;
        p.armour = 120;
        p.hasFragCannon = 1;
        p.fragShells = 5;
        setUpBattle(game_);
    }

    // The lines of a td.dat block, read here independently of the game's reader.
    std::vector<std::string> block(std::string_view key) const {
        std::ifstream in(path("td.dat"), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!inside) {
                inside = line == key;
            } else if (line == "end " + std::string(key)) {
                return lines;
            } else {
                lines.push_back(line);
            }
        }
        ADD_FAILURE() << "no block " << cp866ToUtf8(key);
        return lines;
    }

    // The page shows the block from row 2, column 4, and nothing else above the bottom band.
    void expectPage(const TextDump& page, std::string_view key) const {
        const std::vector<std::string> lines = block(key);
        ASSERT_FALSE(lines.empty());
        for (int row = 2; row <= 27; ++row) {
            const std::size_t i = static_cast<std::size_t>(row - 2);
            const std::string want = i < lines.size() ? lines[i] : "";
            std::string got = textAt(page, row, 4, 77);
            got.erase(got.find_last_not_of(' ') + 1);
            EXPECT_EQ(cp866ToUtf8(got), cp866ToUtf8(want)) << "row " << row;
        }
        EXPECT_EQ(textAt(page, 29, 36, 6), kPageEnter);
    }

    // Timer steps since `start` on the virtual clock.
    long ticksSince(float start) const {
        return std::lround((game_.settings.lastTick - start) * kTicksPerSecond);
    }
    // Frame pacing on, with the last step seen being now: every wait then takes one step.
    float paceFrames() {
        game_.settings.slowdown = 1;
        game_.settings.lastTick = services_.timer();
        return game_.settings.lastTick;
    }

    const Framebuffer& screen() { return services_.framebuffer(); }

    // Changes the game on a given backend turn of the run, as hits in a battle would (a
    // hull gone); the key steps are typed as usual.
    void onTurn(long turn, std::function<void(Game&)> change) {
        changes_.input.changes.push_back({turn, std::move(change)});
    }
    // Runs the screen loop from `first` until it hands over to `stop`; nothing when the
    // keys ran out on the way.
    std::optional<Screen> runUntil(Screen first, Screen stop) {
        Screen s = first;
        while (s != stop && s != Screen::Exit) {
            const std::optional<Screen> next = run([s](Game& g) { return runScreen(s, g); });
            if (!next) return std::nullopt;
            s = *next;
        }
        return s;
    }

  private:
    struct Changes : InputSource {
        struct Change {
            long turn;
            std::function<void(Game&)> apply;
        };
        Game* game = nullptr;
        InputSource* keys = nullptr;
        std::vector<Change> changes;
        long turn = 0;
        void deliver(double now, HostView& view) override {
            // A screen that waits for something that never shows must not hang the test:
            // this is far beyond the longest sequence (the closing one, some 30000 turns).
            if (++turn > 2'000'000) throw QuitRequest();
            for (const Change& c : changes)
                if (c.turn == turn) c.apply(*game);
            keys->deliver(now, view);
        }
    };
    struct Installed {
        explicit Installed(OutcomeTest& t) {
            input.game = &t.game_;
            input.keys = &t.keys_;
            t.backend_.setInput(&input);
        }
        Changes input;
    } changes_{*this};
};

// --- Victory in battles 1-4 -----------------------------------------------------------------

struct RewardCase {
    int battle;
    int money;
    int points;
    const char* page;
    friend void PrintTo(const RewardCase& c, std::ostream* os) { *os << "battle " << c.battle; }
};

class OutcomeRewardTest : public OutcomeTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(OutcomeRewardTest, VictoryPaysItsRewardAfterTheStoryPageAndLeadsToTheHq) {
    const RewardCase& c = GetParam();
    startBattle(c.battle);
    game_.battle.enemyHull = 0;
    keys_.addOn(6, 3, "Уничтожен!"_cp, {kEnterKey}, "battle");
    keys_.addOn(29, 36, kPageEnter, {kEnterKey}, "page");

    EXPECT_EQ(run(winBattle), Screen::Hq);
    EXPECT_EQ(game_.pilot.money, 1000 + c.money);
    EXPECT_EQ(game_.pilot.points, 300 + c.points);
    expectPage(keys_.snapshots.at("page"), utf8ToCp866(c.page));
    // Damage and ammunition go on into the next battle; the HQ raises the battle number.
    EXPECT_EQ(game_.pilot.armour, 120);
    EXPECT_EQ(game_.pilot.fragShells, 5);
    EXPECT_EQ(game_.pilot.hasFragCannon, 1);
    EXPECT_EQ(game_.pilot.battleNumber, c.battle);
    EXPECT_EQ(game_.dividerFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Battles, OutcomeRewardTest,
                         ::testing::Values(RewardCase{1, 2000, 50, "frombattle1"},
                                           RewardCase{2, 3500, 100, "frombattle2"},
                                           RewardCase{3, 5000, 150, "frombattle3"},
                                           RewardCase{4, 6500, 200, "frombattle4"}),
                         PrintedCaseName());

// --- Which outcome a frame ends in ------------------------------------------------------------

struct EndCase {
    int battle;
    int armour;
    int enemyHull;
    BattleOutcome outcome;
    friend void PrintTo(const EndCase& c, std::ostream* os) {
        // In BattleOutcome's order.
        const char* outcomes[] = {"continues", "won", "lost", "escaped"};
        *os << "battle " << c.battle << ", armour " << c.armour << ", enemy hull " << c.enemyHull
            << ": " << outcomes[static_cast<int>(c.outcome)];
    }
};

class OutcomeBattleEndTest : public OutcomeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OutcomeBattleEndTest, TheFrameTestsTheHullsDefeatFirst) {
    const EndCase& c = GetParam();
    startBattle(c.battle);
    game_.pilot.armour = static_cast<std::int16_t>(c.armour);
    game_.battle.enemyHull = static_cast<std::int16_t>(c.enemyHull);
    EXPECT_EQ(battleFrame(game_), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Hulls, OutcomeBattleEndTest,
    ::testing::Values(
        // The flagship is beaten once its hull is down to 150.
        EndCase{5, 100, 151, BattleOutcome::Continue}, EndCase{5, 100, 150, BattleOutcome::Won},
        EndCase{4, 100, 1, BattleOutcome::Continue}, EndCase{4, 100, 0, BattleOutcome::Won},
        EndCase{1, 1, 1, BattleOutcome::Continue}, EndCase{1, 0, 5, BattleOutcome::Lost},
        // Both ships gone in the same frame: the battle is lost.
        EndCase{1, 0, 0, BattleOutcome::Lost}, EndCase{5, -3, 150, BattleOutcome::Lost},
        EndCase{3, -20, -7, BattleOutcome::Lost}),
    PrintedCaseName());

TEST_F(OutcomeTest, BothShipsGoneInOneFrameIsADefeat) {
    startBattle(2);
    onTurn(20, [](Game& g) {
        g.pilot.armour = 0;
        g.battle.enemyHull = 0;
    });
    keys_.addOn(3, 3, "  0 /"_cp, {kEnterKey});
    EXPECT_EQ(runUntil(Screen::Battle, Screen::GameOver), Screen::GameOver);
    EXPECT_EQ(game_.pilot.money, 1000) << "no reward";
}

TEST_F(OutcomeTest, TheFlagshipIsBeatenAtAHullOf150) {
    startBattle(5);
    game_.pilot.maxArmour = game_.pilot.armour = 30000;  // no loss meanwhile
    onTurn(20, [](Game& g) { g.battle.enemyHull = 151; });
    onTurn(2000, [](Game& g) { g.battle.enemyHull = 150; });
    // The battle went on at 151: it is still 150 when the loop hands over.
    EXPECT_EQ(run(runBattle), Screen::WinBattle);
    EXPECT_EQ(game_.battle.enemyHull, 150);
}

// --- The explosions and their erase boxes ---------------------------------------------------

// Every pixel that differs from `before` lies inside the box and is black there, the box is
// black throughout, and the ship and its explosion have left nothing outside it. Text rows
// the outcome prints over the panel (row `textRow`, columns 3-12) may differ too.
void expectOnlyBoxWiped(const Framebuffer& before, const Framebuffer& after, int x1, int y1, int x2,
                        int y2, int textRow) {
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool inBox = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            const bool inText = y / 16 + 1 == textRow && x < 12 * 8;
            if (inText) continue;
            const int want = inBox ? 0 : before.at(x, y);
            if (after.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(after.at(x, y))
                              << ", want " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct EraseCase {
    int battle;
    int enemyX;
    int x1, y1, x2, y2;   // the box, from enemyX and enemyY
    int enemyHeight = 0;  // when set, in place of the battle's own
    friend void PrintTo(const EraseCase& c, std::ostream* os) {
        *os << "battle " << c.battle << ", enemy at " << c.enemyX;
        if (c.enemyHeight != 0) *os << ", " << c.enemyHeight << " high";
    }
};

class OutcomeEraseTest : public OutcomeTest, public ::testing::WithParamInterface<EraseCase> {};

// A practice victory keeps the battle screen on view after the Enter, so it can be compared.
TEST_P(OutcomeEraseTest, TheBoxWipesTheEnemyAndItsExplosion) {
    const EraseCase& c = GetParam();
    usePictures();
    startBattle(c.battle);
    game_.practiceRunning = true;
    BattleState& b = game_.battle;
    const SpriteBuffer* ships[] = {&game_.sprites.enemyShip1, &game_.sprites.enemyShip2,
                                   &game_.sprites.enemyShip3, &game_.sprites.enemyShip4};
    const SpriteBuffer& ship = *ships[c.battle - 1];
    // Off its start place (a second exclusive-or put erases), then where the test wants it:
    // the screen in between is the battle screen without the enemy.
    services_.put(ship, b.enemyX, b.enemyY);
    b.enemyX = static_cast<std::int16_t>(c.enemyX);
    if (c.enemyHeight != 0) b.enemyHeight = static_cast<std::int16_t>(c.enemyHeight);
    const Framebuffer withoutEnemy = screen();
    services_.put(ship, b.enemyX, b.enemyY);

    keys_.add({kEnterKey});
    EXPECT_EQ(run(winBattle), Screen::MainMenu);
    expectOnlyBoxWiped(withoutEnemy, screen(), c.enemyX + c.x1, 10 + c.y1, c.enemyX + c.x2,
                       10 + c.y2, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Battles, OutcomeEraseTest,
    ::testing::Values(
        // Battle 1's box ends a pixel below the ship's height (38).
        EraseCase{1, 320, -7, -1, 37, 39}, EraseCase{1, 596, -7, -1, 37, 39},
        EraseCase{1, 320, -7, -1, 37, 51, 50}, EraseCase{2, 320, -12, -10, 50, 46},
        EraseCase{2, 125, -12, -10, 50, 46}, EraseCase{3, 405, -12, -10, 60, 55},
        EraseCase{3, 131, -12, -10, 60, 55}, EraseCase{4, 405, -12, -10, 75, 75},
        EraseCase{4, 533, -12, -10, 75, 75}),
    PrintedCaseName());

TEST_F(OutcomeTest, TheDefeatWipesThePlayersShipAndItsExplosion) {
    usePictures();
    startBattle(3);
    game_.practiceRunning = true;
    BattleState& b = game_.battle;
    services_.put(game_.sprites.playerShip, b.playerX, b.playerY);
    const Framebuffer withoutShip = screen();
    services_.put(game_.sprites.playerShip, b.playerX, b.playerY);
    game_.pilot.armour = 0;
    keys_.addOn(3, 3, "  0 / 250 "_cp, {kEnterKey});
    EXPECT_EQ(run(loseBattle), Screen::MainMenu);
    // The box ends a row above the picture's last row, which the picture keeps black: a ship
    // drawn down to it would leave a strip along the bottom of the screen.
    expectOnlyBoxWiped(withoutShip, screen(), b.playerX - 10, b.playerY - 6, b.playerX + 43,
                       b.playerY + 39, 3);
}

struct PaceCase {
    int battle;
    long waits;  // the steps (from 2 to the last) over the steps per wait, rounded down
    friend void PrintTo(const PaceCase& c, std::ostream* os) { *os << "battle " << c.battle; }
};

class OutcomePaceTest : public OutcomeTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(OutcomePaceTest, TheEnemysExplosionWaitsAFrameEveryKSteps) {
    const PaceCase& c = GetParam();
    startBattle(c.battle);
    const float start = paceFrames();
    explode(game_, enemyExplosion(game_));
    EXPECT_EQ(ticksSince(start), c.waits);
}

INSTANTIATE_TEST_SUITE_P(Battles, OutcomePaceTest,
                         ::testing::Values(PaceCase{1, 389 / 55}, PaceCase{2, 499 / 60},
                                           PaceCase{3, 569 / 60}, PaceCase{4, 699 / 60}),
                         PrintedCaseName());

TEST_F(OutcomeTest, ThePlayersExplosionIsDrawnWithoutAFrameWait) {
    startBattle(1);
    const float start = paceFrames();
    explode(game_, playerExplosion(game_));
    EXPECT_EQ(ticksSince(start), 0);
}

TEST_F(OutcomeTest, AnExplosionIsASolidDiscOfItsLastRadius) {
    Game& g = game_;
    startBattle(4);
    services_.clearScreen();
    const Explosion e = enemyExplosion(g);
    explode(g, e);
    const double radius = e.lastStep / e.divisor;
    int holes = 0;
    for (int dy = -34; dy <= 34; ++dy)
        for (int dx = -34; dx <= 34; ++dx)
            if (std::hypot(dx, dy) < radius - 0.5 &&
                screen().at(e.centreX + dx, e.centreY + dy) != kExplosionColour)
                ++holes;
    EXPECT_EQ(holes, 0);
}

// --- Defeat and game over --------------------------------------------------------------------

struct GameOverCase {
    int battle;
    const char* page;
    friend void PrintTo(const GameOverCase& c, std::ostream* os) { *os << "battle " << c.battle; }
};

class OutcomeGameOverTest : public OutcomeTest,
                            public ::testing::WithParamInterface<GameOverCase> {};

TEST_P(OutcomeGameOverTest, DefeatTellsTheEndAndDisarmsTheShip) {
    const GameOverCase& c = GetParam();
    startBattle(c.battle);
    PilotRecord& p = game_.pilot;
    p.hasSecondLaser = p.hasRocketLauncher = p.hasDisintegrator = 1;
    p.rockets = 8;
    p.charges = 20;
    p.armour = -4;
    game_.dividerFlag = 1;
    keys_.addOn(3, 3, "  0 / 250 "_cp, {kEnterKey}, "battle");
    keys_.addOn(29, 36, kPageEnter, {kEnterKey}, "page");

    ASSERT_EQ(run(loseBattle), Screen::GameOver);
    EXPECT_EQ(run(showGameOver), Screen::MainMenu);
    expectPage(keys_.snapshots.at("page"), utf8ToCp866(c.page));
    EXPECT_EQ(game_.dividerFlag, 0);
    EXPECT_EQ(p.battleNumber, 0);
    for (const std::int16_t field : {p.hasSecondLaser, p.hasFragCannon, p.fragShells,
                                     p.hasRocketLauncher, p.rockets, p.hasDisintegrator, p.charges})
        EXPECT_EQ(field, 0);
    // The rest stays until a new game sets it.
    EXPECT_EQ(p.money, 1000);
    EXPECT_EQ(p.points, 300);
    EXPECT_EQ(p.maxArmour, 250);
}

INSTANTIATE_TEST_SUITE_P(Battles, OutcomeGameOverTest,
                         ::testing::Values(GameOverCase{1, "gameover text"},
                                           GameOverCase{4, "gameover text"},
                                           GameOverCase{5, "gameover text2"}),
                         PrintedCaseName());

// --- The end of the campaign -----------------------------------------------------------------

TEST_F(OutcomeTest, TheLastVictoryPlaysTheClosingSequenceAndWritesTheRecord) {
    usePictures();
    startBattle(5);
    game_.pilot.points = 1000;
    onTurn(20, [](Game& g) { g.battle.enemyHull = 150; });
    keys_.addOn(29, 36, kPageEnter, {kEnterKey}, "win");
    keys_.addOn(24, 10, "Фу-у-у-х, завелся!"_cp, {kEnterKey});
    keys_.addOn(29, 36, kPageEnter, {kEnterKey}, "triumf");
    keys_.addOn(2, 1, "Введите ваше имя: (<10 символов) "_cp, {}, "score");
    keys_.addLine("Иван"_cp);

    EXPECT_EQ(runUntil(Screen::Battle, Screen::MainMenu), Screen::MainMenu);
    expectPage(keys_.snapshots.at("win"), "win"_cp);
    expectPage(keys_.snapshots.at("triumf"), "triumf"_cp);
    EXPECT_EQ(textAt(keys_.snapshots.at("score"), 1, 1, 16), "Ваши очки: 1250 "_cp);
    EXPECT_EQ(game_.pilot.points, 1250);
    EXPECT_EQ(game_.pilot.money, 1000) << "the last battle pays points only";
    EXPECT_EQ(readFile("topscore.rec"), "Иван:        1250 \r\n"_cp);
    // The weapons stay until the menu clears them.
    EXPECT_EQ(game_.pilot.hasFragCannon, 1);
    EXPECT_EQ(game_.pilot.fragShells, 5);
}

TEST_F(OutcomeTest, TheClosingShipFliesOffAndLeavesNoTrace) {
    usePictures();
    startBattle(5);
    keys_.quitTurns = 1000000;  // no key is wanted: the sequence runs by itself
    const float start = paceFrames();
    playClosingSequence(game_);
    EXPECT_EQ(game_.battle.playerX, 10);
    EXPECT_EQ(game_.battle.playerY, 434);
    EXPECT_EQ(textAt(text(), 24, 10, 18), "Фу-у-у-х, завелся!"_cp);
    // 479 frame waits of the growing disc and 34 of the flight.
    EXPECT_EQ(ticksSince(start), 479 + 34);
    // The flagship is under the disc, and where the ship was and flew only stars are left.
    for (int y = 10; y < 10 + 86; ++y)
        for (int x = 400; x < 400 + 88; ++x) ASSERT_EQ(screen().at(x, y), 11) << x << "," << y;
    for (int y = 434; y < kScreenHeight; ++y)
        for (int x = 0; x < 400; ++x) {
            const int c = screen().at(x, y);
            ASSERT_TRUE(c == 0 || c == 15) << "pixel (" << x << ", " << y << ") is " << c;
        }
}

TEST_F(OutcomeTest, TheEngineCatchesAfterTheDiscsFrames) {
    startBattle(5);
    const float start = paceFrames();
    // Watch for the moment the text appears, in timer steps since the start.
    struct Watch : InputSource {
        double seenAt = -1;
        void deliver(double now, HostView& view) override {
            if (seenAt < 0 && view.text.cell(24, 10) != ' ') seenAt = now;
        }
    } watch;
    backend_.setInput(&watch);
    playClosingSequence(game_);
    ASSERT_GE(watch.seenAt, 0);
    const long stepsToEngine = static_cast<long>(std::floor(watch.seenAt * kTicksPerSecond)) -
                               std::lround(start * kTicksPerSecond);
    EXPECT_EQ(stepsToEngine, 479);
}

// --- The name entry --------------------------------------------------------------------------

struct NameCase {
    const char* what;
    std::vector<const char*> answers;  // typed one after the other
    const char* accepted;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }
};

class OutcomeNameTest : public OutcomeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OutcomeNameTest, LongNamesAreAskedForAgainOnTheNextLine) {
    const NameCase& c = GetParam();
    const std::string prompt(std::string_view("Введите ваше имя: (<10 символов) "_cp));
    services_.locate(2, 1);
    for (const char* answer : c.answers) keys_.addLine(utf8ToCp866(answer));
    ASSERT_TRUE(run([](Game& g) {
        enterPlayerName(g);
        return Screen::MainMenu;
    }));
    EXPECT_EQ(game_.playerName, utf8ToCp866(c.accepted));
    int row = 2;
    for (const char* answer : c.answers) {
        const std::string typed = utf8ToCp866(answer);
        EXPECT_EQ(textAt(row, 1, prompt.size() + typed.size() + 1), prompt + typed + " ")
            << "row " << row;
        ++row;
    }
    EXPECT_EQ(textAt(row, 1, 10), std::string(10, ' ')) << "no prompt after the accepted name";
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutcomeNameTest,
    ::testing::Values(
        NameCase{"nine_letters_taken", {"Владислав"}, "Владислав"},
        NameCase{"empty_taken", {""}, ""},
        NameCase{"ten_letters_asked_again", {"Александра", "Саша"}, "Саша"},
        NameCase{"two_too_long_asked_again", {"Прохор-Второй", "Maksimilian", "Max"}, "Max"}),
    PrintedCaseName());

// --- Practice battles -------------------------------------------------------------------------

struct PracticeCase {
    int battle;
    bool won;
    friend void PrintTo(const PracticeCase& c, std::ostream* os) {
        *os << "battle " << c.battle << (c.won ? " won" : " lost");
    }
};

class OutcomePracticeTest : public OutcomeTest,
                            public ::testing::WithParamInterface<PracticeCase> {};

TEST_P(OutcomePracticeTest, APracticeBattleEndsAtTheMenuWithNothingPaidOrRecorded) {
    const PracticeCase& c = GetParam();
    preparePracticeBattle(game_, c.battle);
    if (c.won) {
        onTurn(20, [](Game& g) { g.battle.enemyHull = 0; });
        keys_.addOn(6, 3, "Уничтожен!"_cp, {kEnterKey});
    } else {
        onTurn(20, [](Game& g) { g.pilot.armour = 0; });
        keys_.addOn(3, 3, "  0 / 250 "_cp, {kEnterKey});
    }
    EXPECT_EQ(runUntil(Screen::Battle, Screen::MainMenu), Screen::MainMenu);
    EXPECT_TRUE(keys_.finished());
    EXPECT_EQ(game_.pilot.money, 2000);
    EXPECT_EQ(game_.pilot.points, 0);
    EXPECT_FALSE(std::filesystem::exists(path("topscore.rec")));
    // The battle screen is still on view: no story page was shown.
    EXPECT_EQ(textAt(29, 36, 6), "      ");
    EXPECT_EQ(textAt(c.won ? 6 : 3, 3, c.won ? 10 : 5), c.won ? "Уничтожен!"_cp : "  0 /"_cp);
}

INSTANTIATE_TEST_SUITE_P(Battles, OutcomePracticeTest,
                         ::testing::Values(PracticeCase{1, true}, PracticeCase{4, true},
                                           PracticeCase{5, true}, PracticeCase{2, false},
                                           PracticeCase{5, false}),
                         PrintedCaseName());

}  // namespace
}  // namespace korv::test
