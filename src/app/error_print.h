// How the program says what went wrong: one line on stderr, in UTF-8.

#pragma once

#include <string>
#include <string_view>

namespace korv {

// Messages may carry a file name in the game's own code page; the terminal (and the page)
// want UTF-8. Text that is UTF-8 already stays as it is.
std::string utf8Message(std::string_view message);

// "korvalidy: MESSAGE" on stderr.
void printError(std::string_view message);

}  // namespace korv
