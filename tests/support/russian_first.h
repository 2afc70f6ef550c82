#pragma once

// The language rule of the window's title and the page's lines (docs/ARCHITECTURE.md): Russian
// first, English only after it. A text keeps it when what stands before its first '(' or ':'
// (where a gloss or a message in stderr's English may start) has a Cyrillic letter and no
// Latin one.

#include <string_view>

namespace korv::test {

inline bool russianFirst(std::string_view utf8) {
    const std::string_view lead = utf8.substr(0, utf8.find_first_of("(:"));
    bool cyrillic = false;
    for (std::size_t i = 0; i < lead.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lead[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
        // U+0400-U+04FF: a lead byte D0-D3.
        cyrillic |= c >= 0xD0 && c <= 0xD3;
    }
    return cyrillic;
}

}  // namespace korv::test
