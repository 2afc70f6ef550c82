#include "platform/random_source.h"

#include <cstring>

namespace korv {
namespace {

// A full-period 32-bit linear congruential step; the top 24 bits make the value, since the
// low bits of such a generator repeat quickly.
constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;

std::uint32_t step(std::uint32_t s) {
    return s * kMultiplier + kIncrement;
}

}  // namespace

void RandomSource::seed(float timerValue) {
    // Every bit of the seed counts, so two timer readings a tick apart start far apart.
    static_assert(sizeof(float) == sizeof(std::uint32_t));
    std::uint32_t s = 0;
    std::memcpy(&s, &timerValue, sizeof s);
    s ^= s >> 16;
    s *= 0x45D9F3Bu;
    s ^= s >> 16;
    state_ = step(s);
}

float RandomSource::next() {
    state_ = step(state_);
    // 24 bits fit a single exactly, so the value is k / 2^24 and never reaches 1.
    return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
}

}  // namespace korv
