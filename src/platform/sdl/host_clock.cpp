/*
 * Reads the wall clock once, in the constructor, and answers each later call by adding the steady
 * clock's elapsed time.
 */
#include "platform/sdl/host_clock.h"

#include <cmath>
#include <ctime>

namespace korv {

namespace {
constexpr double kSecondsPerDay = 24 * 3600.0;
}

HostClock::HostClock() : start_(std::chrono::steady_clock::now()) {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    const auto whole = std::chrono::system_clock::from_time_t(t);
    // The calendar fields stop at whole seconds, so the rest is added separately.
    const double fraction = std::chrono::duration<double>(wall - whole).count();
    startOfDay_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

double HostClock::secondsSinceMidnight() const {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Wraps at midnight: 86390 s plus 20 s elapsed gives 10.
    return std::fmod(startOfDay_ + elapsed, kSecondsPerDay);
}

}  // namespace korv
