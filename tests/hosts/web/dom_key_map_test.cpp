// A page's key events reach the game through KeyboardEvent.code names, mapped to usage ids and
// then through the key map the window uses: the same key must latch and type the same.

#include <gtest/gtest.h>

#include <string>

#include "hosts/shared/key_map.h"
#include "hosts/web/dom_key_codes.h"
#include "hosts/web/page_keys.h"

namespace korv {
namespace {

using namespace std::string_literals;

// Holds browser key events to the scan codes, typed bytes and text the game expects, one table of
// cases per question. pcKeyOfDom chains usageOfDomCode into pcKeyOfUsage, so the DomKeyMap tests
// check both lookups at once and a failure may lie in either. The PageKeys tests enter one level
// higher, through pageKeyOf, which also weighs the event's text, Shift and press or release, and
// decides between game, browser and fullscreen. The tests share no state and can run in any order.
PcKey pcKeyOfDom(const char* code, KeyModifiers mod = {}) {
    return pcKeyOfUsage(usageOfDomCode(code), mod);
}

TEST(DomKeyMap, NamesLatchAndTypeAsTheWindowsKeys) {
    struct Case {
        const char* code;
        int scanCode;
        // A std::string and not a C string, because the cursor and function keys type a zero byte
        // first. The s suffix in the table keeps that byte: "\0\x48"s has length 2, while the
        // plain literal would convert to an empty string.
        std::string typed;
    };
    // Where a key types two bytes, the second repeats its scan code: ArrowUp is 72, which is 0x48,
    // and F10 is 68, which is 0x44. Both Enter keys share 28 and both Control keys share 29, so
    // the scan code cannot tell them apart.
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
    // Ctrl turns a letter into its place in the alphabet: A is 1, P is 16 or 0x10. The digit 2 has
    // no such code and types nothing.
    EXPECT_EQ(pcKeyOfDom("KeyA", ctrl).typed, "\x01");
    EXPECT_EQ(pcKeyOfDom("KeyP", ctrl).typed, "\x10");
    EXPECT_EQ(pcKeyOfDom("Digit2", ctrl).typed, "");
    EXPECT_EQ(pcKeyOfDom("KeyA", alt).typed, "");
    EXPECT_EQ(pcKeyOfDom("Numpad8", numLock).typed, "");  // the digit comes as text
    EXPECT_EQ(pcKeyOfDom("Numpad8", numLock).scanCode, 72);
}

// Near misses check that a name is matched whole: F1x must not pass as F1, nor Keya as KeyA, and
// F0 and F13 lie just outside the mapped function keys. Scan code 0 is the answer for no key.
TEST(DomKeyMap, NamesTheGameLacksLatchNothing) {
    for (const char* code : {"", "Key", "KeyAA", "Keya", "Digit", "F0", "F13", "F1x", "Numpad",
                             "MetaLeft", "AudioVolumeUp", "Unidentified"})
        EXPECT_EQ(pcKeyOfDom(code).scanCode, 0) << code;
}

// The character comes from the event's text, as from the window's text input: the layout's
// own letters type, whatever key they sit on, and combinations type only their control codes.
TEST(PageKeys, TextTypesAsTheWindowsTextInput) {
    struct Case {
        const char* what;
        const char* code;
        const char* key;
        KeyModifiers mod;
        bool shift;
        bool down;
        int scanCode;
        std::string typed;
        // A CP866 code, or -1 when the event types no character.
        int text;
        // Separate from scanCode: F11 still reports 87 while forGame is false, so the scan code
        // alone does not say who gets the key.
        bool forGame;
    };
    const KeyModifiers none;
    // The braces fill KeyModifiers by position: ctrl, alt, altGr, numLock. Reordering its fields
    // would silently change which modifier these cases press.
    const KeyModifiers ctrl{true, false, false, false};
    const KeyModifiers alt{false, true, false, false};
    const KeyModifiers altGr{false, false, true, false};
    const KeyModifiers numLock{false, false, false, true};
    // A key string counts as text only when it is a single character, so Enter and Dead give -1,
    // although з, two bytes in UTF-8, gives 167. With scan code 0 the text decides: ж without a
    // code is for the game, AudioVolumeUp is not.
    const Case cases[] = {
        {"a letter", "KeyA", "a", none, false, true, 30, "", 'a', true},
        {"a capital", "KeyA", "A", none, true, true, 30, "", 'A', true},
        {"Cyrillic z on P", "KeyP", "з", none, false, true, 25, "", 167, true},
        {"Cyrillic capital", "KeyF", "А", none, true, true, 33, "", 128, true},
        {"a released key types nothing", "KeyA", "a", none, false, false, 30, "", -1, true},
        {"Ctrl+P types its control code", "KeyP", "p", ctrl, false, true, 25, "\x10", -1, true},
        {"Ctrl+3", "Digit3", "3", ctrl, false, true, 4, "", -1, true},
        {"Alt+A", "KeyA", "a", alt, false, true, 30, "", -1, true},
        {"AltGr types", "KeyQ", "@", altGr, false, true, 16, "", '@', true},
        {"Space", "Space", " ", none, false, true, 57, "", ' ', true},
        {"Enter is a name", "Enter", "Enter", none, false, true, 28, "\r", -1, true},
        {"a dead key", "BracketLeft", "Dead", none, false, true, 26, "", -1, true},
        {"keypad with Num Lock", "Numpad5", "5", numLock, false, true, 76, "", '5', true},
        {"a character outside CP866", "KeyE", "€", none, false, true, 18, "", -1, true},
        {"text from a key without a code", "", "ж", none, false, true, 0, "", 166, true},
        {"F11 is the browser's", "F11", "F11", none, false, true, 87, "", -1, false},
        {"F12 is the browser's", "F12", "F12", none, false, true, 88, "", -1, false},
        {"Ctrl+Shift+I is the browser's", "KeyI", "I", ctrl, true, true, 23, "\x09", -1, false},
        {"a key the game lacks", "AudioVolumeUp", "AudioVolumeUp", none, false, true, 0, "", -1,
         false},
    };
    for (const Case& c : cases) {
        const PageKey page = pageKeyOf(c.code, c.key, c.mod, c.shift, c.down);
        EXPECT_EQ(page.key.scanCode, c.scanCode) << c.what;
        EXPECT_EQ(page.key.typed, c.typed) << c.what;
        EXPECT_EQ(page.text, c.text) << c.what;
        EXPECT_EQ(page.forGame, c.forGame) << c.what;
        EXPECT_FALSE(page.fullscreen) << c.what;
    }
}

// Alt+Enter toggles the page's fullscreen as it toggles the window's: the press reaches
// neither the game (the menus would take it for Enter) nor the browser.
TEST(PageKeys, AltEnterTogglesFullscreenInsteadOfReachingTheGame) {
    struct Case {
        const char* what;
        const char* code;
        KeyModifiers mod;
        bool down;
        bool fullscreen;
        // 0 on the press that toggles; the release keeps 28, since only the press is swallowed.
        int scanCode;
    };
    const KeyModifiers none;
    const KeyModifiers ctrl{true, false, false, false};
    const KeyModifiers alt{false, true, false, false};
    const KeyModifiers altGr{false, false, true, false};
    const Case cases[] = {
        {"Alt+Enter", "Enter", alt, true, true, 0},
        {"Alt+keypad Enter", "NumpadEnter", alt, true, true, 0},
        {"Alt+Enter released", "Enter", alt, false, false, 28},
        {"Enter alone", "Enter", none, true, false, 28},
        {"Ctrl+Enter", "Enter", ctrl, true, false, 28},
        {"AltGr+Enter", "Enter", altGr, true, false, 28},
        {"Alt+Space", "Space", alt, true, false, 57},
    };
    for (const Case& c : cases) {
        const PageKey page = pageKeyOf(c.code, "Enter", c.mod, false, c.down);
        EXPECT_EQ(page.fullscreen, c.fullscreen) << c.what;
        EXPECT_EQ(page.key.scanCode, c.scanCode) << c.what;
        EXPECT_EQ(page.text, -1) << c.what;
    }
}

}  // namespace
}  // namespace korv
