/*
 * Checks the translation of SDL keys into the game's make codes and typed bytes, and when
 * modifiers keep text input out. The tests build key records by hand and pass them to pcKeyOf, and
 * the modifiers alone to textInputBlockedBy, so no window or event queue takes part.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/sdl_key_map.h"

namespace korv {
namespace {

SDL_Keysym keysym(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.scancode = code;
    k.mod = mod;
    return k;
}

// Every letter and digit key latches the make code of its place on the keyboard, counted
// along the rows as the keyboard numbers them.
TEST(KeyMap, LettersAndDigitsLatchTheCodesOfTheirRows) {
    struct Row {
        const char* keys;
        int firstCode;
    };
    for (const Row& row :
         {Row{"1234567890", 2}, Row{"qwertyuiop", 16}, Row{"asdfghjkl", 30}, Row{"zxcvbnm", 44}}) {
        for (int i = 0; row.keys[i]; ++i) {
            const char c = row.keys[i];
            // SDL numbers the digit keys 1 to 9 and then 0, so 0 needs its own branch: counted
            // from '1' it would be -1 and land on the code of Z.
            const SDL_Scancode code =
                c >= 'a'   ? static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'))
                : c == '0' ? SDL_SCANCODE_0
                           : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
            const PcKey key = pcKeyOf(keysym(code));
            // For example, 'e' stands at index 2 of the row that begins at 16, so its code must be
            // 18.
            EXPECT_EQ(key.scanCode, row.firstCode + i) << c;
            EXPECT_EQ(key.typed, "") << c;  // their characters come as text input
        }
    }
}

TEST(KeyMap, ControlAndAltCombinations) {
    using namespace std::string_literals;
    struct Case {
        SDL_Scancode code;
        Uint16 mod;
        std::string typed;
        bool textBlocked;
    };
    // Ctrl with a letter types the letter's number in the alphabet, so Z gives 26, or 0x1a. Ctrl
    // with Up types two bytes, a zero and 0x48; the s suffix keeps the zero from ending the
    // string.
    const Case cases[] = {
        {SDL_SCANCODE_A, KMOD_LCTRL, "\x01", true},
        {SDL_SCANCODE_Z, KMOD_RCTRL, "\x1a", true},
        {SDL_SCANCODE_2, KMOD_LCTRL, "", true},
        {SDL_SCANCODE_A, KMOD_LALT, "", true},
        {SDL_SCANCODE_UP, KMOD_LALT, "", true},
        {SDL_SCANCODE_UP, KMOD_LCTRL, "\0\x48"s, true},
        {SDL_SCANCODE_ESCAPE, KMOD_LCTRL, "\x1b", true},
        {SDL_SCANCODE_Q, KMOD_RALT, "", false},               // AltGr
        {SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL, "", false},  // AltGr as some hosts send it
        {SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcKeyOf(keysym(c.code, c.mod)).typed, c.typed) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(textInputBlockedBy(c.mod), c.textBlocked) << SDL_GetScancodeName(c.code);
    }
}

TEST(KeyMap, KeysTheGameLacksLatchNothing) {
    EXPECT_EQ(pcKeyOf(keysym(SDL_SCANCODE_AUDIOPLAY)).scanCode, 0);
    EXPECT_EQ(pcKeyOf(keysym(SDL_SCANCODE_UNKNOWN)).scanCode, 0);
}

}  // namespace
}  // namespace korv
