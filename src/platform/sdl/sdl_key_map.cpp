/*
 * Turns an SDL key event into a set 1 scan code and the text the key types by itself. A table
 * built at compile time gives each known key its code and a typing class; pcKeyOf looks the key
 * up, then lets the class and the held modifiers decide the text. Keys whose characters come
 * through the host's text input leave the text empty, and textInputBlockedBy tells when that input
 * does not count, by the same test pcKeyOf applies.
 */
#include "platform/sdl/sdl_key_map.h"

#include <array>

namespace korv {

namespace {

// Text leaves the character to the host's text input, Control types the entry's own character,
// Extended types NUL + scan code, Keypad does so only without Num Lock, and None types nothing.
enum class Typing : std::uint8_t { Text, Control, Extended, None, Keypad };

struct Mapping {
    std::uint8_t scanCode = 0;
    Typing typing = Typing::Text;
    char control = 0;
};

// SDL scan codes (USB usage ids) to set 1 make codes and the way each key types.
constexpr std::array<Mapping, SDL_NUM_SCANCODES> makeTable() {
    // Entries not set below keep scan code 0, which pcKeyOf returns as a key without a code or
    // text.
    std::array<Mapping, SDL_NUM_SCANCODES> t{};
    // Letters A-Z in USB order, by their set 1 codes.
    constexpr std::uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = {letters[i], Typing::Text};
    // Key 1 gets code 2 and key 9 gets code 10.
    for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = {static_cast<std::uint8_t>(2 + i)};
    t[SDL_SCANCODE_0] = {11};
    t[SDL_SCANCODE_RETURN] = {28, Typing::Control, '\r'};
    t[SDL_SCANCODE_ESCAPE] = {1, Typing::Control, 27};
    t[SDL_SCANCODE_BACKSPACE] = {14, Typing::Control, 8};
    t[SDL_SCANCODE_TAB] = {15, Typing::Control, '\t'};
    t[SDL_SCANCODE_SPACE] = {57};
    t[SDL_SCANCODE_MINUS] = {12};
    t[SDL_SCANCODE_EQUALS] = {13};
    t[SDL_SCANCODE_LEFTBRACKET] = {26};
    t[SDL_SCANCODE_RIGHTBRACKET] = {27};
    t[SDL_SCANCODE_BACKSLASH] = {43};
    t[SDL_SCANCODE_NONUSHASH] = {43};
    t[SDL_SCANCODE_SEMICOLON] = {39};
    t[SDL_SCANCODE_APOSTROPHE] = {40};
    t[SDL_SCANCODE_GRAVE] = {41};
    t[SDL_SCANCODE_COMMA] = {51};
    t[SDL_SCANCODE_PERIOD] = {52};
    t[SDL_SCANCODE_SLASH] = {53};
    t[SDL_SCANCODE_NONUSBACKSLASH] = {86};
    t[SDL_SCANCODE_CAPSLOCK] = {58, Typing::None};
    // F1 to F10 run from 59 to 68; F11 and F12 lie apart from them and type nothing.
    for (int i = 0; i < 10; ++i)
        t[SDL_SCANCODE_F1 + i] = {static_cast<std::uint8_t>(59 + i), Typing::Extended};
    t[SDL_SCANCODE_F11] = {87, Typing::None};
    t[SDL_SCANCODE_F12] = {88, Typing::None};
    t[SDL_SCANCODE_SCROLLLOCK] = {70, Typing::None};
    t[SDL_SCANCODE_NUMLOCKCLEAR] = {69, Typing::None};
    t[SDL_SCANCODE_INSERT] = {82, Typing::Extended};
    t[SDL_SCANCODE_HOME] = {71, Typing::Extended};
    t[SDL_SCANCODE_PAGEUP] = {73, Typing::Extended};
    t[SDL_SCANCODE_DELETE] = {83, Typing::Extended};
    t[SDL_SCANCODE_END] = {79, Typing::Extended};
    t[SDL_SCANCODE_PAGEDOWN] = {81, Typing::Extended};
    t[SDL_SCANCODE_RIGHT] = {77, Typing::Extended};
    t[SDL_SCANCODE_LEFT] = {75, Typing::Extended};
    t[SDL_SCANCODE_DOWN] = {80, Typing::Extended};
    t[SDL_SCANCODE_UP] = {72, Typing::Extended};
    // The keypad shares its codes with the cursor keys; without Num Lock it types like them.
    t[SDL_SCANCODE_KP_DIVIDE] = {53};
    t[SDL_SCANCODE_KP_MULTIPLY] = {55};
    t[SDL_SCANCODE_KP_MINUS] = {74};
    t[SDL_SCANCODE_KP_PLUS] = {78};
    t[SDL_SCANCODE_KP_ENTER] = {28, Typing::Control, '\r'};
    constexpr std::uint8_t keypad[10] = {79, 80, 81, 75, 76, 77, 71, 72, 73, 82};  // 1-9, 0
    // SDL numbers the keypad's 0 straight after its 9, so one run of ten covers them all; keypad 1
    // gets 79, the code of End.
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_KP_1 + i] = {keypad[i], Typing::Keypad};
    t[SDL_SCANCODE_KP_PERIOD] = {83, Typing::Keypad};
    t[SDL_SCANCODE_LCTRL] = {29, Typing::None};
    t[SDL_SCANCODE_RCTRL] = {29, Typing::None};
    t[SDL_SCANCODE_LSHIFT] = {42, Typing::None};
    t[SDL_SCANCODE_RSHIFT] = {54, Typing::None};
    t[SDL_SCANCODE_LALT] = {56, Typing::None};
    t[SDL_SCANCODE_RALT] = {56, Typing::None};
    return t;
}

constexpr auto kTable = makeTable();

bool ctrlHeld(Uint16 mod) {
    return (mod & KMOD_CTRL) != 0;
}
// Left Alt only, since right Alt counts as AltGr.
bool altHeld(Uint16 mod) {
    return (mod & KMOD_LALT) != 0;
}
// AltGr reaches us as right Alt or as the mode key, sometimes with Ctrl beside it.
bool altGrHeld(Uint16 mod) {
    return (mod & (KMOD_RALT | KMOD_MODE)) != 0;
}

}  // namespace

