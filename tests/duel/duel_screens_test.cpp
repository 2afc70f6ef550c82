// The duel's set-up prompts and its result screen, through the real screens with typed keys.

#include <string>
#include <vector>

#include "battle/battle.h"
#include "duel/duel_loop.h"
#include "duel/duel_screens.h"
#include "platform/cp866.h"
#include "shell/shell_fixture.h"
#include "support/real_pictures.h"

namespace korv::test {
namespace {

// Each prompt keeps its trailing blank, because the typed answer is echoed right after it. In
// CP866 a character is one byte, so size() is also the prompt's width in screen columns.
const std::string kFirstHull = std::string("Количество хелсов для первого игрока (<1000)? "_cp);
const std::string kSecondHull = std::string("Количество хелсов для второго игрока (<1000)? "_cp);
const std::string kSpeed = std::string("Скорость двигателей (2-8, стандарт - 4)? "_cp);

class DuelScreens : public ShellTest {};

TEST_F(DuelScreens, SetUpAsksAgainOnAClearedScreenUntilTheNumberFits) {
    struct Case {
        // One entry per typed line, refused ones included; promptOf runs parallel to it and must
        // have the same length.
        std::vector<std::string> answers;
        std::vector<std::string> promptOf;  // the prompt each answer is typed after
        int firstHull, secondHull, speed;
    };
    // The accepted ranges are 1 to 999 for a hull and 2 to 8 for the speed. In the first case 1000
    // and 0 are refused and 999 taken, then 1000 refused and 1 taken, then 1 and 9 refused and 2
    // taken.
    const Case cases[] = {
        {{"1000", "0", "999", "1000", "1", "1", "9", "2"},
         {kFirstHull, kFirstHull, kFirstHull, kSecondHull, kSecondHull, kSpeed, kSpeed, kSpeed},
         999,
         1,
         2},
        {{"1", "999", "8"}, {kFirstHull, kSecondHull, kSpeed}, 1, 999, 8},
        {{"-5", "500", "0", "250", "4"},
         {kFirstHull, kFirstHull, kSecondHull, kSecondHull, kSpeed},
         500,
         250,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        // Snapshot names start again at "before 0" in every case, so each case gets a key source
        // of its own.
        KeySteps keys;
        backend_.setInput(&keys);
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            keys.addLine(c.answers[i], "before " + std::to_string(i));
        // Wins start above zero and weapons at zero, so the checks below can pass only if the
        // set-up itself writes these fields.
        game_.firstPlayerWins = 3;
        game_.secondPlayerWins = 2;
        game_.pilot.hasFragCannon = game_.pilot.hasRocketLauncher = 0;
        game_.pilot.hasDisintegrator = game_.pilot.hasSecondLaser = 0;

        EXPECT_EQ(run(setUpDuel), Screen::Duel);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const TextDump& shown = keys.snapshots.at("before " + std::to_string(i));
            const std::string& prompt = c.promptOf[i];
            EXPECT_EQ(textAt(shown, 1, 1, prompt.size()), prompt) << "answer " << i;
            // A refused number must leave no second line: the prompt comes back on row 1 and row 2
            // is blank.
            EXPECT_EQ(textAt(shown, 2, 1, 80), std::string(80, ' ')) << "answer " << i;
        }
        EXPECT_EQ(game_.pilot.maxArmour, c.firstHull);
        EXPECT_EQ(game_.battle.enemyMaxHull, c.secondHull);
        EXPECT_EQ(game_.pilot.speed, c.speed);
        EXPECT_EQ(game_.firstPlayerWins, 0);
        EXPECT_EQ(game_.secondPlayerWins, 0);
        EXPECT_EQ(game_.pilot.hasFragCannon, 1);
        EXPECT_EQ(game_.pilot.hasRocketLauncher, 1);
        EXPECT_EQ(game_.pilot.hasDisintegrator, 1);
        EXPECT_EQ(game_.pilot.hasSecondLaser, 1);
    }
}

// Unlike a number out of range, text that is no number leaves the screen uncleared: the message
// and the repeated prompt go below the old line. "12x" is refused whole, not read as 12.
TEST_F(DuelScreens, AWordIsAnsweredWithRedoFromStart) {
    keys_.addLine("abc");
    keys_.addLine("12x", "after a word");
    keys_.addLine("40", "after another");
    keys_.addLine("40");
    keys_.addLine("5");
    EXPECT_EQ(run(setUpDuel), Screen::Duel);
    const TextDump& word = keys_.snapshots.at("after a word");
    EXPECT_EQ(textAt(word, 1, 1, kFirstHull.size() + 3), kFirstHull + "abc");
    EXPECT_EQ(textAt(word, 2, 1, 16), "Redo from start ");
    EXPECT_EQ(textAt(word, 3, 1, kFirstHull.size()), kFirstHull);
    // Each refusal takes two rows, so the second message stands on row 4 and the third prompt on
    // row 5.
    const TextDump& another = keys_.snapshots.at("after another");
    EXPECT_EQ(textAt(another, 4, 1, 16), "Redo from start ");
    EXPECT_EQ(textAt(another, 5, 1, kFirstHull.size()), kFirstHull);
    EXPECT_EQ(game_.pilot.maxArmour, 40);
}

// Fights ended in order, each seen on the result screen, then a rematch.
TEST_F(DuelScreens, TheResultScreenShowsTheRunningScoreAndAsksWhoIsBehind) {
    ASSERT_TRUE(loadRealPictures(game_));
    struct Fight {
        bool firstGone, secondGone;
        const char* score;     // row 2 from column 3, UTF-8
        const char* question;  // row 3 from column 3
    };
    // The order matters, since the wins add up from fight to fight: 1 / 0, then 1 / 1, then 1 / 2.
    // At equal scores the question names neither player.
    const Fight fights[] = {
        {false, true, "Счет: 1 / 0 . (Справа - верхний игрок)",
         "Верхний игрок, хотите отыграться?"},
        {true, false, "Счет: 1 / 1 . (Справа - верхний игрок)", "Может еще битву?"},
        // Both gone in one frame: only the top player's win counts.
        {true, true, "Счет: 1 / 2 . (Справа - верхний игрок)", "Нижний игрок, хотите отыграться?"},
    };
    // These stand in for the answers of the set-up screen, which this test doesn't run.
    game_.pilot.maxArmour = 50;
    game_.battle.enemyMaxHull = 60;
    game_.pilot.speed = 4;
    for (const Fight& f : fights) {
        SCOPED_TRACE(f.score);
        setUpDuelFight(game_);
        ASSERT_EQ(duelFrame(game_), DuelOutcome::Continue);
        // The hulls are changed between two frames because the loop looks for a destroyed ship at
        // the top of the next one. Exactly 0 counts as gone, and so does a value below it.
        if (f.firstGone) game_.pilot.armour = 0;
        if (f.secondGone) game_.battle.enemyHull = -3;
        ASSERT_EQ(duelFrame(game_), DuelOutcome::Result);
        game_.battle.duelFragTimer = 9;  // a shell still out when the fight ended
        // Keys that mean nothing here first; "1" takes the rematch.
        for (char c : std::string("x3\x1b 0")) services_.keyboard().type(c);
        // All keys are queued before the screen runs, so it has to pass over each of them, Escape
        // included, to reach the "1".
        services_.keyboard().typeExtended(scan::kDown);
        services_.keyboard().type('1');
        EXPECT_EQ(showDuelResult(game_), Screen::Duel);
        // Each row as printed, and nothing left behind it.
        const std::string score = utf8ToCp866(f.score), question = utf8ToCp866(f.question);
        // The sizes are taken after the conversion to CP866; in UTF-8 a Cyrillic letter has two
        // bytes and the count would overshoot the columns.
        EXPECT_EQ(textAt(2, 3, score.size() + 1), score + " ");
        EXPECT_EQ(textAt(3, 3, question.size() + 1), question + " ");
        // Twelve characters of text and one blank after them.
        EXPECT_EQ(cp866ToUtf8(textAt(4, 3, 13)), "1 - Конечно! ");
        EXPECT_EQ(cp866ToUtf8(textAt(5, 3, 13)), "2 - Да-ну... ");
        EXPECT_EQ(game_.battle.duelFragTimer, 0);
    }
    // The hulls and speed entered before stand again in the rematch.
    setUpDuelFight(game_);
    // The last fight left the hulls at 0 and -3, so 50 and 60 can only have come from the stored
    // maximums.
    EXPECT_EQ(game_.pilot.armour, 50);
    EXPECT_EQ(game_.battle.enemyHull, 60);
    services_.keyboard().type('2');
    EXPECT_EQ(showDuelResult(game_), Screen::MainMenu);
}

}  // namespace
}  // namespace korv::test
