// A player who never opens a terminal, under a real X server: the window's online panel hosts
// a session on 127.0.0.1, another program joins it by the address the panel was given, the
// host plays on and closes its window, and both end on the same last screen.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/run_game.h"
#include "hosts/net/program_process.h"
#include "x_display.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PanelUnderX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::findProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the panel under a real "
                            "X server is not tried";
        if (!test::findProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed: nothing types into the panel";
        display_ = std::make_unique<test::XDisplay>();
        ASSERT_TRUE(display_->ready()) << display_->failure();
    }
    void TearDown() override {
        if (host_ > 0) test::waitForExit(host_, 10s);
        display_.reset();
    }

    // The window of `pid` once it has stood for a moment (SDL may make it anew while it sets up
    // its renderer); 0 when none came within the bound, which only stops a hung run.
    unsigned long settledWindow(pid_t pid) {
        unsigned long seen = 0;
        auto since = std::chrono::steady_clock::now();
        for (const auto end = since + 60s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(10ms)) {
            const unsigned long w = display_->windowOf(pid);
            const auto now = std::chrono::steady_clock::now();
            if (w != seen) {
                seen = w;
                since = now;
            } else if (w && now - since >= 300ms) {
                return w;
            }
        }
        return 0;
    }
    void key(const std::vector<std::string>& keys) { run({"key", "--delay", "60"}, keys); }
    void type(const std::string& text) { run({"type", "--delay", "60"}, {text}); }
    void run(std::vector<std::string> command, const std::vector<std::string>& rest) {
        command.insert(command.begin(), *test::findProgram("xdotool"));
        command.insert(command.end(), rest.begin(), rest.end());
        const pid_t pid = test::startProgram(display_->name(), command, "/dev/null");
        test::waitForExit(pid, 10s);
    }
    // Waits for `text` in the file `errors`; the bound only stops a run that never says it.
    static bool says(const fs::path& errors, const std::string& text) {
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
            if (test::readFile(errors).find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<test::XDisplay> display_;
    pid_t host_ = -1;
};

TEST_F(PanelUnderX, APlayerHostsFromThePanelAndAnotherJoinsByAddress) {
    test::GameDir hostDir, peerDir;
    const fs::path errors = hostDir.path() / "host.err";
    host_ = test::startProgram(display_->name(),
                               {KORVALIDY_BINARY, "--dir", hostDir.path().string(), "--scale", "1",
                                "--online", "--last-text", (hostDir.path() / "last.txt").string()},
                               errors.string());
    const unsigned long first = settledWindow(host_);
    ASSERT_NE(first, 0u) << test::readFile(errors);
    // The panel is open, its first row chosen: the host's port, typed anew as an address.
    key({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    type("127.0.0.1:0");
    key({"Return"});
    const std::string hosting = "hosting a session on 127.0.0.1:";
    ASSERT_TRUE(says(errors, hosting)) << test::readFile(errors);
    const std::string said = test::readFile(errors);
    const int port = std::stoi(said.substr(said.find(hosting) + hosting.size()));

    test::ProgramProcess peer(
        peerDir,
        {"--headless", "--join", "127.0.0.1:" + std::to_string(port), "--last-text", "last.txt"},
        "peer");
    ASSERT_TRUE(says(errors, "the player joined from 127.0.0.1:")) << test::readFile(errors);
    // The session's window (the first one went before the program started anew), with the
    // panel open again: closed, and the game goes on to its title menu, where the host moves
    // down a row.
    const unsigned long second = settledWindow(host_);
    ASSERT_NE(second, 0u);
    key({"Escape", "space"});
    std::this_thread::sleep_for(3s);
    key({"Down"});
    std::this_thread::sleep_for(1s);
    display_->close(second);

    const auto status = test::waitForExit(host_, 30s);
    host_ = -1;
    ASSERT_TRUE(status && WIFEXITED(*status)) << test::readFile(errors);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << test::readFile(errors);
    EXPECT_EQ(peer.finish(30s), 0) << peer.err();
    EXPECT_NE(peer.err().find("the host ended the session"), std::string::npos) << peer.err();
    const std::string last = hostDir.read("last.txt");
    EXPECT_NE(last.find("Р е к о р д ы"), std::string::npos) << last;  // the title menu
    EXPECT_EQ(peerDir.read("last.txt"), last);
}

// A join that found no host ends on its message; F9 there opens the panel with the address
// as it was typed, to be mended and tried again.
TEST_F(PanelUnderX, AJoinThatFailedIsTriedAgainFromItsLastScreen) {
    test::GameDir hostDir, peerDir;
    hostDir.write("host.txt", "wait 60\n");
    test::ProgramProcess host(
        hostDir, {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0"}, "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    // Started where the game's files are, as an installed game finds its content.
    const fs::path errors = peerDir.path() / "peer.err";
    host_ = test::startProgram(display_->name(),
                               {"/usr/bin/env", "-C", peerDir.path().string(), KORVALIDY_BINARY,
                                "--scale", "1", "--online"},
                               errors.string());
    ASSERT_NE(settledWindow(host_), 0u) << test::readFile(errors);
    // No session listens at port 9 of the loopback (discard, and UDP besides).
    key({"Down"});
    type("127.0.0.1:9");
    key({"Down", "Down", "Return"});
    ASSERT_TRUE(says(errors, "no session answers at 127.0.0.1:9")) << test::readFile(errors);
    // The address typed is in the panel again: its port is mended.
    key({"F9", "Down", "BackSpace"});
    type(std::to_string(port));
    key({"Down", "Down", "Return"});
    ASSERT_TRUE(says(errors, "watching the session at 127.0.0.1:" + std::to_string(port)))
        << test::readFile(errors);
    EXPECT_TRUE(host.waitForErr("a watcher joined from 127.0.0.1:", 60s));
    const unsigned long window = settledWindow(host_);
    ASSERT_NE(window, 0u);
    display_->close(window);
    const auto status = test::waitForExit(host_, 30s);
    host_ = -1;
    ASSERT_TRUE(status && WIFEXITED(*status)) << test::readFile(errors);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << test::readFile(errors);
}

// Through a lobby: the host's player types the lobby into the panel and hosts, and is listed
// under a code; a headless player joins by that code, and a second window, whose panel has the
// lobby from its setting, picks the session from the lobby's list and watches it. Every
// machine ends on the host's last screen.
TEST_F(PanelUnderX, AHostListedByCodeIsJoinedByCodeAndWatchedFromTheList) {
    test::GameDir lobbyDir, hostDir, playerDir, watcherDir;
    test::ProgramProcess lobby(lobbyDir, {"--port", "127.0.0.1:0"}, "lobby", 0,
                               KORVALIDY_LOBBY_BINARY);
    const std::string at = "127.0.0.1:" + std::to_string(lobby.lobbyPort());
    ASSERT_NE(at, "127.0.0.1:0") << lobby.err();
    const fs::path errors = hostDir.path() / "host.err";
    host_ = test::startProgram(display_->name(),
                               {KORVALIDY_BINARY, "--dir", hostDir.path().string(), "--scale", "1",
                                "--online", "--last-text", (hostDir.path() / "last.txt").string()},
                               errors.string());
    ASSERT_NE(settledWindow(host_), 0u) << test::readFile(errors);
    key({"Down", "Down", "Down", "Down"});  // the lobby's row
    type(at);
    key({"Return", "Up", "Up", "Up", "Up", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
         "BackSpace"});
    type("127.0.0.1:0");
    key({"Return"});
    ASSERT_TRUE(says(errors, "session code: ")) << test::readFile(errors);
    const std::string said = test::readFile(errors);
    const std::string code = said.substr(said.find("session code: ") + 14, 6);
    EXPECT_EQ(hostDir.read("online.cfg"),
              "# The lobby the online panel finds sessions through\n"
              "lobby=" +
                  at + "\n");

    test::ProgramProcess player(
        playerDir, {"--headless", "--join", code, "--lobby", at, "--last-text", "last.txt"},
        "player");
    ASSERT_TRUE(says(errors, "the player joined")) << test::readFile(errors);
    const unsigned long hostWindow = settledWindow(host_);

    watcherDir.write("online.cfg", "lobby=" + at + "\n");
    const fs::path watcherErrors = watcherDir.path() / "watcher.err";
    const pid_t watcher =
        test::startProgram(display_->name(),
                           {"/usr/bin/env", "-C", watcherDir.path().string(), KORVALIDY_BINARY,
                            "--scale", "1", "--online", "--last-text", "last.txt"},
                           watcherErrors.string());
    ASSERT_NE(settledWindow(watcher), 0u) << test::readFile(watcherErrors);
    // The list's row, the first session listed (its code goes into the address), then watch.
    key({"Down", "Down", "Down", "Down", "Down", "Return", "Down", "Return", "Down", "Return"});
    ASSERT_TRUE(says(errors, "a watcher joined")) << test::readFile(watcherErrors);

    display_->close(hostWindow);
    const auto status = test::waitForExit(host_, 30s);
    host_ = -1;
    ASSERT_TRUE(status && WIFEXITED(*status)) << test::readFile(errors);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << test::readFile(errors);
    EXPECT_EQ(player.finish(30s), 0) << player.err();
    // The watcher's window keeps its last screen after the end, until it is closed.
    ASSERT_TRUE(says(watcherErrors, "the host ended the session")) << test::readFile(watcherErrors);
    display_->close(settledWindow(watcher));
    const auto watched = test::waitForExit(watcher, 30s);
    ASSERT_TRUE(watched && WIFEXITED(*watched)) << test::readFile(watcherErrors);
    EXPECT_EQ(WEXITSTATUS(*watched), 0) << test::readFile(watcherErrors);
    const std::string last = hostDir.read("last.txt");
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(playerDir.read("last.txt"), last);
    EXPECT_EQ(watcherDir.read("last.txt"), last);
}

}  // namespace
}  // namespace korv
