#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// Text a peer or a host sent (a version string, a refusal's reason), as this program may show
// it on stderr, in a title or on a page: control bytes and bytes that form no UTF-8 escaped
// as \xNN, cut to `maxBytes` with "…" (see shownText in platform/shown_text.h, the one
// escaping the journal's messages use too).
std::string shownOutsideText(std::string_view bytes, std::size_t maxBytes = 80);

}  // namespace korv
