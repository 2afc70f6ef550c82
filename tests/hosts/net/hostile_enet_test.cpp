// What a stranger can send a host's ENet port without being a peer of this program: CONNECTs
// that never finish their handshake, messages started and never finished, a message beyond
// any a peer sends. None of it keeps a real peer out, grows the host's memory or goes unsaid.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/net/raw_enet.h"
#include "hosts/net/raw_peer.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

// A headless host that plays host.txt of its directory.
std::vector<std::string> hostArguments() {
    return {"--headless",  "--script",    "host.txt", "--host",
            "127.0.0.1:0", "--last-text", "last.txt"};
}

TEST(HostileEnet, HandshakesNeverFinishedKeepNoRealPeerOut) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 14\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);

    // Far more than the host has slots, from several ports of this address, each never
    // answered; a real peer joins after them, and again after more.
    std::vector<std::unique_ptr<RawEnetSocket>> attackers;
    for (int i = 0; i < 8; ++i) attackers.push_back(std::make_unique<RawEnetSocket>(port));
    std::uint32_t id = 1;
    const auto knock = [&] {
        for (auto& a : attackers)
            for (int n = 0; n < 25; ++n) a->send(connectDatagram(id++));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        knock();
        RawPeer peer(port);
        peer.send(ownHello(NetRole::Watcher));
        EXPECT_TRUE(peer.welcomed());
    }

    // One handshake alone, never finished: the host answers it again for a few seconds only
    // (ENet's own would go on for half a minute).
    RawEnetSocket lone(port);
    lone.send(connectDatagram(0xC0FFEE));
    const auto sent = std::chrono::steady_clock::now();
    auto lastAnswer = sent;
    while (std::chrono::steady_clock::now() - sent < 9s)
        if (const auto d = lone.receive(100ms); d && answersConnect(*d))
            lastAnswer = std::chrono::steady_clock::now();
    EXPECT_LT(lastAnswer - sent, 5s);

    EXPECT_EQ(host.finish(20s), 0) << host.err();
    EXPECT_NE(host.err().find("a watcher joined from 127.0.0.1:"), std::string::npos);
}

TEST(HostileEnet, MessagesNeverFinishedOrNeverInOrderTakeNoMemory) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 12\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    std::this_thread::sleep_for(2s);  // the menu's content loaded
    const long before = host.residentKiB();
    ASSERT_GT(before, 0);

    // 17 connections that say a good hello, then each start as many messages of 64 KiB as
    // ENet's window takes, sending only their first fragment.
    std::vector<std::unique_ptr<RawEnetConnection>> attackers;
    for (std::uint32_t i = 0; i < 17; ++i) {
        attackers.push_back(std::make_unique<RawEnetConnection>(port, 0xF00 + i));
        ASSERT_TRUE(attackers.back()->connected()) << i;
        attackers.back()->sendMessage(encodeMessage(ownHello(NetRole::Watcher)));
    }
    for (int round = 0; round < 500; ++round) {
        for (auto& a : attackers) a->startMessage(64 * 1024, 1200);
        if (round % 8 == 7) std::this_thread::sleep_for(5ms);  // within the host's buffer
    }
    // 4 more that say hello, then send messages of a peer's longest that can never be taken in
    // order, as many as ENet's window holds.
    for (std::uint32_t i = 0; i < 4; ++i) {
        RawEnetConnection gap(port, 0xA00 + i);
        ASSERT_TRUE(gap.connected()) << i;
        gap.sendMessage(encodeMessage(ownHello(NetRole::Watcher)));
        for (int burst = 0; burst < 28; ++burst) {
            gap.sendAfterAGap(std::string(kLongestPeerMessage, 'G'), 1000);
            std::this_thread::sleep_for(10ms);  // within the host's buffer
        }
    }
    std::this_thread::sleep_for(1s);
    const long after = host.residentKiB();
    EXPECT_LT(after - before, 8 * 1024) << "KiB before " << before << ", after " << after;

    // The door still opens.
    {
        RawPeer peer(port);
        peer.send(ownHello(NetRole::Watcher));
        EXPECT_TRUE(peer.welcomed());
    }
    EXPECT_EQ(host.finish(20s), 0) << host.err();
    EXPECT_NE(host.err().find("a message of 65536 bytes (at most 64)"), std::string::npos)
        << host.err();
}

TEST(HostileEnet, AMessageBeyondAnyAPeerSendsIsRefusedAsTooLong) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 8\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);

    struct Case {
        const char* what;
        bool hello;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"beyond ENet's own bound, before a hello", false, 70 * 1024},
        {"beyond ENet's own bound, after a hello", true, 1024 * 1024},
        {"in fragments ENet would join", true, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer(port);
        if (c.hello) {
            peer.send(ownHello(NetRole::Watcher));
            ASSERT_TRUE(peer.welcomed());
        }
        peer.send(std::string(c.bytes, 'L'));
        EXPECT_EQ(peer.refusal(),
                  "a message of " + std::to_string(c.bytes) + " bytes (at most 64)");
    }
    EXPECT_EQ(host.finish(20s), 0) << host.err();
}

}  // namespace
}  // namespace korv::test
