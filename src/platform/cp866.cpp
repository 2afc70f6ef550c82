/*
 * Converts text between UTF-8 and CP866 one character at a time, with a Unicode code point as the
 * step between.
 */
#include "platform/cp866.h"

namespace korv {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example U+041F gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x1F = 0x9F.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf8ToCp866(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // decodeUtf8 moves i on by at least one byte, even on malformed input, whose U+FFFD
        // becomes '?'.
        const int b = unicodeToCp866(decodeUtf8(utf8, i));
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

std::string cp866ToUtf8(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (const char c : cp866) appendUtf8(out, cp866ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

}  // namespace korv
