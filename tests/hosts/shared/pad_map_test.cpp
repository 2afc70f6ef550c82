// The pad mapping both hosts share: the keys a pad's controls press in menus and battles, the
// stick's dead zone and hysteresis, and the duel's second pad as the mouse.

#include "hosts/shared/pad_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

using namespace std::string_literals;
using B = PadReading;

TEST(PadMap, StickAndTriggersPressPastTheDeadZoneWithHysteresis) {
    struct Step {
        float push;
        bool down;
    };
    // A stick resting near the edge stays as it was; only a clear push or let-go changes it.
    const std::vector<Step> steps = {
        {0.0f, false}, {0.3f, false}, {0.49f, false}, {0.5f, true},   {0.45f, true},
        {0.31f, true}, {0.3f, true},  {0.29f, false}, {0.45f, false}, {0.49f, false},
        {1.0f, true},  {0.0f, false}, {-1.0f, false},
    };
    AxisButton axis;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(axis.update(steps[i].push), steps[i].down) << "step " << i;
}

TEST(PadMap, ControlsPressTheKeysOfMenusAndBattles) {
    struct Case {
        PadControl control;
        PadContext context;
        std::uint8_t scanCode;
        std::string typed;
    };
    using C = PadControl;
    const auto menu = PadContext::Menu;
    const auto battle = PadContext::Battle;
    const Case cases[] = {
        {C::Up, menu, 72, "\0\x48"s},
        {C::Down, menu, 80, "\0\x50"s},
        {C::Left, battle, 75, "\0\x4B"s},
        {C::Right, battle, 77, "\0\x4D"s},
        {C::Up, battle, 72, "\0\x48"s},
        {C::Down, battle, 80, "\0\x50"s},
        {C::A, menu, 28, "\r"},
        {C::B, menu, 1, "\x1B"},
        {C::A, battle, 29, ""},
        {C::RightTrigger, battle, 29, ""},
        {C::RightTrigger, menu, 0, ""},
        {C::B, battle, 0, ""},
        {C::X, battle, 2, "1"},
        {C::Y, battle, 3, "2"},
        {C::LeftShoulder, battle, 4, "3"},
        {C::RightShoulder, battle, 5, "4"},
        {C::X, menu, 0, ""},
        {C::RightShoulder, menu, 0, ""},
        {C::Start, battle, 25, "p"},
        {C::Start, menu, 25, "p"},
        {C::Back, battle, 1, "\x1B"},
        {C::Back, menu, 1, "\x1B"},
        {C::LeftTrigger, battle, 0, ""},
        {C::LeftTrigger, menu, 0, ""},
    };
    for (const Case& c : cases) {
        const PcKey key = padKeyOf(c.control, c.context);
        EXPECT_EQ(key.scanCode, c.scanCode) << int(c.control) << " in " << int(c.context);
        EXPECT_EQ(key.typed, c.typed) << int(c.control) << " in " << int(c.context);
    }
}

TEST(PadMap, AHeldIntoAnotherContextLetsGoOfTheKeyItPressed) {
    PadKeys keys;
    PadReading r;
    r.buttons[B::South] = true;
    auto events = keys.update(r, PadContext::Battle);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].key.scanCode, 29);
    // The battle ends under the held button: nothing new, and its release is Ctrl's.
    EXPECT_TRUE(keys.update(r, PadContext::Menu).empty());
    r.buttons[B::South] = false;
    events = keys.update(r, PadContext::Menu);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].down);
    EXPECT_EQ(events[0].key.scanCode, 29);
    // Pressed again in the menu it is Enter.
    r.buttons[B::South] = true;
    events = keys.update(r, PadContext::Menu);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key.typed, "\r");
}

TEST(PadMap, AStickFlickedAcrossLetsGoOfOneSideBeforeItPressesTheOther) {
    PadKeys keys;
    PadReading r;
    r.leftX = -1;
    ASSERT_EQ(keys.update(r, PadContext::Battle).size(), 1u);
    r.leftX = 1;
    const auto events = keys.update(r, PadContext::Battle);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].down);
    EXPECT_EQ(events[0].key.scanCode, 75);
    EXPECT_TRUE(events[1].down);
    EXPECT_EQ(events[1].key.scanCode, 77);
}

TEST(PadMap, ReleaseAllLetsGoAndAHeldControlPressesNothingUntilPushedAgain) {
    PadKeys keys;
    PadReading r;
    r.buttons[B::DpadLeft] = true;
    r.rightTrigger = 1;
    ASSERT_EQ(keys.update(r, PadContext::Battle).size(), 2u);
    const auto released = keys.releaseAll();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_FALSE(released[0].down);
    EXPECT_FALSE(released[1].down);
    EXPECT_TRUE(keys.update(r, PadContext::Battle).empty());
    r.buttons[B::DpadLeft] = false;
    EXPECT_TRUE(keys.update(r, PadContext::Battle).empty()) << "its key was let go already";
}

TEST(PadMap, TheSecondPadsStickMovesTheMouseInProportionToItsPush) {
    struct Case {
        float push;
        double seconds;
        int dx;
    };
    // Gain 4: 240 pixels a second at full push; the dead zone's edge is at rest.
    const Case cases[] = {
        {1.0f, 1.0, 240}, {-1.0f, 0.05, -12}, {0.6f, 1.0, 120}, {0.2f, 1.0, 0},
        {-0.15f, 1.0, 0}, {1.0f, 50.0, 240},  // late turns move as if they came after 0.1 s
    };
    for (const Case& c : cases) {
        PadMouse mouse(4);
        PadReading r;
        r.leftX = c.push;
        int dx = 0;
        // In ten steps: the parts of a pixel add up.
        for (int i = 0; i < 10; ++i) dx += mouse.move(r, c.seconds / 10).dx;
        EXPECT_NEAR(dx, c.dx, 1) << "push " << c.push << " for " << c.seconds << " s";
    }
}

TEST(PadMap, TheSecondPadsButtonsAreTheMouseButtons) {
    struct Case {
        bool a, b;
        float leftTrigger, rightTrigger;
        int buttons;
    };
    const Case cases[] = {
        {false, false, 0, 0, 0},       {true, false, 0, 0, 1},  {false, false, 0, 1, 1},
        {false, true, 0, 0, 2},        {false, false, 1, 0, 2}, {true, true, 0, 0, 3},
        {false, false, 0.4f, 0.4f, 0},
    };
    for (const Case& c : cases) {
        PadMouse mouse(1);
        PadReading r;
        r.buttons[B::South] = c.a;
        r.buttons[B::East] = c.b;
        r.leftTrigger = c.leftTrigger;
        r.rightTrigger = c.rightTrigger;
        EXPECT_EQ(mouse.buttons(r), c.buttons)
            << c.a << c.b << " " << c.leftTrigger << " " << c.rightTrigger;
    }
}

}  // namespace
}  // namespace korv
