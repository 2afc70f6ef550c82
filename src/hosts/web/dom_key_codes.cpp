#include "hosts/web/dom_key_codes.h"

#include "hosts/shared/key_map.h"

namespace korv {

namespace {

struct Named {
    std::string_view code;
    int usage;
};

// The keys whose names do not follow a numbered pattern. A page reports the place of a key
// on the keyboard, whatever its layout types there, as a window's scan codes do.
constexpr Named kNamed[] = {
    {"Enter", usage::kEnter},
    {"Escape", usage::kEscape},
    {"Backspace", usage::kBackspace},
    {"Tab", usage::kTab},
    {"Space", usage::kSpace},
    {"Minus", usage::kMinus},
    {"Equal", usage::kEquals},
    {"BracketLeft", usage::kLeftBracket},
    {"BracketRight", usage::kRightBracket},
    {"Backslash", usage::kBackslash},  // also the key beside Enter that ISO boards label #
    {"Semicolon", usage::kSemicolon},
    {"Quote", usage::kApostrophe},
    {"Backquote", usage::kGrave},
    {"Comma", usage::kComma},
    {"Period", usage::kPeriod},
    {"Slash", usage::kSlash},
    {"IntlBackslash", usage::kNonUsBackslash},
    {"CapsLock", usage::kCapsLock},
    {"ScrollLock", usage::kScrollLock},
    {"NumLock", usage::kNumLock},
    {"Insert", usage::kInsert},
    {"Home", usage::kHome},
    {"PageUp", usage::kPageUp},
    {"Delete", usage::kDelete},
    {"End", usage::kEnd},
    {"PageDown", usage::kPageDown},
    {"ArrowRight", usage::kRight},
    {"ArrowLeft", usage::kLeft},
    {"ArrowDown", usage::kDown},
    {"ArrowUp", usage::kUp},
    {"NumpadDivide", usage::kKeypadDivide},
    {"NumpadMultiply", usage::kKeypadMultiply},
    {"NumpadSubtract", usage::kKeypadMinus},
    {"NumpadAdd", usage::kKeypadPlus},
    {"NumpadEnter", usage::kKeypadEnter},
    {"Numpad0", usage::kKeypad0},
    {"NumpadDecimal", usage::kKeypadPeriod},
    {"ControlLeft", usage::kLeftCtrl},
    {"ShiftLeft", usage::kLeftShift},
    {"AltLeft", usage::kLeftAlt},
    {"ControlRight", usage::kRightCtrl},
    {"ShiftRight", usage::kRightShift},
    {"AltRight", usage::kRightAlt},
};

// "KeyQ" -> 'Q', "Digit7" -> '7': the one character after `prefix`, or 0.
char suffixAfter(std::string_view code, std::string_view prefix) {
    if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return 0;
    return code.back();
}

// "F1" to "F12".
int functionKey(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return usage::kF1 + n - 1;
    if (n == 11) return usage::kF11;
    if (n == 12) return usage::kF12;
    return 0;
}

}  // namespace

int usageOfDomCode(std::string_view code) {
    if (const char c = suffixAfter(code, "Key"); c >= 'A' && c <= 'Z') return usage::kA + (c - 'A');
    if (const char c = suffixAfter(code, "Digit"); c >= '0' && c <= '9')
        return c == '0' ? usage::k0 : usage::k1 + (c - '1');
    // Numpad0 sits after Numpad9 in the usage order; the table names it.
    if (const char c = suffixAfter(code, "Numpad"); c >= '1' && c <= '9')
        return usage::kKeypad1 + (c - '1');
    if (const int f = functionKey(code)) return f;
    for (const Named& n : kNamed)
        if (n.code == code) return n.usage;
    return 0;
}

}  // namespace korv
