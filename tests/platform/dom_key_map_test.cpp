// A page's key events reach the game through KeyboardEvent.code names, mapped to usage ids and
// then through the key map the window uses: the same key must latch and type the same.

#include <gtest/gtest.h>

#include <string>

#include "platform/key_map.h"
#include "platform/web/dom_key_codes.h"

namespace korv {
namespace {

using namespace std::string_literals;

PcKey pcKeyOfDom(const char* code, KeyModifiers mod = {}) {
    return pcKeyOfUsage(usageOfDomCode(code), mod);
}

TEST(DomKeyMap, NamesLatchAndTypeAsTheWindowsKeys) {
    struct Case {
        const char* code;
        int scanCode;
        std::string typed;
    };
    const Case cases[] = {
        {"KeyA", 30, ""},  // letters and digits type through the event's text
        {"KeyQ", 16, ""},
        {"KeyZ", 44, ""},
        {"Digit1", 2, ""},
        {"Digit9", 10, ""},
        {"Digit0", 11, ""},
        {"Space", 57, ""},
        {"ArrowUp", 72, "\0\x48"s},
        {"ArrowDown", 80, "\0\x50"s},
        {"ArrowLeft", 75, "\0\x4b"s},
        {"ArrowRight", 77, "\0\x4d"s},
        {"Enter", 28, "\r"},
        {"NumpadEnter", 28, "\r"},
        {"Escape", 1, "\x1b"},
        {"Backspace", 14, "\b"},
        {"Tab", 15, "\t"},
        {"ControlLeft", 29, ""},
        {"ControlRight", 29, ""},
        {"ShiftRight", 54, ""},
        {"F1", 59, "\0\x3b"s},
        {"F10", 68, "\0\x44"s},
        {"F12", 88, ""},
        {"Numpad8", 72, "\0\x48"s},  // without Num Lock the keypad types as the cursor keys
        {"Numpad1", 79, "\0\x4f"s},
        {"Numpad0", 82, "\0\x52"s},
        {"NumpadDecimal", 83, "\0\x53"s},
        {"Backslash", 43, ""},
        {"IntlBackslash", 86, ""},
    };
    for (const Case& c : cases) {
        const PcKey key = pcKeyOfDom(c.code);
        EXPECT_EQ(key.scanCode, c.scanCode) << c.code;
        EXPECT_EQ(key.typed, c.typed) << c.code;
    }
}

TEST(DomKeyMap, ModifiersTypeAsInTheWindow) {
    KeyModifiers ctrl;
    ctrl.ctrl = true;
    KeyModifiers alt;
    alt.alt = true;
    KeyModifiers numLock;
    numLock.numLock = true;
    EXPECT_EQ(pcKeyOfDom("KeyA", ctrl).typed, "\x01");
    EXPECT_EQ(pcKeyOfDom("KeyP", ctrl).typed, "\x10");
    EXPECT_EQ(pcKeyOfDom("Digit2", ctrl).typed, "");
    EXPECT_EQ(pcKeyOfDom("KeyA", alt).typed, "");
    EXPECT_EQ(pcKeyOfDom("Numpad8", numLock).typed, "");  // the digit comes as text
    EXPECT_EQ(pcKeyOfDom("Numpad8", numLock).scanCode, 72);
}

TEST(DomKeyMap, NamesTheGameLacksLatchNothing) {
    for (const char* code : {"", "Key", "KeyAA", "Keya", "Digit", "F0", "F13", "F1x", "Numpad",
                             "MetaLeft", "AudioVolumeUp", "Unidentified"})
        EXPECT_EQ(pcKeyOfDom(code).scanCode, 0) << code;
}

}  // namespace
}  // namespace korv
