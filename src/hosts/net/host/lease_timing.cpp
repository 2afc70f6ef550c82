#include "hosts/net/host/lease_timing.h"

#include <algorithm>

namespace korv {

std::optional<std::chrono::seconds> renewalDelay(std::chrono::seconds lifetime) {
    if (lifetime <= std::chrono::seconds{0}) return std::nullopt;
    return std::max(lifetime / 2, kShortestRenewal);
}

}  // namespace korv
