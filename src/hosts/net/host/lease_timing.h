// How long a port mapping is asked for and when it is renewed. A lease short enough that a
// host that dies without a word (a crash, a pulled cable) leaves no open port for long, and
// renewed at half its length, so that one lost renewal still leaves time for the next.

#pragma once

#include <chrono>
#include <optional>

namespace korv {

// An hour: what routers usually grant without haggling, and a crash's hole closes within it.
inline constexpr std::chrono::seconds kLeaseAsked{3600};
// A router that grants very short leases is not asked more often than this.
inline constexpr std::chrono::seconds kShortestRenewal{10};
// After a renewal the router refused, it is asked again this much later.
inline constexpr std::chrono::seconds kRetryAfterRefusal{60};

// How long after a grant of `lifetime` it is renewed; none for a grant for good (zero).
std::optional<std::chrono::seconds> renewalDelay(std::chrono::seconds lifetime);

}  // namespace korv
