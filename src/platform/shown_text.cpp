#include "platform/shown_text.h"

#include <cstdint>

namespace korv {
namespace {

constexpr std::string_view kCut = "…";

std::string escaped(unsigned char b) {
    constexpr std::string_view digits = "0123456789abcdef";
    return {'\\', 'x', digits[b >> 4], digits[b & 15]};
}

// The length of the valid UTF-8 sequence at s[i] that stands for a character worth showing
// as it is; 0 when the bytes there form none, or a C1 control (U+0080 to U+009F: C2 80-9F).
std::size_t validSequence(std::string_view s, std::size_t i) {
    const std::size_t n = utf8SequenceLength(s.substr(i));
    if (n < 2) return 0;
    if (static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F)
        return 0;
    return n;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return length;
}

std::string shownText(std::string_view bytes, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::string piece;
        if (b >= 0x20 && b < 0x7F) {
            piece = std::string(1, static_cast<char>(b));
            ++i;
        } else if (const std::size_t n = b >= 0x80 ? validSequence(bytes, i) : 0; n > 0) {
            piece = std::string(bytes.substr(i, n));
            i += n;
        } else if (b == 0xC2 && i + 1 < bytes.size() &&
                   (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0x80) {
            // A C1 control (U+0080 to U+009F), both of its bytes.
            piece = escaped(b) + escaped(static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
        } else {
            piece = escaped(b);
            ++i;
        }
        if (out.size() + piece.size() > maxBytes) return out + std::string(kCut);
        out += piece;
    }
    return out;
}

}  // namespace korv
