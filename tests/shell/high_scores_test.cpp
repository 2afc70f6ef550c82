#include "common/high_scores.h"

#include <functional>
#include <memory>
#include <tuple>

#include "platform/cp866.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"
#include "support/file_size_limit.h"

namespace korv::test {
namespace {

// The digits start in column 13 here but in column 14 in appended lines; the reader skips blanks,
// so both forms work.
const std::string kDefaultScores = "Morvelant:  1212\r\nBrum:       1202\r\n";

using HighScoresTest = ShellTest;

TEST_F(HighScoresTest, FirstShowingCreatesAndListsTheDefaultLines) {
    game_.scoreNames[2] = "Old record";  // left by an earlier showing: must not be listed
    keys_.add({kEnterKey}, "records");
    ASSERT_EQ(run(showHighScores), Screen::MainMenu);
    EXPECT_EQ(readFile("topscore.rec"), kDefaultScores);

    // A dump is indexed from 0, while textAt() takes rows and columns from 1: shown.at(6) is row
    // 7.
    const TextDump& shown = keys_.snapshots.at("records");
    for (const auto& [row, column, title] :
         {std::tuple{1, 23, "П о ч е т н ы е   п р о х о д и м ц ы:"_cp},
          std::tuple{3, 18, "А   Т Ы   п о б и л   в с е   р е к о р д ы ?"_cp}})
        EXPECT_EQ(textAt(shown, row, column, title.size()), title);
    // The spacing is not the file's own. The name field of 11 characters fills columns 31 to 41,
    // the number starts at column 43, where a print zone begins, and its leading blank puts the
    // first digit in column 44.
    EXPECT_EQ(textAt(shown, 5, 31, 18), "Morvelant:   1212 ");
    EXPECT_EQ(textAt(shown, 6, 31, 18), "Brum:        1202 ");
    EXPECT_EQ(shown.at(6), std::string(80, ' ')) << "row 7 stays empty";
    EXPECT_EQ(text(), TextDump(30, std::string(80, ' '))) << "the screen is cleared at the end";
}

TEST_F(HighScoresTest, FileShorterThanFourBytesStartsAfresh) {
    // Three bytes is the longest content that is still replaced, even when it holds a complete
    // line. The default lines take its place instead of following it.
    for (std::string before : {"", "x", "ab\n"}) {
        writeFile("topscore.rec", before);
        keys_.add({kEnterKey});
        ASSERT_EQ(run(showHighScores), Screen::MainMenu);
        EXPECT_EQ(readFile("topscore.rec"), kDefaultScores) << '"' << before << '"';
    }
}

// Four bytes are already a file of records: it is listed as it stands, not made afresh.
TEST_F(HighScoresTest, AFileOfFourBytesIsKept) {
    writeFile("topscore.rec", "Ab\r\n");
    keys_.add({kEnterKey}, "records");
    ASSERT_EQ(run(showHighScores), Screen::MainMenu);
    EXPECT_EQ(readFile("topscore.rec"), "Ab\r\n");
    EXPECT_EQ(textAt(keys_.snapshots.at("records"), 5, 31, 3), "Ab ");
}

// The list runs from row 5 to row 26, which makes 22 lines; the other eight stay in the file
// unseen.
TEST_F(HighScoresTest, ListsTheFirst22LinesInFileOrder) {
    std::string file;
    for (int i = 1; i <= 30; ++i)
        file += "Pilot" + std::to_string(100 + i) + ":   " + std::to_string(i) + "\r\n";
    writeFile("topscore.rec", file);
    keys_.add({kEnterKey}, "records");
    ASSERT_EQ(run(showHighScores), Screen::MainMenu);
    const TextDump& shown = keys_.snapshots.at("records");
    EXPECT_EQ(textAt(shown, 5, 31, 15), "Pilot101:    1 ");
    EXPECT_EQ(textAt(shown, 26, 31, 16), "Pilot122:    22 ");
    EXPECT_EQ(shown.at(26), std::string(80, ' ')) << "row 27: the 23rd line is not listed";
    EXPECT_EQ(readFile("topscore.rec"), file) << "the file is only read";
}

TEST_F(HighScoresTest, EmptyLineEndsTheListingButAnEmptyFirstLineIsListed) {
    // The empty first line shows as an empty name with score 0, and Anna follows on row 6. The
    // empty line after her ends the list, so Boris is not shown.
    writeFile("topscore.rec", "\r\nAnna:      5\r\n\r\nBoris:     7\r\n");
    keys_.add({kEnterKey}, "records");
    ASSERT_EQ(run(showHighScores), Screen::MainMenu);
    const TextDump& shown = keys_.snapshots.at("records");
    EXPECT_EQ(textAt(shown, 5, 31, 15), std::string(12, ' ') + " 0 ");
    EXPECT_EQ(textAt(shown, 6, 31, 15), "Anna:" + std::string(8, ' ') + "5 ");
    EXPECT_EQ(shown.at(6), std::string(80, ' '));
}

// `line` is the exact text added to the file, with its final blank and line end. `nameField` is
// what reading gives back: 11 characters, including the colon and the padding.
struct AppendCase {
    std::string name;  // CP866
    std::int16_t points;
    std::string line;
    std::string nameField;
};

TEST_F(HighScoresTest, AppendedLinesKeepTheDigitsInColumn14) {
    // Column 13 holds the sign or a blank: -40 has its minus there, 1500 a blank, and the digits
    // of both start in column 14.
    const std::vector<AppendCase> cases = {
        {"", 1500, ":            1500 \r\n", ":          "},
        {"Ivanovich", 32767, "Ivanovich:   32767 \r\n", "Ivanovich: "},
        {std::string("Ян"_cp), -40, std::string("Ян:         -40 \r\n"_cp),
         std::string("Ян:        "_cp)},
    };
    // The file keeps growing from case to case, so each comparison also proves that the earlier
    // lines were left alone.
    writeFile("topscore.rec", kDefaultScores);
    std::string expected = kDefaultScores;
    for (const AppendCase& c : cases) {
        game_.playerName = c.name;
        game_.pilot.points = c.points;
        appendHighScore(game_);
        expected += c.line;
        EXPECT_EQ(readFile("topscore.rec"), expected);
        // The reader takes a line without its end, so the last two characters, "\r\n", are cut
        // off.
        const ScoreLine read = readScoreLine(c.line.substr(0, c.line.size() - 2));
        EXPECT_EQ(read.name, c.nameField);
        EXPECT_EQ(read.score, c.points);
    }
}

// The disk fills (or a file-size limit is reached) while a record goes in: the game ends with
// a message naming the file, the file keeps its old bytes, and the next win's line stands on
// a line of its own instead of being glued to a piece of this one.
TEST_F(HighScoresTest, ARecordThatDoesNotFitLeavesTheFileAsItWas) {
    // `arrange` sets up the failure and may return a guard that lifts it when destroyed. A null
    // pointer means there is no guard, and the test resets the failure itself.
    struct Way {
        const char* what;
        std::function<std::shared_ptr<void>(FileChannels&)> arrange;
    };
    // The new line "Pilot:       274 \r\n" has 19 bytes, so a failure after 18 loses only the
    // final line feed.
    const Way ways[] = {
        {"disk full after 4 bytes",
         [](FileChannels& f) { return f.failAppendsAfter(4), std::shared_ptr<void>(); }},
        {"disk full one byte short",
         [](FileChannels& f) { return f.failAppendsAfter(18), std::shared_ptr<void>(); }},
        {"file-size limit after 4 bytes",
         [](FileChannels&) {
             // This limit applies to the whole file, so the 36 bytes already there are added: the
             // file may reach 40 bytes.
             return std::static_pointer_cast<void>(
                 std::make_shared<FileSizeLimit>(kDefaultScores.size() + 4));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        writeFile("topscore.rec", kDefaultScores);
        game_.playerName = "Pilot";
        game_.pilot.points = 274;
        {
            const std::shared_ptr<void> undo = way.arrange(services_.files());
            // Stays empty if nothing is thrown, and then the search below fails, so a missing
            // error is caught too.
            std::string message;
            try {
                appendHighScore(game_);
            } catch (const FatalError& e) {
                message = e.what();
            }
            EXPECT_NE(message.find("file \"topscore.rec\": append: "), std::string::npos)
                << message;
            // The failure must be lifted before the second append, which has to succeed. A
            // file-size limit ends with `undo` at the closing brace.
            services_.files().failAppendsAfter(std::nullopt);
        }
        EXPECT_EQ(readFile("topscore.rec"), kDefaultScores);
        appendHighScore(game_);
        EXPECT_EQ(readFile("topscore.rec"), kDefaultScores + "Pilot:       274 \r\n");
    }
}

// The name is the first 11 characters, while the score is looked for from the 11th on, so that
// character can belong to both. Reading stops at the first character that doesn't fit: 12.7 gives
// 12, where numericValue16 would round to 13. Without digits the score is 0.
TEST(ScoreLineTest, ReadingRule) {
    struct Case {
        std::string line;
        std::string name;
        std::int16_t score;
    };
    for (const Case& c : std::vector<Case>{
             {"Morvelant:  1212", "Morvelant: ", 1212},
             {"Brum:       1202", "Brum:      ", 1202},
             {"short", "short", 0},
             {"", "", 0},
             {"no number in this line", "no number i", 0},
             {"Big:       99999", "Big:       ", 32767},  // clamped, not wrapped
             {"Low:      -99999", "Low:      -", -32768},
             {"0123456789-12", "0123456789-", -12},  // the 11th character already counts
             // Only a minus sign and whole digits make the score: no plus, no fraction.
             {"Plus:      +5", "Plus:      ", 0},
             {"Frac:      12.7", "Frac:      ", 12},
             {"Gap:       - 5", "Gap:       ", 0},
             {"Tail:      250 points", "Tail:      ", 250},
         }) {
        const ScoreLine read = readScoreLine(c.line);
        EXPECT_EQ(read.name, c.name) << c.line;
        EXPECT_EQ(read.score, c.score) << c.line;
    }
}

}  // namespace
}  // namespace korv::test
