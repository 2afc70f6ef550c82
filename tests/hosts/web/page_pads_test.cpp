// The page's gamepads: the Gamepad API's standard layout read as a pad, and pads that come and
// go between the page's polls.

#include "hosts/web/page_pads.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korv {
namespace {

using B = PadReading;
using Poll = std::array<float, PagePads::kBrowserPads * PagePads::kPolledFloats>;

float* padAt(Poll& poll, int browserPlace) {
    float* pad = poll.data() + browserPlace * PagePads::kPolledFloats;
    pad[0] = 1;
    return pad;
}

TEST(PagePads, TheStandardLayoutIsThePadsButtonsAndStick) {
    const struct {
        int index;
        PadReading::Button button;
    } buttons[] = {
        {0, B::South},        {1, B::East},          {2, B::West},      {3, B::North},
        {4, B::LeftShoulder}, {5, B::RightShoulder}, {8, B::Back},      {9, B::Start},
        {12, B::DpadUp},      {13, B::DpadDown},     {14, B::DpadLeft}, {15, B::DpadRight},
    };
    for (const auto& c : buttons) {
        float values[PagePads::kButtons] = {};
        const float axes[PagePads::kAxes] = {};
        values[c.index] = 1;
        const PadReading r = readingOfStandardGamepad(values, axes);
        for (int b = 0; b < B::kButtons; ++b)
            EXPECT_EQ(r.buttons[b], b == c.button) << "standard button " << c.index;
    }
    float values[PagePads::kButtons] = {};
    values[6] = 0.25f;
    values[7] = 0.75f;
    values[10] = 1;  // the sticks' presses mean nothing to the game
    const float axes[PagePads::kAxes] = {-0.5f, 0.8f, 1, 1};
    const PadReading r = readingOfStandardGamepad(values, axes);
    EXPECT_FLOAT_EQ(r.leftTrigger, 0.25f);
    EXPECT_FLOAT_EQ(r.rightTrigger, 0.75f);
    EXPECT_FLOAT_EQ(r.leftX, -0.5f);
    EXPECT_FLOAT_EQ(r.leftY, 0.8f);
    for (bool down : r.buttons) EXPECT_FALSE(down);
}

TEST(PagePads, PadsThatComeAndGoAreNamedAndLetGoOfTheirKeys) {
    PagePads pads(4);
    Keyboard keyboard;
    Mouse mouse;
    const auto names = [](int i) { return "pad at " + std::to_string(i); };
    Poll poll{};
    // The browser's second place: the game's first pad.
    float* pad = padAt(poll, 1);
    auto notes = pads.take(poll.data(), names, keyboard);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "геймпад 1 подключён: pad at 1");
    EXPECT_TRUE(pads.take(poll.data(), names, keyboard).empty()) << "a pad still there is no news";
    // In a battle (the game reads the latch) the right trigger fires.
    pad[1 + 7] = 1;
    keyboard.readScanCode();
    pads.take(poll.data(), names, keyboard);
    pads.turn(keyboard, mouse, 1.0, false);
    EXPECT_EQ(keyboard.scanCode(), 29);
    pad[0] = 0;
    notes = pads.take(poll.data(), names, keyboard);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "геймпад 1 отключён: pad at 1");
    keyboard.readScanCode();  // the fire's press has been seen
    EXPECT_EQ(keyboard.scanCode(), 29 + 128) << "gone, the pad fires no more";
    EXPECT_FALSE(pads.any());
}

}  // namespace
}  // namespace korv
