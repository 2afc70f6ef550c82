#include "app/error_print.h"

#include <cstdio>

#include "platform/cp866.h"

namespace korv {
namespace {

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (decodeUtf8(s, i) == 0xFFFD) return false;
    return true;
}

}  // namespace

std::string utf8Message(std::string_view message) {
    return isUtf8(message) ? std::string(message) : cp866ToUtf8(message);
}

void printError(std::string_view message) {
    std::fprintf(stderr, "korvalidy: %s\n", utf8Message(message).c_str());
}

}  // namespace korv
