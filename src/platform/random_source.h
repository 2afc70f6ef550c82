#pragma once

#include <cstdint>

namespace korv {

// The game's seedable uniform random source. The same seed always gives the same sequence,
// which the headless runs rely on.
class RandomSource {
  public:
    void seed(float timerValue);
    // A uniform single in [0, 1).
    float next();
    // random(k): floor(next() * k), a whole number 0 ... k - 1.
    int below(int k) { return static_cast<int>(next() * static_cast<float>(k)); }

  private:
    std::uint32_t state_ = 0x50000;
};

}  // namespace korv
