#include "shell/main_menu.h"

#include "platform/cp866.h"
#include "shell/shell_screens.h"
#include "shell_fixture.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

std::vector<Key> repeat(const Key& key, int times) {
    return std::vector<Key>(times, key);
}
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `what` is also the suffix of the test's name, so it must be unique and made of letters, digits
// and underscores.
struct MenuCase {
    const char* what;
    std::vector<Key> keys;
    Screen next;
    friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.what; }
};

class MenuKeys : public ShellTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeys, EnterStartsTheHighlightedEntry) {
    keys_.add(GetParam().keys);
    EXPECT_EQ(run(enterMainMenu), GetParam().next);
}

const Key kEscapeKey = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    , MenuKeys,
    ::testing::Values(
        MenuCase{"first_entry", {kEnterKey}, Screen::Intro},
        MenuCase{"up_on_entry_1_does_not_wrap", {kUpKey, kEnterKey}, Screen::Intro},
        MenuCase{"escape_is_ignored", {kEscapeKey, kEnterKey}, Screen::Intro},
        MenuCase{"entry_3", repeat(kDownKey, 2) + std::vector{kEnterKey}, Screen::DuelSetup},
        MenuCase{"entry_4", repeat(kDownKey, 3) + std::vector{kEnterKey}, Screen::HighScores},
        MenuCase{"entry_5", repeat(kDownKey, 4) + std::vector{kEnterKey}, Screen::Settings},
        MenuCase{"entry_6", repeat(kDownKey, 5) + std::vector{kEnterKey}, Screen::Help},
        MenuCase{"six_downs_reach_exit", repeat(kDownKey, 6) + std::vector{kEnterKey},
                 Screen::Exit},
        MenuCase{"down_on_entry_7_does_not_wrap", repeat(kDownKey, 10) + std::vector{kEnterKey},
                 Screen::Exit},
        MenuCase{"down_and_back_up",
                 repeat(kDownKey, 6) + repeat(kUpKey, 4) + std::vector{kEnterKey},
                 Screen::DuelSetup}),
    PrintedCaseName());

// A cursor of colour 9 (6 where it lies over a star) makes its place visible.
int cursorPixels(const Framebuffer& fb, int top) {
    // Counts within the 21 x 17 cursor area, so a whole cursor gives 357 and an erased one 0.
    int n = 0;
    for (int y = top; y < top + 17; ++y)
        for (int x = kMenuCursorX; x < kMenuCursorX + 21; ++x)
            n += fb.at(x, y) == 9 || fb.at(x, y) == 6;
    return n;
}

TEST_F(ShellTest, CursorStopsOnEntrySeven) {
    // Box corners are inclusive: 0 to 20 and 0 to 16 make the 21 x 17 pixels counted below.
    services_.filledBox(0, 0, 20, 16, 9);
    services_.capture(game_.sprites.menuCursor, 0, 0, 20, 16);
    keys_.add(repeat(kDownKey, 9));
    // Without an Enter the menu stays open until the steps run out, which leaves its last picture
    // to check.
    EXPECT_EQ(run(enterMainMenu), std::nullopt);
    const Framebuffer& fb = services_.framebuffer();
    EXPECT_EQ(cursorPixels(fb, 291), 21 * 17);
    for (std::int16_t entry = 1; entry < 7; ++entry)
        EXPECT_EQ(cursorPixels(fb, menuCursorY(entry)), 0) << "entry " << entry;
}

TEST_F(ShellTest, PendingEnterDoesNotStartANewGame) {
    // These go straight into the keyboard before the menu runs. The key step holds back while a
    // key is waiting, so its downs come after the stale Enters are taken. Had one of those
    // counted, the result would be Intro, not HighScores.
    services_.keyboard().type('\r');
    services_.keyboard().type('\r');
    keys_.add(repeat(kDownKey, 3) + std::vector{kEnterKey});
    EXPECT_EQ(run(enterMainMenu), Screen::HighScores);
}

TEST_F(ShellTest, EnteringTheMenuDropsTheCampaign) {
    // All fields checked below start out nonzero, so a zero afterwards comes from the menu.
    PilotRecord& p = game_.pilot;
    p.battleNumber = 3;
    p.hasSecondLaser = p.hasFragCannon = p.hasRocketLauncher = p.hasDisintegrator = 1;
    p.fragShells = p.rockets = p.charges = 40;
    game_.loadedFromSlot = 1;
    keys_.add({kEnterKey});
    ASSERT_EQ(run(enterMainMenu), Screen::Intro);
    EXPECT_EQ(p.battleNumber, 0);
    EXPECT_EQ(game_.loadedFromSlot, 0);
    for (std::int16_t field : {p.hasSecondLaser, p.hasFragCannon, p.hasRocketLauncher,
                               p.hasDisintegrator, p.fragShells, p.rockets, p.charges})
        EXPECT_EQ(field, 0);
}

TEST_F(ShellTest, TitleScreenTexts) {
    keys_.addSnapshot("menu");
    ASSERT_EQ(run(enterMainMenu), std::nullopt);
    const TextDump& menu = keys_.snapshots.at("menu");
    struct Expected {
        int row, column;
        std::string_view text;
    };
    // Texts are compared in CP866, where a character is one byte, so size() is also the width in
    // columns.
    for (const Expected& e : {
             Expected{2, 17, "К о р в а л и д ы   V 1.11"_cp},
             Expected{3, 37, "А р к а д а"_cp},
             Expected{4, 35, "Д л я   D O S !"_cp},
             Expected{8, 33, "Н а ч а т ь   и г р у"_cp},
             Expected{10, 30, "З а г р у з и т ь   и г р у"_cp},
             Expected{12, 31, "И г р а т ь   в д в о е м"_cp},
             Expected{14, 37, "Р е к о р д ы"_cp},
             Expected{16, 35, "Н а с т р о й к и"_cp},
             Expected{18, 37, "С п р а в к а"_cp},
             Expected{20, 39, "В ы х о д"_cp},
         })
        EXPECT_EQ(textAt(menu, e.row, e.column, e.text.size()), e.text) << "row " << e.row;
    EXPECT_NE(textAt(menu, 30, 2, 10), std::string(10, ' ')) << "the credit line";
    EXPECT_EQ(services_.textColour(), 15) << "the title sets no colour";
}

TEST_F(ShellTest, ExitPageIsGreyAndEndsTheRun) {
    EXPECT_EQ(exitGame(game_), Screen::Exit);
    EXPECT_EQ(services_.textColour(), 7);
    EXPECT_NE(textAt(1, 1, 10), std::string(10, ' '));
    // Row 2 must be blank over its full width.
    EXPECT_EQ(textAt(2, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace korv::test
