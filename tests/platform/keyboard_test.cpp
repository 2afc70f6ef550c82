#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/step_words.h"

namespace korv {
namespace {

// One case is a line of steps: "+29" presses scan code 29, "-29" releases it, "t0.05" tells
// the host's time, "?29" is the game's read and expects 29, "=29" looks without reading,
// "s157" sets a journal's value, "k" types a character without a key event, "x" lets go of
// every key (the host lost the keyboard).
struct LatchCase {
    const char* what;
    const char* steps;
};

const LatchCase kLatchCases[] = {
    {"a held key shows its make code until released, reads do not use it up",
     "=0 +29 ?29 ?29 ?29 -29 ?157 ?157"},
    {"typing alone leaves the latch", "+75 ?75 -75 k =203 ?203"},
    {"a repeat shows the make code again", "+29 ?29 +75 ?75 +29 ?29 +29 ?29"},
    // Held Ctrl keeps firing through arrow taps.
    {"Ctrl held through a Right tap", "+29 ?29 +77 ?77 -77 ?29 ?29 -29 ?157"},
    {"Ctrl held through a Down tap shorter than a frame", "+29 ?29 +80 -80 ?80 ?29 ?29"},
    {"Ctrl held through taps of every arrow", "+29 ?29 +77 -77 ?77 +75 -75 ?75 +72 -72 ?72 ?29"},
    {"the most recent key still held wins", "+77 ?77 +29 ?29 +75 ?75 -75 ?29 -29 ?77 -77 ?205"},
    {"letting go of an older key keeps the newer one", "+77 ?77 +29 ?29 -77 ?29 -29 ?157"},
    {"a release of a key never seen pressed", "-29 ?157 +77 ?77 -29 ?77"},
    {"a host that lost the keyboard lets go of every key",
     "+29 ?29 +77 ?77 x ?205 +75 -75 ?75 ?203"},
    // A tap shorter than a frame is read once.
    {"a tap inside one frame", "+29 -29 ?29 ?157"},
    {"two taps inside one frame are read in two frames", "+29 -29 +29 -29 ?29 ?29 ?157"},
    {"taps of two keys inside one frame", "+29 -29 +77 -77 ?29 ?77 ?205"},
    {"a press waits behind an unread one", "+29 +77 ?29 ?77 -77 ?29"},
    {"a repeat does not hold back the release", "+29 ?29 +29 -29 ?157"},
    {"repeats of an unread press do not pile up", "+29 +29 +29 +29 -29 ?29 ?157"},
    {"releases in a row behind an unread press leave room for the taps after them",
     "+2 ?2 +3 ?3 +4 ?4 +5 ?5 +6 ?6 +7 ?7 +8 ?8 +9 ?9 +16 -16 -9 -8 -7 -6 -5 -4 -3 -2 +29 -29 ?16 "
     "?29 ?157"},
    {"taps past what one frame holds still end on the last key's release",
     "+2 -2 +3 -3 +4 -4 +5 -5 +6 -6 +16 -16 ?2 ?3 ?4 ?5 ?144 ?144"},
    // Unread, a press stays two timer steps (2/18.2 s), counted from the first look at the
    // clock after it was shown.
    {"an unread tap is gone after two timer steps", "t5 +29 -29 t5.001 =29 t5.1 =29 t5.12 =157"},
    {"a held key outlasts the step", "t5 +29 t5.001 t9 =29 ?29 -29 =157"},
    {"a read ends the wait at once", "t5 +29 -29 t5.001 ?29 =157"},
    {"a press that takes over starts a wait of its own",
     "t5 +29 -29 +77 -77 t5 t5.12 =77 t5.2 =77 t5.24 =205"},
    {"the wait goes on through midnight", "t86399.99 +29 -29 t86399.99 t0.05 =29 t0.11 =157"},
    // A journal's value is shown as it is, with nothing held back or held.
    {"a journal's value replaces a waiting tap", "+29 -29 s77 =77 ?77 ?77"},
    {"a journal's value forgets the held keys", "+29 ?29 +77 ?77 s0 -77 ?205"},
};

void play(Keyboard& kb, std::string_view steps) {
    for (const std::string& step : test::stepWords(steps)) {
        SCOPED_TRACE(step);
        const char op = step[0];
        const std::string arg = step.substr(1);
        const auto code = [&] { return static_cast<std::uint8_t>(std::stoi(arg)); };
        switch (op) {
            case '+':
                kb.press(code(), "");
                break;
            case '-':
                kb.release(code());
                break;
            case 't':
                kb.advanceTime(std::stod(arg));
                break;
            case '?':
                ASSERT_EQ(kb.readScanCode(), std::stoi(arg));
                break;
            case '=':
                ASSERT_EQ(kb.scanCode(), std::stoi(arg));
                break;
            case 's':
                kb.setLatch(code());
                break;
            case 'k':
                kb.type('a');
                break;
            case 'x':
                kb.releaseAll();
                break;
            default:
                FAIL() << "unknown step";
        }
    }
}

TEST(Keyboard, LatchShowsHeldKeysAndKeepsTapsForTheGame) {
    for (const LatchCase& c : kLatchCases) {
        SCOPED_TRACE(c.what);
        Keyboard kb;
        play(kb, c.steps);
    }
}

TEST(Keyboard, TheGamesReadsAreReportedOnce) {
    Keyboard kb;
    EXPECT_FALSE(kb.takeLatchRead());
    (void)kb.scanCode();  // a host's look is not a read
    EXPECT_FALSE(kb.takeLatchRead());
    kb.readScanCode();
    EXPECT_TRUE(kb.takeLatchRead());
    EXPECT_FALSE(kb.takeLatchRead());
}

TEST(Keyboard, BufferGivesCharactersAndExtendedKeysInOrder) {
    Keyboard kb;
    EXPECT_EQ(kb.readKey(), "");
    kb.press(30, "a");
    kb.press(scan::kUp, std::string_view("\0H", 2));
    kb.type('\xA7');  // "з" from the host's text input
    kb.typeExtended(scan::kDown);
    EXPECT_TRUE(kb.keyWaiting());
    EXPECT_EQ(kb.readKey(), "a");
    EXPECT_EQ(kb.readKey(), std::string("\0H", 2));
    EXPECT_EQ(kb.readKey(), "\xA7");
    EXPECT_EQ(kb.readKey(), std::string("\0P", 2));
    EXPECT_EQ(kb.readKey(), "");
    EXPECT_FALSE(kb.keyWaiting());
}

TEST(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
    Keyboard kb;
    for (int i = 0; i < 20; ++i) kb.type(static_cast<char>('A' + i));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(kb.readKey(), std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(kb.readKey(), "");
    kb.type('z');  // room again once read
    EXPECT_EQ(kb.readKey(), "z");
}

TEST(Keyboard, ActivityIsReportedOnce) {
    Keyboard kb;
    EXPECT_FALSE(kb.takeActivity());
    kb.release(scan::kSpace);
    EXPECT_TRUE(kb.takeActivity());
    EXPECT_FALSE(kb.takeActivity());
}

}  // namespace
}  // namespace korv
