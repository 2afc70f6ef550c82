/*
 * Runs printTextBlock and enterPause against a small td.dat written for each test, and reads the
 * results back from the text screen, textRow and the key queue. The fixture's constructor writes
 * the file before the test body, and some tests then replace or delete it to see how the next call
 * reacts.
 */
#include "common/text_blocks.h"

#include "platform/cp866.h"
#include "shell/shell_fixture.h"

namespace korv::test {
namespace {

// A td.dat of our own, with the traps a real one may hold: a key that begins another key, a
// near-miss key line with a trailing blank, an empty block and lines outside any block.
const std::string kFile =
    "stray line outside any block\r\n"
    "gameover text2\r\n"
    "second: lost in battle 5\r\n"
    "end gameover text2\r\n"
    "gameover text \r\n"
    "not this one\r\n"
    "end gameover text \r\n"
    "gameover text\r\n"
    "first line\r\n"
    "   indented line\r\n"
    "\r\n"
    "after an empty line\r\n"
    "end gameover text\r\n"
    "win\r\n"
    "end win\r\n";

class TextBlocksTest : public ShellTest {
  protected:
    TextBlocksTest() { writeFile("td.dat", kFile); }
    // Trailing blanks are cut because a screen row is padded to 80 columns; leading ones stay, as
    // they show the column where the text starts.
    std::string row(int r) const {
        std::string text = textAt(r, 1, 80);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    // The message of the FatalError that printing `key` ends with, or "" when none.
    std::string failureOf(std::string_view key) {
        // Only FatalError is caught; an exception of another type leaves this helper and fails the
        // test.
        try {
            printTextBlock(game_, key);
        } catch (const FatalError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(TextBlocksTest, PrintsItsOwnBlockFromColumn4BelowTextRow) {
    struct Case {
        std::string key;
        std::int16_t textRow;
        std::vector<std::string> rows;  // expected from row textRow + 1 on
    };
    // In the file "gameover text2" and the key with a trailing blank both come before "gameover
    // text", so matching by prefix or after trimming would print the wrong block. The three extra
    // blanks in each expected row are columns 1-3.
    const std::vector<Case> cases = {
        {"gameover text",
         1,
         {"   first line", "      indented line", "", "   after an empty line"}},
        {"gameover text2", 4, {"   second: lost in battle 5"}},
    };
    for (const Case& c : cases) {
        services_.clearScreen();
        services_.locate(28, 1);
        services_.printText("kept", false);
        game_.textRow = c.textRow;
        printTextBlock(game_, c.key);
        // An empty line takes a row too: four lines from textRow 1 end at 5, and one line from
        // textRow 4 also ends at 5.
        EXPECT_EQ(game_.textRow, c.textRow + static_cast<int>(c.rows.size())) << c.key;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(row(c.textRow + 1 + static_cast<int>(i)), c.rows[i]) << c.key;
        // The row below the block must be blank, so neither the end line nor the next block was
        // printed.
        EXPECT_EQ(row(c.textRow + 1 + static_cast<int>(c.rows.size())), "") << c.key;
        EXPECT_EQ(row(28), "kept") << "the screen is not cleared";
    }
}

TEST_F(TextBlocksTest, EmptyBlockPrintsNothingAndKeepsTextRow) {
    game_.textRow = 7;
    printTextBlock(game_, "win");
    EXPECT_EQ(game_.textRow, 7);
    EXPECT_EQ(text(), TextDump(30, std::string(80, ' ')));
}

TEST_F(TextBlocksTest, FileIsReadAnewForEveryBlock) {
    game_.textRow = 1;
    printTextBlock(game_, "gameover text2");
    // Same key, new words: a copy of the file kept from the first call would print the old line
    // again.
    writeFile("td.dat", "gameover text2\r\nrewritten\r\nend gameover text2\r\n");
    services_.clearScreen();
    game_.textRow = 1;
    printTextBlock(game_, "gameover text2");
    EXPECT_EQ(row(2), "   rewritten");
}

TEST_F(TextBlocksTest, MissingFileKeyOrEndLineEndsWithAMessageNamingThem) {
    // The added block has its key line but no end line, so the search for the end runs out of
    // file.
    writeFile("td.dat", kFile + "triumf\r\nno end line follows\r\n");
    struct Case {
        std::string key;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"frombattle1", {"td.dat", "\"frombattle1\""}},
        {"triumf", {"td.dat", "\"triumf\"", "\"end triumf\""}},
    };
    for (const Case& c : cases) {
        // An empty message, meaning nothing was thrown, fails the checks below as well.
        const std::string message = failureOf(c.key);
        for (const std::string& part : c.named)
            EXPECT_NE(message.find(part), std::string::npos) << c.key << ": " << message;
    }
    // The file held a complete "win" block until now, so this failure can only come from the
    // missing file.
    std::filesystem::remove(path("td.dat"));
    EXPECT_NE(failureOf("win").find("td.dat"), std::string::npos);
}

TEST_F(TextBlocksTest, EnterPauseShowsItsPromptAndTakesKeysUpToEnter) {
    services_.setTextColour(11);
    // The keys are queued before the call; three that are not Enter come first and must not end
    // the pause.
    keys_.add({"x", kSpaceKey, kDownKey, kEnterKey, "y"});
    enterPause(game_);
    EXPECT_EQ(textAt(29, 36, 6), "ENTER!");
    EXPECT_EQ(services_.textColour(), 11);
    EXPECT_EQ(services_.readKey(), "y") << "the key after Enter stays unread";
}

}  // namespace
}  // namespace korv::test
