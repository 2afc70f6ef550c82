#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// Bytes that came from outside (a network peer, a host, a journal file) as they may be shown
// on a terminal, in a window's title or on a page: a control byte there could move the
// cursor, recolour the terminal or rewrite what was printed before. Control bytes (below 0x20,
// 0x7f) and the C1 controls' UTF-8 forms (U+0080 to U+009F, which some terminals obey too)
// show as \xNN; bytes from 0x80 on stay where they form valid UTF-8 and show as \xNN where they
// do not. What would be longer than `maxBytes` is cut, whole characters and escapes only,
// and ends in "…".
std::string shownText(std::string_view bytes, std::size_t maxBytes);

// The length of the valid UTF-8 sequence that starts `bytes` (1 to 4), or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace korv
