#include "platform/cp866.h"
#include "screens.h"
#include "shell/banner.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"

namespace korv::test {
namespace {

// The whole program from start-up, on the built game's content.
class GameRunTest : public ShellTest {
  protected:
    GameRunTest() { copyGameContent(); }
};

// The gaps fix the letter widths: 5, 5, 5, 5, 4, 4, 5, 5 and 5 columns make 43, and eight blanks
// bring the row to 51.
TEST(BannerTest, SignatureRowsAreBlockLettersOf51Columns) {
    for (std::string_view row : signatureRows()) {
        EXPECT_EQ(row.size(), 51u);
        // In code page 866 these are the full, upper-half and lower-half blocks; one byte is one
        // column, so `size()` is the width.
        for (char c : row)
            EXPECT_NE(std::string_view(" \xDB\xDF\xDC").find(c), std::string_view::npos);
    }
    // One blank column between the nine letters, in every row.
    for (int column : {6, 12, 18, 24, 29, 34, 40, 46})
        for (std::string_view row : signatureRows()) EXPECT_EQ(row[column - 1], ' ') << column;
}

TEST_F(GameRunTest, StartUpShowsTheBannerAndLoadsTheModels) {
    // The banner is cleared before `startUp` returns, so it has to be captured on the way.
    keys_.addSnapshotAt(1.0, "banner");
    keys_.quitTurns = 60000;
    ASSERT_EQ(run(startUp), Screen::MainMenu);
    EXPECT_EQ(game_.settings.starCount, 750);
    EXPECT_EQ(game_.settings.slowdown, 1);

    const TextDump& banner = keys_.snapshots.at("banner");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(textAt(banner, 7 + i, 16, 51), std::string(signatureRows()[i]));
        EXPECT_EQ(textAt(banner, 22 + i, 20, presentsRows()[i].size()),
                  std::string(presentsRows()[i]));
    }
    // Spelled out here, because a comparison with `presentsRows()` alone would accept a wrong
    // table drawn faithfully.
    const std::string_view presents = "█▀▀▀▄ █▀▀▄ █▀▀▀ █▀▀▀ █▀▀▀ █▄  █ ▀▀█▀▀ █▀▀▀  "_cp;
    EXPECT_EQ(textAt(banner, 22, 20, presents.size()), presents);

