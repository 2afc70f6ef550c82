#include "hosts/net/protocol/outside_text.h"

#include "platform/shown_text.h"

namespace korv {

std::string shownOutsideText(std::string_view bytes, std::size_t maxBytes) {
    return shownText(bytes, maxBytes);
}

}  // namespace korv
