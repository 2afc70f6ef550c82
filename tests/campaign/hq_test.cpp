#include <algorithm>
#include <string>
#include <vector>

#include "campaign/campaign_fixture.h"
#include "campaign/campaign_screens.h"
#include "campaign/status_strip.h"
#include "platform/cp866.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

// --- Entering the HQ ------------------------------------------------------------------------

struct EntryCase {
    // Becomes part of the test's name, for which GoogleTest takes letters, digits and underscores,
    // without repeats in one suite.
    const char* what;
    // Nonzero when the pilot came from a saved slot.
    std::int16_t loadedFromSlot;
    std::int16_t battleNumber;
    bool newCampaign;
    // GoogleTest finds this by its name and prints the label in failures instead of the struct's
    // raw bytes.
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }
};

class HqEntry : public CampaignTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(HqEntry, SetsTheNewCampaignValuesOnlyForANewCampaign) {
    PilotRecord& p = game_.pilot;
    p = {GetParam().battleNumber, 150, 7, 33, 400, 6, 1234, 1, 1, 8, 0, 0, 1, 9, 1};
    game_.loadedFromSlot = GetParam().loadedFromSlot;
    // Copied before the run, so a field not changed below must come out as it went in. A new
    // campaign sets six fields and leaves the weapons, ammunition and battle number alone.
    PilotRecord wanted = p;
    if (GetParam().newCampaign) {
        wanted.money = 2000;
        wanted.speed = 4;
        wanted.maxArmour = 250;
        wanted.armour = 250;
        wanted.freeSpace = 90;
        wanted.points = 0;
    }
    // No keys are queued, so entering must hand over without waiting for one.
    EXPECT_EQ(run(enterHq), Screen::ShowHq);
    EXPECT_EQ(fieldsOf(p), fieldsOf(wanted));
}

INSTANTIATE_TEST_SUITE_P(, HqEntry,
                         ::testing::Values(EntryCase{"new_game", 0, 0, true},
                                           EntryCase{"loaded_at_battle_0", 1, 0, false},
                                           EntryCase{"after_a_victory", 0, 2, false},
                                           EntryCase{"loaded_later", 1, 3, false}),
                         PrintedCaseName());

// --- The HQ screen --------------------------------------------------------------------------

class HqTest : public CampaignTest {
  protected:
    // Gives the tests a known ship with 2000 credits and no disintegrator; a test changes just the
    // fields it is about.
    HqTest() { newShip(); }
    // 28 cells are the length of the spread line, the longest of the menu, so a blank result means
    // no part of it was printed.
    std::string menuText(const TextDump& dump, int row) const { return textAt(dump, row, 28, 28); }
};

const std::string kSpreadLine = std::string("3 - Настороить дезинтегратор"_cp);

TEST_F(HqTest, ScreenCarriesTheDividerTheTextAndTheMenu) {
    // A step without keys just keeps the screen. The HQ then goes on waiting until the steps run
    // out, which is why run returns nothing.
    steps_.add({}, "hq");
    EXPECT_EQ(run(showHq), std::nullopt);
    const TextDump& hq = shot("hq");
    // The flag is 1 while the HQ is on view; starting a mission sets it back to 0.
    EXPECT_EQ(game_.dividerFlag, 1);
    EXPECT_TRUE(dividerDrawn(frame("hq")));
    EXPECT_EQ(pageOf(hq), "page shtab text");
    EXPECT_EQ(textAt(hq, 17, 28, 24), std::string("1 - Выполнять задание..."_cp));
    EXPECT_EQ(textAt(hq, 22, 34, 11), std::string("ESC - Выйти"_cp));
    EXPECT_EQ(menuText(hq, 19), std::string(28, ' ')) << "no disintegrator, no spread line";
    EXPECT_EQ(textAt(hq, 29, 5, 6), " 2000 ") << "the status strip";
}

TEST_F(HqTest, SpreadLineOnlyWithADisintegrator) {
    game_.pilot.hasDisintegrator = 1;
    steps_.add({}, "hq");
    EXPECT_EQ(run(showHq), std::nullopt);
    EXPECT_EQ(menuText(shot("hq"), 19), kSpreadLine);
}

struct HqKeyCase {
    const char* what;
    std::vector<Key> keys;
    Screen next;
    friend void PrintTo(const HqKeyCase& c, std::ostream* os) { *os << c.what; }
};

