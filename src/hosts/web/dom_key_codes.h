#pragma once

#include <string_view>

namespace korv {

// The keyboard usage id of a KeyboardEvent.code name ("KeyA", "ArrowUp", "Numpad8"), the
// numbering the shared key map reads; 0 for a name it does not know. Plain C++, so that the
// native tests check the table too.
int usageOfDomCode(std::string_view code);

}  // namespace korv
