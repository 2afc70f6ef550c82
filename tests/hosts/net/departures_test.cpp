// Why each peer left, as its host says it in one line: a goodbye, out of step at a turn, an
// error of the peer's own, or a link gone silent; native peers tell it in ENet's disconnect,
// page peers in their WebSocket's close. The built program as a peer tells it whatever ended
// its run, a window that would not open too.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "hosts/net/protocol/departure.h"
#include "hosts/net/raw_host.h"
#include "hosts/net/raw_peer.h"
#include "hosts/net/raw_websocket.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = Departure::Kind;

std::uint16_t webPortOf(ProgramProcess& host) {
    const std::string mark = "page peers join over WebSocket at 127.0.0.1:";
    if (!host.waitForErr(mark, 10s)) return 0;
    const std::string err = host.err();
    return static_cast<std::uint16_t>(std::stoi(err.substr(err.find(mark) + mark.size())));
}

TEST(PeerDepartures, TheHostSaysWhyEachPeerLeft) {
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 60\n");
    ProgramProcess host(
        hostDir, {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--web-port", "0"},
        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    const std::uint16_t webPort = webPortOf(host);
    ASSERT_NE(webPort, 0);

    struct Case {
        const char* what;
        Departure said;
        std::string note;
    };
    const Case cases[] = {
        {"a goodbye", {Kind::Left}, ""},
        {"out of step", {Kind::OutOfStep, 1234}, ": out of step with the host at turn 1234"},
        {"out of step after days",
         {Kind::OutOfStep, std::int64_t{1} << 40},
         ": out of step with the host at turn 536870911 or later"},
        {"an error of the peer's", {Kind::Failed}, ": it stopped on an error of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer(port);
        peer.send(ownHello(NetRole::Watcher));
        ASSERT_TRUE(peer.welcomed());
        peer.leave(departureWord(c.said));
        EXPECT_TRUE(
            host.waitForErr("korvalidy: a watcher left (" + peer.name() + ")" + c.note + "\n", 5s));
    }

    // A page peer closes its WebSocket with the same.
    RawWebSocket page(webPort);
    ASSERT_NE(page.handshake("/", "").find(" 101 "), std::string::npos);
    page.sendFrame(encodeMessage(ownHello(NetRole::Watcher)));
    ASSERT_TRUE(page.readFrame()) << "no welcome";
    const Departure outOfStep{Kind::OutOfStep, 98765};
    page.sendClose(departureCloseCode(outOfStep), departureCloseReason(outOfStep));
    EXPECT_TRUE(host.waitForErr("korvalidy: a watcher left (" + page.name() +
                                    "): out of step with the host at turn 98765\n",
                                5s));

    // One that vanishes says nothing: ENet's time-out tells the host.
    std::string vanished;
    {
        RawPeer peer(port);
        peer.send(ownHello(NetRole::Watcher));
        ASSERT_TRUE(peer.welcomed());
        vanished = peer.name();
    }
    EXPECT_TRUE(host.waitForErr(
        "korvalidy: a watcher was lost (" + vanished + "): its link went silent\n", 40s));
    host.kill();
}

// The built program tells the host why it leaves: out of step where its replay left the
// host's journal, an error of its own (one found before the game ran too), a goodbye at the
// session's end.
TEST(PeerDepartures, APeerTellsTheHostWhyItLeaves) {
    struct Case {
        const char* what;
        std::string journal;  // after the head
        bool ended;           // the host ends the session after it
        int status;
        Departure said;
    };
    const Case cases[] = {
        {"a check the peer's screen does not match",
         "1 p 0\n1000 p 0\n234 p 0\n0 c 0123456789abcdef\n1 p 0\n",
         false,
         1,
         {Kind::OutOfStep, 1235}},
        {"a journal it cannot follow", "1 p 0\n1001 p 0\n", false, 1, {Kind::Failed}},
        {"the session's end", "1 p 0\n", true, 0, {Kind::Left}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        RawHost host;
        ProgramProcess peer(dir, peerArguments("--watch", host.port()), "peer");
        ASSERT_TRUE(host.hello(10s));
        const std::string backlog = journalHead() + c.journal;
        host.send(Welcome{NetRole::Watcher, backlog.size()});
        host.sendJournal(backlog);
        if (c.ended) host.send(SessionEnd{});
        const auto until = Clock::now() + 10s;
        while (host.service(10ms) && Clock::now() < until) {
        }
        EXPECT_EQ(peer.finish(5s), c.status) << peer.err();
        EXPECT_EQ(host.departure(), departureWord(c.said)) << peer.err();
    }
}

// A window peer where there is no display ends before it joins: its window comes first, to
// show the join as it goes, so the host never counts a peer that could not show the session.
TEST(PeerDepartures, AWatcherWithoutADisplayNeverJoins) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
    GameDir hostDir, watcherDir;
    hostDir.write("host.txt", kToTheMenu + "wait 30\n");
    ProgramProcess host(hostDir, {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0"},
                        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, {"--watch", "127.0.0.1:" + std::to_string(port)}, "watcher");
    EXPECT_EQ(watcher.finish(15s), 1);
    EXPECT_NE(watcher.err().find("no display found"), std::string::npos) << watcher.err();
    EXPECT_EQ(countOf(host.err(), "a watcher joined"), 0) << host.err();
    EXPECT_EQ(countOf(host.err(), "was lost"), 0) << host.err();
    host.kill();
}

}  // namespace
}  // namespace korv::test
