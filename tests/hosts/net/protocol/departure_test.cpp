// Why a peer left, as ENet's disconnect number and a WebSocket's close carry it: every kind
// and turn reads back as it was said, and what a peer of another make closes with reads as a
// plain goodbye or as none.

#include <gtest/gtest.h>

#include "hosts/net/protocol/departure.h"

namespace korv {
namespace {

using Kind = Departure::Kind;

TEST(Departures, ReadBackAsTheyWereSaid) {
    struct Case {
        Departure said;
        std::string note;  // what the host adds to its line
    };
    const Case cases[] = {
        {{Kind::Left}, ""},
        {{Kind::Failed}, ": it stopped on an error of its own"},
        {{Kind::OutOfStep, 0}, ": out of step with the host at turn 0"},
        {{Kind::OutOfStep, 123456}, ": out of step with the host at turn 123456"},
        {{Kind::OutOfStep, kLongestDepartureTurn - 1},
         ": out of step with the host at turn 536870910"},
    };
    for (const Case& c : cases) {
        const Departure word = departureOfWord(departureWord(c.said));
        EXPECT_EQ(word.kind, c.said.kind);
        EXPECT_EQ(departureNote(word), c.note);
        const Departure close =
            departureOfClose(departureCloseCode(c.said), departureCloseReason(c.said));
        EXPECT_EQ(close.kind, c.said.kind);
        EXPECT_EQ(departureNote(close), c.note);
    }
    // A turn beyond the disconnect's number: the last it holds, said as such; a close says it
    // whole.
    const Departure late{Kind::OutOfStep, std::int64_t{1} << 40};
    EXPECT_EQ(departureNote(departureOfWord(departureWord(late))),
              ": out of step with the host at turn 536870911 or later");
    EXPECT_EQ(departureNote(departureOfClose(departureCloseCode(late), departureCloseReason(late))),
              ": out of step with the host at turn 1099511627776");
}

TEST(Departures, WhatOthersCloseWithIsAGoodbyeOrNone) {
    struct Case {
        std::uint16_t code;
        const char* reason;
        Kind kind;
    };
    const Case cases[] = {
        {1000, "", Kind::Left},          // a page's close()
        {1001, "", Kind::Left},          // a tab closed
        {1002, "", Kind::Unsaid},        // a protocol error
        {4002, "12x", Kind::OutOfStep},  // a turn that is no number: turn 0
        {4009, "", Kind::Unsaid},        // a kind to come
    };
    for (const Case& c : cases)
        EXPECT_EQ(departureOfClose(c.code, c.reason).kind, c.kind) << c.code;
    EXPECT_EQ(departureOfWord(0).kind, Kind::Unsaid);  // ENet's time-out, or an older peer
    EXPECT_EQ(departureOfWord(7u << 29).kind, Kind::Unsaid);
}

}  // namespace
}  // namespace korv
