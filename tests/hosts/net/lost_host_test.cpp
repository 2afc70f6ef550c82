// A host that falls silent: a peer says once that it waits for the host, and once that it is
// heard again when it comes back; a host silent past the peer's limit (killed, its machine
// gone) is given up, said once, and the peer ends with status 1.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "hosts/net/peer/session_peer.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

TEST(LostHost, APeerSaysOnceThatTheConnectionWasLost) {
    GameDir hostDir, watcherDir;
    hostDir.write("host.txt", kToTheMenu + "wait 120\n");
    ProgramProcess host(hostDir, {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0"},
                        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ASSERT_TRUE(host.waitForErr("a watcher joined from", 10s));
    host.kill();

    // By the peer's own limit at the latest (its link may say it first), well before ENet's
    // link would give a silent host up on its own (half a minute).
    EXPECT_EQ(watcher.finish(std::chrono::seconds(SessionPeer::kSilenceLimit) + 12s), 1);
    const std::string err = watcher.err();
    EXPECT_EQ(countOf(err, "waiting for the host at 127.0.0.1:"), 1) << err;
    EXPECT_EQ(countOf(err, "was lost"), 1) << err;
    EXPECT_EQ(countOf(err, "out of step"), 0) << err;
    EXPECT_EQ(watcherDir.read("last.txt").empty(), false) << "no last screen";
}

// A host stalled for a few seconds, as a link gone dead and back looks from the peer.
TEST(LostHost, APeerWaitsOutAStalledHostAndFollowsItToTheEnd) {
    GameDir hostDir, watcherDir;
    hostDir.write("host.txt", kToTheMenu + "wait 6\nkey Down\nwait 2\nquit\n");
    ProgramProcess host(
        hostDir,
        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--last-text", "last.txt"},
        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ASSERT_TRUE(host.waitForErr("a watcher joined from", 10s));
    host.signal(SIGSTOP);
    std::this_thread::sleep_for(3s);
    host.signal(SIGCONT);

    ASSERT_EQ(host.finish(30s), 0) << host.err();
    EXPECT_EQ(watcher.finish(15s), 0) << watcher.err();
    const std::string err = watcher.err();
    EXPECT_EQ(countOf(err, "waiting for the host at 127.0.0.1:"), 1) << err;
    EXPECT_EQ(countOf(err, "is heard again after"), 1) << err;
    EXPECT_EQ(countOf(err, "was lost"), 0) << err;
    EXPECT_EQ(watcherDir.read("last.txt"), hostDir.read("last.txt"));
}

}  // namespace
}  // namespace korv::test
