// A host that vanishes without a word (killed, its machine gone): its peers wait out the
// link's time-out, say once that the connection was lost and end with status 1.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

    // ENet gives a silent host up after at most half a minute.
    EXPECT_EQ(watcher.finish(45s), 1);
    const std::string err = watcher.err();
    EXPECT_EQ(countOf(err, "was lost"), 1) << err;
    EXPECT_EQ(countOf(err, "out of step"), 0) << err;
    EXPECT_EQ(watcherDir.read("last.txt").empty(), false) << "no last screen";
}

}  // namespace
}  // namespace korv::test