class HqKeys : public HqTest, public ::testing::WithParamInterface<HqKeyCase> {};

TEST_P(HqKeys, HandOver) {
    steps_.add(GetParam().keys);
    // An ignored key leaves the result empty, which equals no screen, so a key that stopped
    // working fails here too.
    EXPECT_EQ(run(showHq), GetParam().next);
}

// An extended key whose scan code is the code of a menu digit must not pass for that digit.
INSTANTIATE_TEST_SUITE_P(
    , HqKeys,
    ::testing::Values(HqKeyCase{"shop", {"2"}, Screen::Shop},
                      HqKeyCase{"escape_to_the_menu", {kEscapeKey}, Screen::MainMenu},
                      HqKeyCase{
                          "other_keys_are_read_past", {"x", "4", kEnterKey, "2"}, Screen::Shop},
                      HqKeyCase{"extended_keys_never_match",
                                {extended('2'), extended('1'), extended(27), kEscapeKey},
                                Screen::MainMenu}),
    PrintedCaseName());

TEST_F(HqTest, SpreadKeyWithoutADisintegratorOnlyRedraws) {
    game_.pilot.spreadMode = 1;
    steps_.add({"3"});
    // The redraw is a hand-over to the same screen: showHq returns and the caller is told to start
    // it again.
    EXPECT_EQ(run(showHq), Screen::ShowHq);
    EXPECT_EQ(game_.pilot.spreadMode, 1);
    EXPECT_EQ(textAt(17, 28, 24), std::string("1 - Выполнять задание..."_cp))
        << "the spread choices are not printed";
}

struct SpreadCase {
    Key choice;
    // The value stored in the pilot record, which differs from the digit of the key.
    std::int16_t spreadMode;
    friend void PrintTo(const SpreadCase& c, std::ostream* os) { *os << "key " << c.choice; }
};

class SpreadMenu : public HqTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(SpreadMenu, OnlyAChoiceLeavesIt) {
    game_.pilot.hasDisintegrator = 1;
    game_.pilot.spreadMode = 5;  // none of the three, so every choice shows
    steps_.add({"3"});
    // Escape and "0" have a meaning in the HQ's own key loop. If this menu let them through, the
    // run would leave for the main menu or open the save dialog instead of waiting for a choice.
    steps_.add({kEscapeKey, "0", "4", extended('1')}, "menu");
    steps_.add({GetParam().choice});
    // A choice ends showHq as well, so the HQ's menu is drawn afresh over the three choices.
    EXPECT_EQ(run(showHq), Screen::ShowHq);
    EXPECT_EQ(game_.pilot.spreadMode, GetParam().spreadMode);

    const TextDump& menu = shot("menu");
    EXPECT_EQ(textAt(menu, 17, 28, 25), std::string("1 - Высокий разброс дроби"_cp));
    EXPECT_EQ(textAt(menu, 18, 28, 24), std::string("2 - Низкий разброс дроби"_cp));
    // The third choice covers the whole of the longer line beneath it.
    EXPECT_EQ(textAt(menu, 19, 28, 28), std::string("3 - Без разброса дроби      "_cp));
    // The choices take rows 17 to 19; the HQ's save line on row 21 stays in view although its key
    // does nothing here.
    EXPECT_EQ(textAt(menu, 21, 32, 15), std::string("0 - Сохраниться"_cp));
}

INSTANTIATE_TEST_SUITE_P(, SpreadMenu,
                         ::testing::Values(SpreadCase{"1", 2}, SpreadCase{"2", 1},
                                           SpreadCase{"3", 0}),
                         PrintedCaseName());

// The save dialog comes back into the running key loop: nothing is drawn again, and the
// keys after it still work.
TEST_F(HqTest, SaveKeyGoesOnWithoutARedraw) {
    steps_.add({}, "hq");
    steps_.add({"0", "5"});
    steps_.add({}, "after");
    steps_.add({"2"});
    // The shop comes straight from the first showHq call. A redraw by hand-over would have
    // returned ShowHq before the "2" was read.
    EXPECT_EQ(run(showHq), Screen::Shop);
    const Framebuffer& before = frame("hq");
    const Framebuffer& after = frame("after");
    // Row 27 is the dialog's own; everything else stays as it was, stars included.
    for (int y = 0; y < kScreenHeight; ++y) {
        if (y >= 26 * 16 && y < 27 * 16) continue;
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << "at " << x << "," << y;
    }
}

// --- Missions -------------------------------------------------------------------------------

