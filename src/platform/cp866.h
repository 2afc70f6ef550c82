#pragma once

// Code page 866 text. Inside the program every text is CP866 bytes, so a column count is a
// byte count. Source literals stay readable UTF-8 and become CP866 at compile time:
//     printText(u8"Привет"_cp)   or   "Привет"_cp

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// Unicode code points of the 128 upper CP866 codes.
inline constexpr std::array<char16_t, 128> kCp866High = {
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З',      u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О',
    u'П', u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц',      u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э',
    u'Ю', u'Я', u'а', u'б', u'в', u'г', u'д', u'е',      u'ж', u'з', u'и', u'й', u'к', u'л', u'м',
    u'н', u'о', u'п', u'░', u'▒', u'▓', u'│', u'┤',      u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗',
    u'╝', u'╜', u'╛', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'╧', u'╨', u'╤', u'╥',      u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘',
    u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'р', u'с',      u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш',
    u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я', u'Ё',      u'ё', u'Є', u'є', u'Ї', u'ї', u'Ў', u'ў',
    u'°', u'∙', u'·', u'√', u'№', u'¤', u'■', u'\u00A0',
};

// The CP866 byte of a code point, or -1 when the code page has none.
constexpr int unicodeToCp866(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (kCp866High[i] == cp) return 0x80 + i;
    return -1;
}

constexpr char32_t cp866ToUnicode(std::uint8_t b) {
    return b < 0x80 ? char32_t{b} : char32_t{kCp866High[b - 0x80]};
}

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes decode as U+FFFD.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Host text to CP866; characters the code page lacks become '?'.
std::string utf8ToCp866(std::string_view utf8);
// CP866 to host text (window title, stderr, text dumps).
std::string cp866ToUtf8(std::string_view cp866);
// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    consteval Utf8Literal(const char8_t (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<char>(s[i]);
    }
};

template <std::size_t N>
consteval std::size_t cp866Length(const Utf8Literal<N>& lit) {
    std::string_view s(lit.bytes, N - 1);
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) decodeUtf8(s, i);
    return n;
}

template <Utf8Literal Lit>
struct Cp866Text {
    static constexpr std::size_t size = cp866Length(Lit);
    static constexpr std::array<char, size + 1> bytes = [] {
        std::array<char, size + 1> out{};
        std::string_view s(Lit.bytes, sizeof(Lit.bytes) - 1);
        std::size_t i = 0;
        for (std::size_t n = 0; n < size; ++n) {
            const int b = unicodeToCp866(decodeUtf8(s, i));
            if (b < 0) throw "character outside code page 866";  // fails the build
            out[n] = static_cast<char>(b);
        }
        return out;
    }();
};

}  // namespace detail

// "Текст"_cp: the CP866 bytes of a UTF-8 literal, converted while compiling.
template <detail::Utf8Literal Lit>
constexpr std::string_view operator""_cp() {
    using T = detail::Cp866Text<Lit>;
    return {T::bytes.data(), T::size};
}

}  // namespace korv
