/*
 * Feeds script text to parseScript and checks the commands it returns, or the FatalError it throws
 * for a line it cannot accept. The name s.txt passed along is not a file to read: the text comes
 * from the string, and the messages start with that name and the line number. Reading from disk is
 * left to loadScript, tried here with a path that does not exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/script.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

using Kind = ScriptCommand::Kind;

// Gives the error's message, or a marker that begins like none of the expected messages, so a
// script that parses when it should not fails its case.
std::string errorOf(const std::string& script) {
    try {
        parseScript(script, "s.txt");
    } catch (const FatalError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ScriptParsing, ReadsEveryCommandWithItsLine) {
    const auto commands = parseScript(
        "# a comment\n"
        "\n"
        "wait 2.5\r\n"
        "key Down 3\n"
        "  down Ctrl\n"
        "up Ctrl\n"
        "type Иван  Ив\n"
        "mouse -20 5 1\n"
        "mouse 3 0\n"
        "shot menu 1.png\n"
        "text menu.txt\n"
        "quit\n",
        "s.txt");
    // The checks below index up to 9, so a shorter list must stop the test here.
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].kind, Kind::Wait);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_DOUBLE_EQ(commands[0].seconds, 2.5);
    EXPECT_EQ(commands[1].kind, Kind::Key);
    EXPECT_EQ(commands[1].key.scanCode, 80);
    EXPECT_EQ(commands[1].count, 3);
    EXPECT_EQ(commands[2].kind, Kind::Down);
    EXPECT_EQ(commands[2].key.scanCode, 29);
    EXPECT_EQ(commands[3].kind, Kind::Up);
    EXPECT_EQ(commands[4].kind, Kind::Type);
    EXPECT_EQ(commands[4].text, "\x88\xA2\xA0\xAD  \x88\xA2");  // CP866, inner blanks kept
    EXPECT_EQ(commands[5].dx, -20);
    EXPECT_EQ(commands[5].dy, 5);
    EXPECT_EQ(commands[5].buttons, 1);
    // The line gives no BUTTONS, which then count as 0.
    EXPECT_EQ(commands[6].buttons, 0);
    EXPECT_EQ(commands[7].kind, Kind::Shot);
    // A file name runs to the end of the line, blanks included.
    EXPECT_EQ(commands[7].text, "menu 1.png");
    EXPECT_EQ(commands[8].kind, Kind::Text);
    EXPECT_EQ(commands[9].kind, Kind::Quit);
    EXPECT_EQ(commands[9].line, 12);
}

TEST(ScriptParsing, ErrorsNameTheLineAndTheFault) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // A number must take up its whole word (1x fails), and a key's count starts at 1.
    const Case cases[] = {
        {"jump 3\n", "s.txt:1: unknown command 'jump'"},
        {"wait\n", "s.txt:1: wait needs a number"},
        {"\n\nwait soon\n", "s.txt:3: wait needs a number"},
        {"wait -1\n", "s.txt:1: wait needs a number"},
        {"wait 1x\n", "s.txt:1: wait needs a number"},
        // A wait longer than a day, or no number at all, would hang the run that plays it.
        {"key Enter\nwait 86400.001\n", "s.txt:2: wait needs a number of seconds from 0 to 86400"},
        {"wait 1e9\n", "s.txt:1: wait needs a number"},
        {"wait inf\n", "s.txt:1: wait needs a number"},
        {"wait nan\n", "s.txt:1: wait needs a number"},
        {"# ok\nkey Foo\n", "s.txt:2: unknown key name 'Foo'"},
        {"key\n", "s.txt:1: a key name is missing"},
        {"key Enter 0\n", "s.txt:1: the count must be a whole number"},
        {"key Enter two\n", "s.txt:1: the count must be a whole number"},
        {"down\n", "s.txt:1: a key name is missing"},
        {"mouse 1\n", "s.txt:1: DY must be a whole number"},
        {"mouse a 1\n", "s.txt:1: DX must be a whole number"},
        {"mouse 1 1 4\n", "s.txt:1: BUTTONS must be a whole number"},
        {"shot\n", "s.txt:1: a file name is missing"},
        {"text   \n", "s.txt:1: a file name is missing"},
        {"type\n", "s.txt:1: type needs some text"},
        {"type 日本\n", "s.txt:1: type: a character outside code page 866"},
        {"quit now\n", "s.txt:1: unexpected text after the command"},
        {"key Enter 2 3\n", "s.txt:1: unexpected text after the command"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.script);
        // Only the start is compared, so an expected text may stop before the message does.
        EXPECT_TRUE(error.starts_with(c.expected)) << c.script << " gave: " << error;
    }
}

TEST(ScriptParsing, AWaitOfADayIsTheLongest) {
    const auto commands = parseScript("wait 86400\n", "s.txt");
    ASSERT_EQ(commands.size(), 1u);
    // The limit itself is allowed; 86400.001 in the table above is refused.
    EXPECT_DOUBLE_EQ(commands[0].seconds, 86400);
}

TEST(ScriptParsing, AnEmptyScriptHasNoCommands) {
    EXPECT_TRUE(parseScript("", "s.txt").empty());
    EXPECT_TRUE(parseScript("# only a comment\n\n   \n", "s.txt").empty());
}

TEST(ScriptParsing, AMissingScriptFileIsAFatalErrorNamingIt) {
    try {
        loadScript("/nonexistent/dir/play.txt");
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/play.txt"), std::string::npos);
    }
}

}  // namespace
}  // namespace korv
