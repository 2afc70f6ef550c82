/*
 * Turns a host's key number and modifier state into the PC key the game reads. A table built at
 * compile time gives each usage id its scan code and its way of typing; the lookup then lets the
 * modifiers decide the typed part. Ordinary characters are left out of the result because they
 * arrive as the host's text input. The same test of Ctrl and Alt serves both the lookup and the
 * dropping of text input, so the two have to stay in step, or a combination would type twice or
 * not at all.
 */
#include "hosts/shared/key_map.h"

#include <array>

namespace korv {

namespace {

// Text leaves the character to the host's text input, Control types a fixed one, Extended types
// NUL and the scan code, and None types nothing. Keypad acts as Extended or Text depending on Num
// Lock.
enum class Typing : std::uint8_t { Text, Control, Extended, None, Keypad };

struct Mapping {
    // 0 marks an id without a key, so ids the table never names need no entry.
    std::uint8_t scanCode = 0;
    Typing typing = Typing::Text;
    char control = 0;
};

// Usage ids to set 1 make codes and the way each key types.
constexpr std::array<Mapping, usage::kCount> makeTable() {
    using namespace usage;
    std::array<Mapping, kCount> t{};
    // Letters A-Z in usage order, by their set 1 codes.
    constexpr std::uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) t[kA + i] = {letters[i], Typing::Text};
    // Ids 30-38 become codes 2-10; the 0 key follows 9 in both numberings and gets 11.
    for (int i = 0; i < 9; ++i) t[k1 + i] = {static_cast<std::uint8_t>(2 + i)};
    t[k0] = {11};
    t[kEnter] = {28, Typing::Control, '\r'};
    t[kEscape] = {1, Typing::Control, 27};
    t[kBackspace] = {14, Typing::Control, 8};
    t[kTab] = {15, Typing::Control, '\t'};
    t[kSpace] = {57};
    t[kMinus] = {12};
    t[kEquals] = {13};
    t[kLeftBracket] = {26};
    t[kRightBracket] = {27};
    t[kBackslash] = {43};
    t[kNonUsHash] = {43};
    t[kSemicolon] = {39};
    t[kApostrophe] = {40};
    t[kGrave] = {41};
    t[kComma] = {51};
    t[kPeriod] = {52};
    t[kSlash] = {53};
    t[kNonUsBackslash] = {86};
    t[kCapsLock] = {58, Typing::None};
    for (int i = 0; i < 10; ++i) t[kF1 + i] = {static_cast<std::uint8_t>(59 + i), Typing::Extended};
    t[kF11] = {87, Typing::None};
    t[kF12] = {88, Typing::None};
    t[kScrollLock] = {70, Typing::None};
    t[kNumLock] = {69, Typing::None};
    t[kInsert] = {82, Typing::Extended};
    t[kHome] = {71, Typing::Extended};
    t[kPageUp] = {73, Typing::Extended};
    t[kDelete] = {83, Typing::Extended};
    t[kEnd] = {79, Typing::Extended};
    t[kPageDown] = {81, Typing::Extended};
    t[kRight] = {77, Typing::Extended};
    t[kLeft] = {75, Typing::Extended};
    t[kDown] = {80, Typing::Extended};
    t[kUp] = {72, Typing::Extended};
    // The keypad shares its codes with the cursor keys; without Num Lock it types like them.
    t[kKeypadDivide] = {53};
    t[kKeypadMultiply] = {55};
    t[kKeypadMinus] = {74};
    t[kKeypadPlus] = {78};
    t[kKeypadEnter] = {28, Typing::Control, '\r'};
    // In usage order, so keypad 0 comes last: index 9 is id 98.
    constexpr std::uint8_t keypad[10] = {79, 80, 81, 75, 76, 77, 71, 72, 73, 82};  // 1-9, 0
    for (int i = 0; i < 10; ++i) t[kKeypad1 + i] = {keypad[i], Typing::Keypad};
    t[kKeypadPeriod] = {83, Typing::Keypad};
    t[kLeftCtrl] = {29, Typing::None};
    // Left and right Ctrl share a code here, as do the two Alts, so the result cannot tell the
    // sides apart; the Shifts differ.
    t[kRightCtrl] = {29, Typing::None};
    t[kLeftShift] = {42, Typing::None};
    t[kRightShift] = {54, Typing::None};
    t[kLeftAlt] = {56, Typing::None};
    t[kRightAlt] = {56, Typing::None};
    return t;
}

constexpr auto kTable = makeTable();

// Built from a list of characters, since a string made from a C literal would end at the NUL.
std::string extended(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

}  // namespace

// AltGr overrules the other two, as some hosts report it as Ctrl and Alt together.
bool blocksTextInput(const KeyModifiers& mod) {
    return (mod.ctrl || mod.alt) && !mod.altGr;
}

PcKey pcKeyOfUsage(int usageId, const KeyModifiers& mod) {
    if (usageId < 0 || usageId >= usage::kCount) return {};
    const Mapping& m = kTable[usageId];
    PcKey pc{m.scanCode, ""};
    if (m.scanCode == 0) return pc;
    const bool blocked = blocksTextInput(mod);
    switch (m.typing) {
        case Typing::Control:
            pc.typed = std::string(1, m.control);
            break;
        case Typing::Extended:
            pc.typed = extended(m.scanCode);
            break;
        case Typing::Keypad:
            // With Num Lock the digit comes as text input.
            if (!mod.numLock) pc.typed = extended(m.scanCode);
            break;
        case Typing::Text:
            // Ctrl with C, id 6, gives 1 + 6 - 4 = 3. With AltGr down `blocked` is false, and the
            // character is left to text input.
            if (blocked && mod.ctrl && usageId >= usage::kA && usageId <= usage::kZ)
                pc.typed = std::string(1, static_cast<char>(1 + usageId - usage::kA));
            break;
        case Typing::None:
            break;
    }
    // Alt with a key types nothing the game knows.
    if (blocked && mod.alt) pc.typed.clear();
    // The scan code survives even when the typed part was cleared, so Alt combinations still count
    // as key presses.
    return pc;
}

}  // namespace korv
