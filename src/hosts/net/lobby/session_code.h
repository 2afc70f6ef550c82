#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace korv {

// A session's code, the six characters a host reads out to a friend: from an alphabet without
// the characters one takes for another in the game's font or in handwriting (0 and O, 1, I
// and L, 8 and B, 5 and S, 2 and Z: the digit stays, the letter goes), 28 in all, so some
// 480 million codes. Typed in lower case, a code is the same.
inline constexpr std::size_t kCodeLength = 6;
inline constexpr std::string_view kCodeAlphabet = "23456789ACDEFGHJKMNPQRTUVWXY";

// `text` in upper case when it is a code; nothing otherwise.
std::optional<std::string> sessionCode(std::string_view text);
bool isSessionCode(std::string_view text);

// Random bytes for codes: `fill(into, n)` writes n of them. The lobby's are the system's
// cryptographic source (transports/system_random.h): a code must not be guessed from the ones
// before it.
using RandomBytes = std::function<void(unsigned char* into, std::size_t n)>;

// A code from `random`, each character uniform over the alphabet.
std::string makeSessionCode(const RandomBytes& random);

// The codes of the sessions listed now and of those that left lately. A code is handed out
// only when no listed session has it, nor one that left within kRest: a peer told a code a
// minute ago must not find a stranger's session under it.
class CodeBook {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::minutes kRest{10};
    // Codes kept resting at most: beyond, the oldest go first (at 1 in 480 million a clash,
    // an old code's reuse is a peer's lookup of a code long given up).
    static constexpr std::size_t kMostResting = 4096;

    explicit CodeBook(RandomBytes random) : random_(std::move(random)) {}
    // A new code, now in use.
    std::string issue(Clock::time_point now = Clock::now());
    // The session of `code` left: the code rests before it may be handed out again.
    void release(const std::string& code, Clock::time_point now = Clock::now());
    bool inUse(const std::string& code) const { return inUse_.count(code) != 0; }
    bool resting(const std::string& code, Clock::time_point now = Clock::now());

  private:
    void wake(Clock::time_point now);

    RandomBytes random_;
    std::set<std::string> inUse_;
    std::deque<std::pair<Clock::time_point, std::string>> resting_;  // oldest first
    std::set<std::string> restingCodes_;
};

}  // namespace korv
