#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// Text that came from outside (a WebSocket path or header, a peer's version string, a host's
// reason) as a line of the host's log may show it: control bytes (below 0x20, and 0x7f), the
// C1 controls (U+0080 to U+009F, which some terminals obey) and bytes that are no valid UTF-8
// as \xNN, so that nothing a stranger sends moves the terminal's
// cursor or colours its text; valid UTF-8 beyond ASCII as it is. Cut with "…" once the shown
// text would pass `maxBytes` bytes: a line stays a line, whatever length was sent.
std::string shownOutsideText(std::string_view bytes, std::size_t maxBytes = 80);

// The length of the valid UTF-8 sequence that starts `bytes` (1 to 4), or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace korv