struct MissionCase {
    const char* what;
    std::int16_t held;  // battleNumber in the HQ
    // One more than `held` in all the cases, even where no mission follows: the HQ raises the
    // number before it looks for a briefing.
    std::int16_t raised;
    // Keys of the td.dat blocks in the order shown; empty when there is no briefing.
    std::vector<std::string> pages;
    Screen next;
    friend void PrintTo(const MissionCase& c, std::ostream* os) { *os << c.what; }
};

class MissionStart : public HqTest, public ::testing::WithParamInterface<MissionCase> {};
// A suite of its own, so that it can be given the battles alone: its test calls pages.back(),
// which is undefined for the empty lists of the cases without a mission.
class BriefingWait : public MissionStart {};

TEST_P(MissionStart, BriefingPagesEachEndedWithEnter) {
    const MissionCase& c = GetParam();
    game_.pilot.battleNumber = c.held;
    steps_.add({"1"});
    // Keys other than Enter on a page are dropped: each page needs its own Enter.
    for (std::size_t i = 0; i < c.pages.size(); ++i)
        steps_.add({kEscapeKey, "1", kSpaceKey, kEnterKey}, "page " + std::to_string(i));
    EXPECT_EQ(run(showHq), c.next);
    EXPECT_EQ(game_.pilot.battleNumber, c.raised);
    // Cleared in the cases without a mission too, although the HQ's text is still on the screen
    // then.
    EXPECT_EQ(game_.dividerFlag, 0);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
        const std::string name = "page " + std::to_string(i);
        // The fixture's td.dat gives each block the single line "page <key>", so this shows which
        // block was read, and in which order.
        EXPECT_EQ(pageOf(shot(name)), "page " + c.pages[i]) << name;
        EXPECT_EQ(textAt(shot(name), 29, 36, 6), "ENTER!") << name;
        EXPECT_FALSE(dividerDrawn(frame(name))) << name;
    }
    if (c.next == Screen::Shop) {
        EXPECT_EQ(pageOf(text()), "page shtab text") << "no page before the shop";
    }
}

TEST_P(BriefingWait, NoHandOverBeforeTheLastEnter) {
    const MissionCase& c = GetParam();
    game_.pilot.battleNumber = c.held;
    steps_.add({"1"});
    // Starts at 1 to send one Enter fewer than there are pages. Battle 5 gets two for its three
    // pages and must stop on "tobattle53".
    for (std::size_t i = 1; i < c.pages.size(); ++i) steps_.add({kEnterKey});
    steps_.add({}, "last");
    EXPECT_EQ(run(showHq), std::nullopt);
    EXPECT_EQ(pageOf(shot("last")), "page " + c.pages.back());
}

const MissionCase kBattles[] = {
    {"battle_1", 0, 1, {"tobattle1"}, Screen::Battle},
    {"battle_2", 1, 2, {"tobattle2"}, Screen::Battle},
    {"battle_4", 3, 4, {"tobattle4"}, Screen::Battle},
    {"battle_5", 4, 5, {"tobattle5", "tobattle52", "tobattle53"}, Screen::Battle},
};
// Only a changed slot file holds such numbers.
const MissionCase kNoMission[] = {
    {"held_5_goes_to_the_shop", 5, 6, {}, Screen::Shop},
    {"held_minus_1_goes_to_the_shop", -1, 0, {}, Screen::Shop},
};

INSTANTIATE_TEST_SUITE_P(battles, MissionStart, ::testing::ValuesIn(kBattles), PrintedCaseName());
INSTANTIATE_TEST_SUITE_P(no_mission, MissionStart, ::testing::ValuesIn(kNoMission),
                         PrintedCaseName());
INSTANTIATE_TEST_SUITE_P(, BriefingWait, ::testing::ValuesIn(kBattles), PrintedCaseName());

TEST_F(HqTest, LastBriefingPageIsClearedBeforeTheBattle) {
    game_.pilot.battleNumber = 4;
    // One Enter for each of the three pages; the last one must also clear the screen.
    steps_.add({"1", kEnterKey, kEnterKey, kEnterKey});
    EXPECT_EQ(run(showHq), Screen::Battle);
    const auto& pixels = services_.framebuffer().pixels;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto p) { return p == 0; }));
}

// --- The status strip -----------------------------------------------------------------------

