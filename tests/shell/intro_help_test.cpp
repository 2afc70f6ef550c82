/*
 * Pages through the intro and help screens with queued keys and checks which text and prompt each
 * page shows. The fixture writes a td.dat whose pages name themselves, so a snapshot tells which
 * entry was looked up. run() gives the next screen, or nothing when the keys have run out and the
 * screen is still waiting.
 */
#include "platform/cp866.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"

namespace korv::test {
namespace {

// A td.dat of our own: one line per page says which page it is.
class IntroHelpTest : public ShellTest {
  protected:
    // An entry is the key on its own line, the page's text, and a closing line of "end" and the
    // key.
    IntroHelpTest() {
        std::string td;
        for (const char* key : {"intro text1", "intro text2", "intro text3", "intro text4",
                                "intro text5", "intro text6", "about conmiss", "about autors"})
            td += std::string(key) + "\r\npage " + key + "\r\nend " + key + "\r\n";
        writeFile("td.dat", td);
    }
    // 18 characters is the length of the longest page line, "page about conmiss"; shorter ones are
    // compared with trailing blanks.
    std::string pageLine(const TextDump& dump) const { return textAt(dump, 2, 4, 18); }
};

TEST_F(IntroHelpTest, SpaceOnTheFirstPageGoesStraightToTheHq) {
    keys_.add({kSpaceKey}, "page 1");
    EXPECT_EQ(run(playIntro), Screen::Hq);
    const TextDump& page = keys_.snapshots.at("page 1");
    EXPECT_EQ(pageLine(page), "page intro text1  ");
    const std::string prompt = std::string("ENTER - Далее, Пробел - промотать сюжет"_cp);
    EXPECT_EQ(textAt(page, 29, 16, prompt.size()), prompt);
    EXPECT_EQ(services_.textColour(), 11);
}

// Space skips the story only on the first page. From the second on, neither it nor the other keys
// queued here may turn the page.
TEST_F(IntroHelpTest, SpaceOnTheSecondPageDoesNothing) {
    keys_.add({kEnterKey});
    keys_.add({kSpaceKey, "x", kDownKey});
    EXPECT_EQ(run(playIntro), std::nullopt) << "the intro must still wait for Enter";
    EXPECT_EQ(pageLine(text()), "page intro text2  ");
}

TEST_F(IntroHelpTest, SixPagesThenTheHq) {
    for (int page = 1; page <= 6; ++page) keys_.add({kEnterKey}, "page " + std::to_string(page));
    // Another colour is set beforehand, so the 11 found at the end must come from the intro.
    services_.setTextColour(4);
    EXPECT_EQ(run(playIntro), Screen::Hq);
    for (int page = 1; page <= 6; ++page)
        EXPECT_EQ(pageLine(keys_.snapshots.at("page " + std::to_string(page))),
                  "page intro text" + std::to_string(page) + "  ");
    EXPECT_EQ(textAt(keys_.snapshots.at("page 2"), 29, 36, 6), "ENTER!");
    const std::string last = std::string("Это последний ENTER!"_cp);
    EXPECT_EQ(textAt(keys_.snapshots.at("page 6"), 29, 29, last.size()), last);
    // In the last prompt, which starts at column 29, "ENTER!" stands at column 43. Finding it at
    // column 36 would mean the ordinary prompt was drawn as well.
    EXPECT_NE(textAt(keys_.snapshots.at("page 6"), 29, 36, 6), "ENTER!") << "no second prompt";
    EXPECT_EQ(services_.textColour(), 11);
}

TEST_F(IntroHelpTest, HelpShowsBothPagesThenTheMenu) {
    keys_.add({kEnterKey}, "page 1");
    keys_.add({kEnterKey}, "page 2");
    EXPECT_EQ(run(showHelp), Screen::MainMenu);
    EXPECT_EQ(pageLine(keys_.snapshots.at("page 1")), "page about conmiss");
    EXPECT_EQ(pageLine(keys_.snapshots.at("page 2")), "page about autors ");
    EXPECT_EQ(textAt(keys_.snapshots.at("page 2"), 29, 36, 6), "ENTER!");
}

}  // namespace
}  // namespace korv::test
