#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(Keyboard, LatchFollowsTheLastKeyEvent) {
    Keyboard kb;
    EXPECT_EQ(kb.scanCode(), 0);
    kb.press(scan::kCtrl, "");
    EXPECT_EQ(kb.scanCode(), 29);
    kb.press(scan::kLeft, std::string_view("\0K", 2));
    kb.press(scan::kLeft, std::string_view("\0K", 2));  // typematic repeat
    EXPECT_EQ(kb.scanCode(), 75);
    kb.release(scan::kCtrl);  // the older key's release is the latest event now
    EXPECT_EQ(kb.scanCode(), 29 + 128);
    kb.release(scan::kLeft);
    EXPECT_EQ(kb.scanCode(), 75 + 128);
    // Reading the latch does not consume it, and typing alone leaves it.
    kb.type('a');
    EXPECT_EQ(kb.scanCode(), 75 + 128);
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