// Solid icons of distinct colours show where each one is put.
void markIcons(ScreenServices& s, Game& game) {
    // Corners are inclusive: 0,0 to 9,7 makes an icon of 10 by 8 pixels, found again at x 21 to 30
    // and y 450 to 457. Each box has to be captured before the next is drawn over it.
    s.filledBox(0, 0, 9, 7, 9);
    s.capture(game.sprites.moneyIcon, 0, 0, 9, 7);
    s.filledBox(0, 0, 9, 8, 10);
    s.capture(game.sprites.spaceIcon, 0, 0, 9, 8);
    s.filledBox(0, 0, 7, 10, 12);
    s.capture(game.sprites.armourIcon, 0, 0, 7, 10);
    // Without this the last box would stay in the top left corner and stretch the bounds measured
    // for the icons' colours.
    s.clearScreen();
}

struct Box {
    // Starts inside out, so the first pixel found sets all four sides. A colour that is absent
    // leaves the box this way, and it then equals none of the expected ones.
    int x1 = kScreenWidth, y1 = kScreenHeight, x2 = -1, y2 = -1;
    bool operator==(const Box&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Box& b) {
        return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
    }
};

// The smallest box around all pixels of the colour. A stray pixel far from the icon widens it and
// fails the comparison.
Box boundsOf(const Framebuffer& fb, int colour) {
    Box b;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (fb.at(x, y) == colour)
                b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
    return b;
}

TEST_F(CampaignTest, StatusStripShowsItsNumbersBehindTheirIcons) {
    markIcons(services_, game_);
    game_.pilot.money = 12345;
    game_.pilot.freeSpace = -5;
    game_.pilot.armour = 7;
    game_.pilot.maxArmour = 300;
    // Any colour but white, so that the 15 found afterwards must have been set by the strip.
    services_.setTextColour(3);
    drawStatusStrip(game_);

    EXPECT_EQ(services_.textColour(), 15) << "white stays current";
    EXPECT_EQ(textAt(29, 5, 7), " 12345 ");
    // A negative number is shown as it is, its sign in the place of the leading blank.
    EXPECT_EQ(textAt(29, 19, 3), "-5 ");
    EXPECT_EQ(textAt(29, 28, 9), " 7 / 300 ");

    const Framebuffer& fb = services_.framebuffer();
    EXPECT_EQ(boundsOf(fb, 9), (Box{21, 450, 30, 457}));
    EXPECT_EQ(boundsOf(fb, 10), (Box{134, 449, 143, 457}));
    EXPECT_EQ(boundsOf(fb, 12), (Box{205, 449, 212, 459}));
    EXPECT_EQ(boundsOf(fb, 7), (Box{124, 441, 470, 469})) << "only the separators are grey";
    // A separator is three pixels wide: the one at 195 has its grey line there and red ones at 194
    // and 196.
    for (int x : {124, 195, 470}) {
        for (int y = 441; y <= 469; ++y) EXPECT_EQ(fb.at(x, y), 7) << x << "," << y;
        for (int y = 442; y <= 468; ++y) {
            EXPECT_EQ(fb.at(x - 1, y), 4) << x - 1 << "," << y;
            EXPECT_EQ(fb.at(x + 1, y), 4) << x + 1 << "," << y;
        }
        // The red lines stop a pixel short of the grey one at both ends.
        for (int side : {x - 1, x + 1})
            for (int y : {441, 469}) EXPECT_EQ(fb.at(side, y), 0) << side << "," << y;
    }
}

// --- The real texts -------------------------------------------------------------------------

TEST_F(HqTest, RealHqTextStaysAboveTheDivider) {
    // Has to come before run, since the fixture's td.dat holds just a marker line for each block.
    useRealContent();
    // Adds the spread line, so the menu is at its fullest when the text is checked against it.
    game_.pilot.hasDisintegrator = 1;
    steps_.add({}, "hq");
    EXPECT_EQ(run(showHq), std::nullopt);
    const TextDump& hq = shot("hq");
    // A dump is indexed from 0, while textAt counts rows from 1: hq[0] is row 1.
    EXPECT_EQ(hq[0], std::string(80, ' ')) << "row 1";
    EXPECT_EQ(hq[15], std::string(80, ' ')) << "row 16, the divider's row";
    EXPECT_EQ(textAt(hq, 17, 1, 27), std::string(27, ' ')) << "row 17 holds the menu alone";
    EXPECT_TRUE(dividerDrawn(frame("hq")));
}

}  // namespace
}  // namespace korv::test
