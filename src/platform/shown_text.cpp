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
// as it is; 0 when the bytes there form none (stray, overlong, a surrogate, beyond U+10FFFF).
std::size_t validSequence(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = at(i);
    const std::size_t n = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                          : b0 >= 0xE0 && b0 <= 0xEF ? 3
                          : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                     : 0;
    if (n == 0 || i + n > s.size()) return 0;
    std::uint32_t cp = b0 & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    const std::uint32_t shortest = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp <= 0x9F) return 0;  // a C1 control
    return n;
}

}  // namespace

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
