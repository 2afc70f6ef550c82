#include "hosts/net/protocol/outside_text.h"

namespace korv {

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

std::string shownOutsideText(std::string_view bytes, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kCut = "…";
    std::string shown;
    std::size_t cutAt = 0;  // the longest prefix of whole pieces that leaves room for the mark
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes.substr(at));
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // U+0080 to U+009F are controls too, which some terminals obey as ESC sequences.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA0;
        if (length == 0 || byte < 0x20 || byte == 0x7F || c1) {
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
            ++at;
        } else {
            shown += bytes.substr(at, length);
            at += length;
        }
        if (shown.size() > maxBytes) return shown.substr(0, cutAt) + std::string(kCut);
        if (shown.size() + kCut.size() <= maxBytes) cutAt = shown.size();
    }
    return shown;
}

}  // namespace korv
