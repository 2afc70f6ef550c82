// The host's refusal lines stay few under a flood: each kind at most once a second for each
// address, what was held back said with its count once the second is over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/protocol/refusal_log.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

class Log {
  public:
    RefusalLog log{[this](const std::string& line) { lines.push_back(line); }};
    std::vector<std::string> lines;
    RefusalLog::Clock::time_point t0 = RefusalLog::Clock::now();
};

TEST(RefusalLog, AFloodFromOneAddressIsSaidOnceASecondWithItsCount) {
    Log l;
    for (int i = 0; i < 150; ++i)
        l.log.refuse("10.0.0.1", "path", "refused 10.0.0.1:" + std::to_string(1000 + i),
                     l.t0 + i * 10ms);
    // 1 said at once, 99 held in its first second, 50 in the next: each line counts its own.
    l.log.flush(l.t0 + 1500ms);
    l.log.flush(l.t0 + 2500ms);
    l.log.flush(l.t0 + 3500ms);  // nothing more held: nothing more said
    EXPECT_EQ(l.lines, (std::vector<std::string>{
                           "refused 10.0.0.1:1000",
                           "refused 10.0.0.1:1099 (and 98 more from 10.0.0.1)",
                           "refused 10.0.0.1:1149 (and 49 more from 10.0.0.1)",
                       }));
}

TEST(RefusalLog, KindsAndAddressesAreCountedApart) {
    Log l;
    l.log.refuse("10.0.0.1", "path", "a", l.t0);
    l.log.refuse("10.0.0.1", "origin", "b", l.t0 + 1ms);
    l.log.refuse("10.0.0.2", "path", "c", l.t0 + 2ms);
    l.log.refuse("10.0.0.2", "path", "d", l.t0 + 3ms);  // held back: one of its kind, said later
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "b", "c"}));
    l.log.refuse("10.0.0.1", "path", "e", l.t0 + 1200ms);  // a second later: said at once
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(RefusalLog, WhatIsHeldIsSaidWhenTheSessionEnds) {
    Log l;
    l.log.refuse("10.0.0.1", "path", "a", l.t0);
    l.log.refuse("10.0.0.1", "path", "b", l.t0 + 1ms);
    l.log.refuse("10.0.0.1", "path", "c", l.t0 + 2ms);
    l.log.flushAll();
    EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "c (and 1 more from 10.0.0.1)"}));
}

TEST(RefusalLog, AReasonsKindLeavesOutWhatAPeerChooses) {
    EXPECT_EQ(refusalKind("a message of 70000 bytes (at most 64)"), "a message of ");
    EXPECT_EQ(refusalKind("another version of the game (the host runs 1.0, the peer 0.9)"),
              "another version of the game ");
    EXPECT_EQ(refusalKind("a WebSocket for the path '/x' (the game's is /)"),
              "a WebSocket for the path ");
    EXPECT_EQ(refusalKind("no hello first"), "no hello first");
    EXPECT_EQ(addressOfName("127.0.0.1:5000"), "127.0.0.1");
}

}  // namespace
}  // namespace korv
