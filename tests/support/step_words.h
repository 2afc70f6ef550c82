#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korv::test {

// A table case's steps, written as one line ("+29 f*3 -29"), split at its blanks.
inline std::vector<std::string> stepWords(std::string_view steps) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < steps.size()) {
        std::size_t end = steps.find(' ', at);
        if (end == std::string_view::npos) end = steps.size();
        if (end > at) words.emplace_back(steps.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

}  // namespace korv::test