// AltGr wins over both: Ctrl with right Alt held is not blocked, so characters typed that way
// still arrive.
bool textInputBlockedBy(Uint16 mod) {
    return (ctrlHeld(mod) || altHeld(mod)) && !altGrHeld(mod);
}

PcKey pcKeyOf(const SDL_Keysym& key) {
    // The scan code indexes the table below, so a value outside it must leave here.
    if (key.scancode < 0 || key.scancode >= SDL_NUM_SCANCODES) return {};
    const Mapping& m = kTable[key.scancode];
    PcKey pc{m.scanCode, ""};
    if (m.scanCode == 0) return pc;
    const bool blocked = textInputBlockedBy(key.mod);
    switch (m.typing) {
        case Typing::Control:
            pc.typed = std::string(1, m.control);
            break;
        case Typing::Extended:
            // The braces keep the leading NUL as a character of the string: Up gives the two bytes
            // 0 and 72.
            pc.typed = std::string{'\0', static_cast<char>(m.scanCode)};
            break;
        case Typing::Keypad:
            // With Num Lock the digit comes as text input.
            if (!(key.mod & KMOD_NUM)) pc.typed = std::string{'\0', static_cast<char>(m.scanCode)};
            break;
        case Typing::Text:
            // Counts from the key's position, not the layout's letter: the C position gives 1 + 2
            // = 3. With AltGr held nothing is typed here.
            if (blocked && ctrlHeld(key.mod) && key.scancode >= SDL_SCANCODE_A &&
                key.scancode <= SDL_SCANCODE_Z)
                pc.typed = std::string(1, static_cast<char>(1 + key.scancode - SDL_SCANCODE_A));
            break;
        case Typing::None:
            break;
    }
    // Alt with a key types nothing the game knows.
    if (blocked && altHeld(key.mod)) pc.typed.clear();
    return pc;
}

}  // namespace korv
