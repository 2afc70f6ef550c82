#pragma once

// Forced into every source of the browser build (web_link.cmake): the standard library that
// Debian's Emscripten brings predates a few C++20 pieces the game uses. Each fills in only
// where the library lacks it.

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
