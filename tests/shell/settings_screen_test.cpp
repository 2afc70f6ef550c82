#include "platform/cp866.h"
#include "shell/setup_file.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

// The last line of each list is the accepted one, and the two numbers are what the settings must
// then hold.
struct SettingsCase {
    std::vector<std::string> starLines;      // typed at the first question, in turn
    std::vector<std::string> slowdownLines;  // typed at the second
    std::int32_t stars;
    std::int16_t slowdown;
    friend void PrintTo(const SettingsCase& c, std::ostream* os) {
        *os << c.stars << " stars, slowdown " << c.slowdown;
    }
};

class SettingsInput : public ShellTest, public ::testing::WithParamInterface<SettingsCase> {};

// Every refused value asks the same question again; only the first value in range is kept.
TEST_P(SettingsInput, KeepsOnlyValuesInRange) {
    const SettingsCase& c = GetParam();
    for (const std::string& line : c.starLines) keys_.addLine(line);
    for (const std::string& line : c.slowdownLines) keys_.addLine(line);
    ASSERT_EQ(run(runSettings), Screen::MainMenu);
    // Proves that the refused lines were really asked for: a value accepted too early would let
    // the screen return with lines still queued.
    EXPECT_TRUE(keys_.finished());
    EXPECT_EQ(game_.settings.starCount, c.stars);
    EXPECT_EQ(game_.settings.slowdown, c.slowdown);
}

INSTANTIATE_TEST_SUITE_P(
    , SettingsInput,
    ::testing::Values(SettingsCase{{"0", "30001", "1"}, {"2", "-1", "1"}, 1, 1},
                      SettingsCase{{"30000"}, {"0"}, 30000, 0},
                      SettingsCase{{"-5", "70000", "700"}, {"1"}, 700, 1},
                      // Letters and numbers too big for the type are refused by the line input.
                      SettingsCase{{"abc", "3000000000", "12"}, {"x", "40000", "0"}, 12, 0}),
    PrintedCaseName());

TEST_F(ShellTest, SettingsScreensAndRefusals) {
    // A snapshot is taken just before its own line is typed, so each one shows the effect of the
    // line before: "redo" follows "abc", and "asked again" follows "0".
    keys_.addLine("abc", "stars");
    keys_.addLine("0", "redo");
    keys_.addLine("500", "asked again");
    keys_.addLine("1", "slowdown");
    ASSERT_EQ(run(runSettings), Screen::MainMenu);
    const std::string question =
        std::string("Введите количество звезд, отображаемых на экране (стандарт. - 700)"_cp);
    const std::string prompt = std::string("Звезд будет: "_cp);

    const TextDump& stars = keys_.snapshots.at("stars");
    EXPECT_EQ(textAt(stars, 1, 1, question.size()), question);
    EXPECT_EQ(textAt(stars, 2, 1, prompt.size()), prompt);

    const TextDump& redo = keys_.snapshots.at("redo");  // the same screen, not cleared
    EXPECT_EQ(textAt(redo, 1, 1, question.size()), question);
    EXPECT_EQ(textAt(redo, 2, 1, prompt.size() + 3), prompt + "abc");
    // Dump rows count from 0, so at(2) is screen row 3, right below the prompt.
    EXPECT_NE(redo.at(2).find("Redo from start"), std::string::npos);

    const TextDump& again = keys_.snapshots.at("asked again");  // 0: cleared and asked anew
    EXPECT_EQ(textAt(again, 1, 1, question.size()), question);
    // Compares all 80 columns, so a leftover "abc" behind the prompt would fail.
    EXPECT_EQ(again.at(1), prompt + std::string(80 - prompt.size(), ' '));

    const TextDump& slow = keys_.snapshots.at("slowdown");
    EXPECT_EQ(textAt(slow, 1, 1, 22), std::string("Тормоза (Стандарт:- 1)"_cp));
    EXPECT_EQ(textAt(slow, 2, 1, 28), std::string(" Если же игра ТОРМОЗИТ то 0)"_cp));
    EXPECT_EQ(textAt(slow, 3, 1, 9), std::string("Тормоза: "_cp));
}

TEST_F(ShellTest, SettingsRewriteSetupFileForTheNextStart) {
    writeFile("setup.ini", std::string("Максимальное кол-во звезд:  750\r\nЗадержка:  1\r\n"_cp));
    keys_.addLine("12345");
    keys_.addLine("0");
    ASSERT_EQ(run(runSettings), Screen::MainMenu);
    EXPECT_EQ(readFile("setup.ini"),
              std::string("Максимальное кол-во звезд:  12345 \r\nЗадержка:  0 \r\n"_cp));
    // Wipes the values in memory, so those checked next must come from the file.
    game_.settings = {};
    readSetupFile(game_);
    EXPECT_EQ(game_.settings.starCount, 12345);
    EXPECT_EQ(game_.settings.slowdown, 0);
}

// The disk fills after this many bytes of the new file: none, some, all but the last.
class SettingsOnAFullDisk : public ShellTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SettingsOnAFullDisk, KeepTheOldSetupFileAndNameIt) {
    const std::string before("Максимальное кол-во звезд:  321 \r\nЗадержка:  1 \r\n"_cp);
    writeFile("setup.ini", before);
    // Has to be set after writeFile has put the old file in place and before the screen saves.
    services_.files().failRewritesAfter(GetParam());
    keys_.addLine("12345");
    keys_.addLine("0");
    try {
        run(runSettings);
        FAIL() << "a failed write must end the program";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("\"setup.ini\""), std::string::npos) << e.what();
    }
    // The old bytes must be intact, not merely readable.
    EXPECT_EQ(readFile("setup.ini"), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"setup.ini"}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(, SettingsOnAFullDisk, ::testing::Values(0u, 1u, 30u, 50u),
                         PrintedCaseName("full after", "bytes"));

}  // namespace
}  // namespace korv::test
