// When a peer gives its host up: only when the host has neither written nor answered for the
// peer's whole limit. A link that cannot tell of answers leaves the messages to decide.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "hosts/net/peer/session_peer.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;
using Clock = SessionPeer::Clock;

struct Silence {
    const char* what;
    Clock::duration sinceMessage;
    std::optional<Clock::duration> sinceAnswer;
    bool gone;
};

TEST(HostGone, OnlyAHostThatNeitherWritesNorAnswersIsGone) {
    const auto limit = Clock::duration(SessionPeer::kSilenceLimit);
    const Silence cases[] = {
        {"writing", 1s, 1s, false},
        {"its stream held up, its answers coming", limit + 4s, 200ms, false},
        {"neither writing nor answering", limit, limit, true},
        {"answering no longer, its last message older", limit + 4s, limit, true},
        {"a link without answers, messages recent", limit - 1s, std::nullopt, false},
        {"a link without answers, messages old", limit, std::nullopt, true},
    };
    const Clock::time_point now = Clock::now();
    for (const Silence& c : cases) {
        const auto answered =
            c.sinceAnswer ? std::optional<Clock::time_point>(now - *c.sinceAnswer) : std::nullopt;
        EXPECT_EQ(hostGone(now, now - c.sinceMessage, answered), c.gone) << c.what;
    }
}

}  // namespace
}  // namespace korv::test
