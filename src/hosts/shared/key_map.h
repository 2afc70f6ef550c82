#pragma once

#include <cstdint>
#include <string>

namespace korv {

// What one host key event means to the game's keyboard.
struct PcKey {
    std::uint8_t scanCode = 0;  // set 1 make code; 0: a key the game's keyboard lacks
    // What a press types by itself, apart from the host's text input: "" (the character
    // comes as text input, or the key types nothing), one character, or NUL + scan code.
    std::string typed;
};

// The modifier state a host reports with a key event.
struct KeyModifiers {
    bool ctrl = false;
    bool alt = false;    // the left Alt, which makes combinations
    bool altGr = false;  // the right Alt or mode key of layouts that type with it
    bool numLock = false;
};

// Keyboard usage ids (the USB keyboard page), the key numbering both hosts report: a window
// as its scan codes, a page through the names of KeyboardEvent.code.
namespace usage {
inline constexpr int kA = 4;
inline constexpr int kZ = 29;
inline constexpr int k1 = 30;
inline constexpr int k0 = 39;
inline constexpr int kEnter = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kTab = 43;
inline constexpr int kSpace = 44;
inline constexpr int kMinus = 45;
inline constexpr int kEquals = 46;
inline constexpr int kLeftBracket = 47;
inline constexpr int kRightBracket = 48;
inline constexpr int kBackslash = 49;
inline constexpr int kNonUsHash = 50;
inline constexpr int kSemicolon = 51;
inline constexpr int kApostrophe = 52;
inline constexpr int kGrave = 53;
inline constexpr int kComma = 54;
inline constexpr int kPeriod = 55;
inline constexpr int kSlash = 56;
inline constexpr int kCapsLock = 57;
inline constexpr int kF1 = 58;
inline constexpr int kF10 = 67;
inline constexpr int kF11 = 68;
inline constexpr int kF12 = 69;
inline constexpr int kScrollLock = 71;
inline constexpr int kInsert = 73;
inline constexpr int kHome = 74;
inline constexpr int kPageUp = 75;
inline constexpr int kDelete = 76;
inline constexpr int kEnd = 77;
inline constexpr int kPageDown = 78;
inline constexpr int kRight = 79;
inline constexpr int kLeft = 80;
inline constexpr int kDown = 81;
inline constexpr int kUp = 82;
inline constexpr int kNumLock = 83;
inline constexpr int kKeypadDivide = 84;
inline constexpr int kKeypadMultiply = 85;
inline constexpr int kKeypadMinus = 86;
inline constexpr int kKeypadPlus = 87;
inline constexpr int kKeypadEnter = 88;
inline constexpr int kKeypad1 = 89;
inline constexpr int kKeypad0 = 98;
inline constexpr int kKeypadPeriod = 99;
inline constexpr int kNonUsBackslash = 100;
inline constexpr int kLeftCtrl = 224;
inline constexpr int kLeftShift = 225;
inline constexpr int kLeftAlt = 226;
inline constexpr int kRightCtrl = 228;
inline constexpr int kRightShift = 229;
inline constexpr int kRightAlt = 230;
inline constexpr int kCount = 256;  // the ids above fit below this
}  // namespace usage

// Maps a key press or release, given by its usage id, to the PC key. Enter, Escape, Backspace
// and Tab type their control characters, arrows and the other extended keys NUL + their code;
// Ctrl with a letter types the letter's control code, since no text input comes for it.
PcKey pcKeyOfUsage(int usageId, const KeyModifiers& modifiers);

// Ctrl and Alt combinations type only what pcKeyOfUsage gives; the host's text input for them
// is dropped (AltGr still types through text input).
bool blocksTextInput(const KeyModifiers& modifiers);

}  // namespace korv
