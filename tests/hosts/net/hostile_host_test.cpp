// The built program joined to a host of the test's own making, which sends what no host of
// this program does: a journal far faster than a game writes it, gaps between lines no
// recorder leaves, a backlog of hundreds of megabytes or one that stops coming, a refusal
// that would rewrite the terminal. The peer leaves with the reason, in bounded memory and
// time, or catches up as long as the backlog keeps coming.

#include <gtest/gtest.h>

#include <string>

#include "hosts/net/raw_host.h"
#include "hosts/net/session_fixture.h"
#include "support/heap_in_use.h"

namespace korv::test {
namespace {

using Clock = std::chrono::steady_clock;

// A peer fed the worst stream stays below this. Under AddressSanitizer the figure is the
// sanitizer's (its shadow and the freed memory it holds back), not the program's: not checked.
constexpr long kMostPeerKib = 64 * 1024;

void expectBoundedMemory([[maybe_unused]] const ProgramProcess& peer) {
#ifndef KORV_ASAN_HEAP
    EXPECT_LT(peer.peakKibibytes(), kMostPeerKib);
#endif
}

// The peer joined to `host`, welcomed with a backlog of `backlog` that the host sends then.
void welcome(RawHost& host, const std::string& backlog) {
    ASSERT_TRUE(host.hello(10s)) << "no hello";
    host.send(Welcome{NetRole::Watcher, backlog.size()});
    host.sendJournal(backlog);
}

TEST(HostileHost, AStreamFasterThanAGameWritesIsLeftWithItsReason) {
    GameDir dir;
    RawHost host;
    ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
    ASSERT_NO_FATAL_FAILURE(welcome(host, journalHead()));
    // 300 MB as fast as the link takes it, as long as the peer stays.
    const std::string lines = quietTurns(16 * 1024);
    const auto until = Clock::now() + 40s;
    for (std::size_t sent = 0; sent < (300u << 20) && Clock::now() < until; sent += lines.size())
        if (!host.sendJournal(lines)) break;
    EXPECT_EQ(peer.finish(10s), 1);
    EXPECT_NE(peer.err().find("korvalidy: the host sent more than 1.0 MB of journal in a second, "
                              "far more than a game writes; leaving\n"),
              std::string::npos)
        << peer.err();
    expectBoundedMemory(peer);
}

TEST(HostileHost, AGapNoRecorderLeavesEndsThePeerAtOnce) {
    GameDir dir;
    RawHost host;
    ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
    // 36 KB that once kept a peer at a full core for over a minute.
    std::string backlog = journalHead() + quietTurns(1);
    for (int i = 0; i < 3000; ++i) backlog += "1000000 p 0\n";
    ASSERT_NO_FATAL_FAILURE(welcome(host, backlog));
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until && host.service(10ms)) {
    }
    EXPECT_EQ(peer.finish(5s), 1);
    EXPECT_NE(peer.err().find(":5: 1000000 turns after the line before: a game never goes more "
                              "than 1000 without one"),
              std::string::npos)
        << peer.err();
}

// A backlog of days is played as it comes: the peer holds what it has not played yet, not the
// whole session.
TEST(HostileHost, AHugeBacklogIsCaughtUpInBoundedMemory) {
    GameDir dir;
    RawHost host;
    ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
    const std::string lines = quietTurns(16 * 1024);
    constexpr int kPieces = 512;  // 48 MB: some 8 million events
    const std::string head = journalHead();
    ASSERT_TRUE(host.hello(10s));
    host.send(Welcome{NetRole::Watcher, head.size() + kPieces * lines.size()});
    host.sendJournal(head);
    int sent = 0;
    const auto until = Clock::now() + 60s;
    while (sent < kPieces && Clock::now() < until && host.sendJournal(lines)) ++sent;
    EXPECT_EQ(sent, kPieces) << peer.err();
    host.send(SessionEnd{});
    while (host.service(10ms) && Clock::now() < until) {
    }
    EXPECT_EQ(peer.finish(30s), 0) << peer.err();
    EXPECT_NE(peer.err().find("korvalidy: the host ended the session"), std::string::npos)
        << peer.err();
    expectBoundedMemory(peer);
}

// Lines that cost the replay the most for their bytes, the longest gap a recorder leaves: the
// host sends them far faster than the peer plays them. What the peer has not played waits in
// the link, not in the peer's memory, and it says how far it has come.
TEST(HostileHost, AHostFasterThanThePeerPlaysFillsNoMemory) {
    GameDir dir;
    RawHost host;
    ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
    std::string lines;
    for (int i = 0; i < 4096; ++i) lines += "1000 p 0\n";
    constexpr int kPieces = 1400;  // 48 MB: a minute's play at least
    // The game reads the timer in its first turn.
    const std::string head = journalHead() + quietTurns(1);
    ASSERT_TRUE(host.hello(10s));
    host.send(Welcome{NetRole::Watcher, head.size() + kPieces * lines.size()});
    host.sendJournal(head);
    const auto until = Clock::now() + 8s;
    for (int sent = 0; sent < kPieces && Clock::now() < until; ++sent)
        if (!host.sendJournal(lines)) break;
    while (Clock::now() < until && host.service(10ms)) {
    }
    peer.kill();
    EXPECT_NE(peer.err().find("korvalidy: catching up with the session: "), std::string::npos)
        << peer.err();
    expectBoundedMemory(peer);
}

// A late joiner's backlog takes as long as its link needs, as long as it keeps coming: here
// longer than the fixed half minute a join once had, on a link that brings a piece every half
// second. A host that stops sending the backlog while its link lives is given up.
TEST(HostileHost, ABacklogIsWaitedForWhileItComes) {
    GameDir slowDir, stoppedDir;
    RawHost slow, stopped;
    ProgramProcess slowPeer(slowDir, peerArguments("--watch", slow.port()), "slow");
    ProgramProcess stoppedPeer(stoppedDir, peerArguments("--watch", stopped.port()), "stopped");
    constexpr int kPieces = 70;
    const std::string piece = quietTurns(1000);
    const std::string head = journalHead() + quietTurns(1);
    ASSERT_TRUE(slow.hello(10s));
    slow.send(Welcome{NetRole::Watcher, head.size() + kPieces * piece.size()});
    slow.sendJournal(head);
    ASSERT_TRUE(stopped.hello(10s));
    stopped.send(Welcome{NetRole::Watcher, head.size() + (1u << 20)});
    stopped.sendJournal(head);
    for (int i = 0; i < kPieces; ++i) {
        if (!slow.sendJournal(piece)) break;
        slow.service(250ms);
        stopped.service(250ms);
    }
    slow.send(SessionEnd{});
    EXPECT_EQ(slowPeer.finish(10s), 0) << slowPeer.err();
    EXPECT_NE(slowPeer.err().find("korvalidy: catching up with the session: "), std::string::npos)
        << slowPeer.err();
    EXPECT_EQ(stoppedPeer.finish(10s), 1) << stoppedPeer.err();
    EXPECT_NE(stoppedPeer.err().find(" stopped sending the session so far: nothing in 20 s, with "
                                     "0 % of 1.0 MB come"),
              std::string::npos)
        << stoppedPeer.err();
}

// A host that says its journal so far is larger than any session's is left at once; its
// refusal, however long and whatever it holds, is shown escaped and cut.
TEST(HostileHost, WhatNoHostSendsAtTheStartIsLeftWithItsReason) {
    struct Case {
        const char* what;
        NetMessage first;
        std::string message;
    };
    const Case cases[] = {
        {"a backlog of a terabyte", Welcome{NetRole::Watcher, std::uint64_t{1} << 40},
         "korvalidy: the host's journal so far is 1048576.0 MB, more than a session writes in "
         "days (at most 256.0 MB); leaving\n"},
        {"a refusal that would clear the terminal",
         Refusal{"\x1b[2J\x1b[H" + std::string(60'000, 'r')},
         "korvalidy: the host refused this peer: \\x1b[2J\\x1b[H" + std::string(187, 'r') + "…\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        RawHost host;
        ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
        ASSERT_TRUE(host.hello(10s));
        host.send(c.first);
        host.service(500ms);
        EXPECT_EQ(peer.finish(10s), 1);
        EXPECT_NE(peer.err().find(c.message), std::string::npos) << peer.err();
    }
}

}  // namespace
}  // namespace korv::test