    const std::string loading = std::string("Идет загрузка. Пожалуйста подождите..."_cp);
    EXPECT_EQ(textAt(8, 24, loading.size()), loading);
    EXPECT_EQ(textAt(19, 28, 24), std::string("Моделей загружено: 9 \\ 9"_cp));
    EXPECT_EQ(textAt(22, 20, 10), std::string(10, ' ')) << "the banner was cleared";
    EXPECT_EQ(services_.textColour(), 15);
}

// The banner's colours take 45 frames (about 2.5 s); its two-second pause follows.
TEST_F(GameRunTest, KeyDuringTheBannerPauseCutsItShortAndTheMenuSwallowsIt) {
    // The pause runs from about 2.5 s to 4.5 s, so a key at 3.0 s saves about 1.5 s. The last
    // check asks for more than 1.0 s, which leaves room for frame rounding.
    keys_.addAt(3.0, {kDownKey});
    keys_.quitTurns = 60000;
    const double start = backend_.now();
    ASSERT_EQ(run(startUp), Screen::MainMenu);
    const double withKey = backend_.now() - start;
    EXPECT_TRUE(services_.keyboard().keyWaiting()) << "the key stays unread through loading";

    // The first key reads of the menu drop it: Enter still starts entry 1, not entry 2.
    keys_.add({kEnterKey});
    EXPECT_EQ(run(enterMainMenu), Screen::Intro);

    // Without the key the same start-up lasts the whole pause longer.
    const double before = backend_.now();
    ASSERT_EQ(run(startUp), Screen::MainMenu);
    EXPECT_GT(backend_.now() - before, withKey + 1.0);
}

TEST_F(GameRunTest, PracticeStartGoesStraightIntoItsBattle) {
    keys_.quitTurns = 60000;
    // 0 and 6 lie just outside the practice range of 1 to 5, and 2 lies inside it.
    for (int battle : {0, 2, 6}) {
        game_.start.practiceBattle = battle;
        // The rounds share one game: without this reset, the 2 left by the second round would fail
        // the third, which expects 0.
        game_.pilot.battleNumber = 0;
        const bool practice = battle >= 1 && battle <= 5;
        EXPECT_EQ(run(startUp), practice ? Screen::Battle : Screen::MainMenu) << battle;
        EXPECT_EQ(game_.pilot.battleNumber, practice ? battle : 0) << battle;
    }
}

TEST_F(GameRunTest, MenuWalkThroughRecordsHelpSettingsAndExit) {
    const std::string records = std::string("Р е к о р д ы"_cp);
    // The records entry doubles as the sign that the menu is up. Entries stand two rows apart from
    // row 8, so three Downs from the first reach row 14; help, settings and exit take 5, 4 and 6.
    keys_.addOn(14, 37, records, {kDownKey, kDownKey, kDownKey, kEnterKey}, "menu");
    const std::string honour = std::string("П о ч е т н ы е   п р о х о д и м ц ы:"_cp);
    keys_.addOn(1, 23, honour, {kEnterKey}, "records");
    keys_.addOn(14, 37, records, std::vector<Key>(5, kDownKey));
    keys_.add({kEnterKey});
    keys_.addOn(29, 36, "ENTER!", {kEnterKey}, "help 1");
    keys_.addOn(29, 36, "ENTER!", {kEnterKey}, "help 2");
    keys_.addOn(14, 37, records, {kDownKey, kDownKey, kDownKey, kDownKey, kEnterKey});
    const std::string question =
        std::string("Введите количество звезд, отображаемых на экране (стандарт. - 700)"_cp);
    // 1000 stars and a slowdown of 0 differ from the 750 and 1 that start-up gives, so the later
    // checks cannot pass on unchanged settings.
    keys_.addOn(1, 1, question, {"1", "0", "0", "0", kEnterKey}, "stars");
    keys_.addOn(1, 1, "Тормоза"_cp, {"0", kEnterKey}, "slowdown");
    keys_.addOn(14, 37, records, std::vector<Key>(6, kDownKey));
    keys_.add({kEnterKey});
    keys_.quitTurns = 60000;

    try {
        runGame(game_);
    } catch (const QuitRequest&) {
        FAIL() << "the walk did not reach the exit page";
    }
    // A normal return is not enough: no queued step may be left over.
    EXPECT_TRUE(keys_.finished());

    const TextDump& menu = keys_.snapshots.at("menu");
    EXPECT_EQ(textAt(menu, 2, 17, 26), std::string("К о р в а л и д ы   V 1.11"_cp));
    EXPECT_EQ(textAt(menu, 20, 39, 9), std::string("В ы х о д"_cp));

    const TextDump& shown = keys_.snapshots.at("records");
    EXPECT_EQ(textAt(shown, 5, 31, 18), "Morvelant:   1212 ");
    EXPECT_EQ(textAt(shown, 6, 31, 18), "Brum:        1202 ");

    // Each help page prints its block from row 2, column 4, inside the frame.
    for (const char* page : {"help 1", "help 2"}) {
        const TextDump& help = keys_.snapshots.at(page);
        // Blank margins alone would also pass on an empty page, so at least one row must hold text
        // in columns 4 to 80.
        bool printed = false;
        for (int row = 2; row <= 27; ++row) {
            printed |= textAt(help, row, 4, 77) != std::string(77, ' ');
            EXPECT_EQ(textAt(help, row, 1, 3), "   ") << page << " row " << row;
        }
        EXPECT_TRUE(printed) << page;
        EXPECT_EQ(textAt(help, 29, 36, 6), "ENTER!") << page;
    }
    // Both pages are recognised by the same "ENTER!", so only this shows that the page turned.
    EXPECT_NE(keys_.snapshots.at("help 1"), keys_.snapshots.at("help 2"));

    const TextDump& stars = keys_.snapshots.at("stars");
    EXPECT_EQ(textAt(stars, 2, 1, 13), std::string("Звезд будет: "_cp));
    const TextDump& slowdown = keys_.snapshots.at("slowdown");
    EXPECT_EQ(textAt(slowdown, 3, 1, 9), std::string("Тормоза: "_cp));

    EXPECT_EQ(game_.settings.starCount, 1000);
    EXPECT_EQ(game_.settings.slowdown, 0);
    // The whole file is compared byte for byte, including the blanks around the numbers and the CR
    // LF line ends.
    EXPECT_EQ(readFile("setup.ini"),
              std::string("Максимальное кол-во звезд:  1000 \r\nЗадержка:  0 \r\n"_cp));

    // The farewell page stays on the screen as the program ends.
    EXPECT_NE(textAt(1, 1, 20), std::string(20, ' '));
    EXPECT_EQ(textAt(2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(services_.textColour(), 7);
}

}  // namespace
}  // namespace korv::test
