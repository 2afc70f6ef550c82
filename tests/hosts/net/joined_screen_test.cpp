// A peer that joins shows the host's screen as it is now, whatever the host's journal last
// said. A host idling in its title menu writes nothing while it waits for a key: a window
// writes its next line (a quiet `p`) many seconds later. Its journal so far ends with the
// timer step that ended the banner's pause, after which the game cleared the banner and drew
// the menu without another line.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hosts/net/host/session_host.h"
#include "hosts/net/protocol/content_hash.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

// The journal of a game that came to its title menu by itself (the banner's pause ran out)
// and then waited there, as a host would have streamed it by then: every line up to the last
// timer step. `mark` gets the line its recorder writes as a peer comes, the game's present
// turn: here the one of the recorded session's next line, its first quiet one.
std::string journalUpToTheMenu(const GameDir& dir, std::string& mark) {
    const GameRun recorded = dir.run("wait 6\nquit\n", {"--record", "menu.journal"});
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_NE(row(recorded.lastText, 8).find("Н а ч а т ь   и г р у"), std::string::npos)
        << recorded.lastText;
    const std::string journal = dir.read("menu.journal");
    const auto lastStep = journal.rfind(" t ");
    EXPECT_NE(lastStep, std::string::npos) << journal;
    const auto end = journal.find('\n', lastStep) + 1;
    mark = journal.substr(end, journal.find('\n', end) + 1 - end);
    EXPECT_NE(mark.find(" p "), std::string::npos) << mark;
    return journal.substr(0, end);
}

TEST(JoinedScreen, AWatcherOfAHostIdlingInTheMenuShowsTheMenuWithinASecond) {
    GameDir hostDir, watcherDir;
    std::string mark;
    const std::string journal = journalUpToTheMenu(hostDir, mark);
    ASSERT_FALSE(journal.empty());

    std::string error, said;
    SessionHost host(*parseListenAddress("127.0.0.1:0", error),
                     SessionHost::Identity{KORVALIDY_VERSION, contentHash(hostDir.path())},
                     [&](const std::string& line) { said += line + "\n"; });
    host.append(journal);
    host.setJoinMark([&] { host.append(mark); });
    const std::string named = "hosting a session on 127.0.0.1:";
    ASSERT_NE(said.find(named), std::string::npos) << said;
    const auto port =
        static_cast<std::uint16_t>(std::stoi(said.substr(said.find(named) + named.size())));
    watcherDir.write("watcher.txt", "wait 1\ntext menu.txt\nquit\n");
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port, "watcher.txt"), "watcher");
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!watcherDir.exists("menu.txt") && std::chrono::steady_clock::now() < until) {
        host.service();
        std::this_thread::sleep_for(5ms);
    }
    const std::string menu = watcherDir.read("menu.txt");
    EXPECT_NE(row(menu, 8).find("Н а ч а т ь   и г р у"), std::string::npos)
        << "the watcher shows, a second after it joined:\n"
        << menu << watcher.err();
    EXPECT_NE(row(menu, 20).find("В ы х о д"), std::string::npos) << menu;
    EXPECT_EQ(watcher.finish(10s), 0) << watcher.err();
}

}  // namespace
}  // namespace korv::test
