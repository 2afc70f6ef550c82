/*
 * Turns a key's script name into the scan code it latches and the characters it types. A name that
 * decodes as exactly one character is looked up in the keyboard rows, where its position gives the
 * scan code; any other name is lowered and matched against the table of words. Both lookups answer
 * with nothing when they find no key.
 */
#include "hosts/headless/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp866.h"

namespace korv {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint8_t scanCode;
    enum { None, Char, Extended } typing;
    char character = 0;
};

// Names must be in lower case here, as keyByName() lowers what it is given before comparing.
constexpr std::array kNamedKeys = {
    NamedKey{"enter", 28, NamedKey::Char, '\r'},  NamedKey{"escape", 1, NamedKey::Char, 27},
    NamedKey{"esc", 1, NamedKey::Char, 27},       NamedKey{"space", 57, NamedKey::Char, ' '},
    NamedKey{"backspace", 14, NamedKey::Char, 8}, NamedKey{"tab", 15, NamedKey::Char, '\t'},
    NamedKey{"ctrl", 29, NamedKey::None},         NamedKey{"alt", 56, NamedKey::None},
    NamedKey{"shift", 42, NamedKey::None},        NamedKey{"up", 72, NamedKey::Extended},
    NamedKey{"down", 80, NamedKey::Extended},     NamedKey{"left", 75, NamedKey::Extended},
    NamedKey{"right", 77, NamedKey::Extended},    NamedKey{"home", 71, NamedKey::Extended},
    NamedKey{"end", 79, NamedKey::Extended},      NamedKey{"pgup", 73, NamedKey::Extended},
    NamedKey{"pgdn", 81, NamedKey::Extended},     NamedKey{"insert", 82, NamedKey::Extended},
    NamedKey{"delete", 83, NamedKey::Extended},   NamedKey{"f1", 59, NamedKey::Extended},
    NamedKey{"f2", 60, NamedKey::Extended},       NamedKey{"f3", 61, NamedKey::Extended},
    NamedKey{"f4", 62, NamedKey::Extended},       NamedKey{"f5", 63, NamedKey::Extended},
    NamedKey{"f6", 64, NamedKey::Extended},       NamedKey{"f7", 65, NamedKey::Extended},
    NamedKey{"f8", 66, NamedKey::Extended},       NamedKey{"f9", 67, NamedKey::Extended},
    NamedKey{"f10", 68, NamedKey::Extended},
};

// The character keys by rows of the keyboard: the first scan code of each row, then what the
// row types unshifted and shifted on each layout.
struct KeyRow {
    // Column n of each string belongs to scan code firstScanCode + n, so the four strings of a row
    // must stay aligned.
    std::uint8_t firstScanCode;
    std::u32string_view us, usShifted, ru, ruShifted;
};

constexpr std::array kKeyRows = {
    KeyRow{2, U"1234567890-=", U"!@#$%^&*()_+", U"1234567890-=", U"!\"№;%:?*()_+"},
    KeyRow{16, U"qwertyuiop[]", U"QWERTYUIOP{}", U"йцукенгшщзхъ", U"ЙЦУКЕНГШЩЗХЪ"},
    KeyRow{30, U"asdfghjkl;'`", U"ASDFGHJKL:\"~", U"фывапролджэё", U"ФЫВАПРОЛДЖЭЁ"},
    KeyRow{43, U"\\zxcvbnm,./", U"|ZXCVBNM<>?", U"\\ячсмитьбю.", U"/ЯЧСМИТЬБЮ,"},
};

// The position in the row is added to its first code: '.' is at 9 in the last US row, giving 43 +
// 9 = 52, while the Russian row has it at 10, which would give 53.
std::optional<std::uint8_t> scanCodeOfCharacter(char32_t c) {
    // Latin layout first, so a digit or a sign shared by both layouts takes its US key.
    for (const KeyRow& row : kKeyRows)
        for (auto text : {row.us, row.usShifted})
            if (auto at = text.find(c); at != std::u32string_view::npos)
                return static_cast<std::uint8_t>(row.firstScanCode + at);
    // Reached by Cyrillic letters and by '№', which is at 2 in the first row: 2 + 2 = 4.
    for (const KeyRow& row : kKeyRows)
        for (auto text : {row.ru, row.ruShifted})
            if (auto at = text.find(c); at != std::u32string_view::npos)
                return static_cast<std::uint8_t>(row.firstScanCode + at);
    return std::nullopt;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which UTF-8 bytes can be as char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::optional<KeyStroke> keyByName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::size_t i = 0;
    const char32_t first = decodeUtf8(name, i);
    if (i == name.size() && first != 0xFFFD) {
        const int code = unicodeToCp866(first);
        const auto scanCode = scanCodeOfCharacter(first);
        // Needs both a CP866 code to type and a key to latch; ' ' is in no row, so it must be
        // called Space.
        if (code < 0 || !scanCode) return std::nullopt;
        return KeyStroke{*scanCode, std::string(1, static_cast<char>(code))};
    }
    const std::string lower = lowerAscii(name);
    for (const NamedKey& key : kNamedKeys) {
        if (key.name != lower) continue;
        switch (key.typing) {
            case NamedKey::None:
                return KeyStroke{key.scanCode, ""};
            case NamedKey::Char:
                return KeyStroke{key.scanCode, std::string(1, key.character)};
            case NamedKey::Extended:
                // The braces build two characters; from a string literal the leading NUL would end
                // the text. Up gives NUL and 72.
                return KeyStroke{key.scanCode, std::string{'\0', static_cast<char>(key.scanCode)}};
        }
    }
    return std::nullopt;
}

}  // namespace korv
