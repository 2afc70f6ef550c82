#pragma once

// The bytes the program holds on its heap right now, from whichever allocator serves it:
// AddressSanitizer's own under the sanitizers (where the C library's figures stay at 0),
// the C library's otherwise.

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KORV_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_ASAN_HEAP 1
#endif
#endif
#ifdef KORV_ASAN_HEAP
// From the sanitizer runtime (not every compiler ships its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace korv::test {

inline std::size_t heapInUse() {
#ifdef KORV_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace korv::test
