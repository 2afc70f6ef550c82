// The temporary directory of a replay or a peer goes however the run ends, and a new one first
// clears those that runs now gone left behind, never one a running game uses or the player
// kept. The built program runs with TMPDIR in a scratch directory of the test's own.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/run_game.h"
#include "hosts/net/program_process.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the programs a test starts, and puts back the old value.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<fs::path> replayDirectories(const fs::path& parent) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(parent))
        if (entry.path().filename().string().rfind("korvalidy-replay-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// The one replay directory in `parent` once the game in it has started (its start-up writes
// setup.ini, which comes after everything the run sets up); empty after `limit`.
fs::path startedReplayDirectory(const fs::path& parent, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<fs::path> found = replayDirectories(parent);
        if (found.size() == 1 && fs::exists(found[0] / "setup.ini")) return found[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// Whether another process holds the lock of a replay directory.
bool lockHeld(const fs::path& dir) {
    const int fd = ::open((dir / ".korvalidy-lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

struct EndingSignal {
    const char* name;
    int signal;
};

const EndingSignal kEndingSignals[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// A headless watcher of a live session, and a replay in a window keeping the recorded pace:
// each ended by each signal while it waits, leaves no directory and ends by that signal, as
// a program without handlers would. While it ran, it held its directory's lock.
TEST(ReplayDirectory, EachEndingSignalRemovesIt) {
    GameDir hostDir, peerDir;
    const GameRun recorded = peerDir.run("key Space\nwait 30\n", {"--record", "long.journal"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    hostDir.write("host.txt", kToTheMenu + "wait 60\n");
    ProgramProcess host(hostDir, {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0"},
                        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);

    const fs::path temporary = peerDir.path() / "tmp";
    fs::create_directories(temporary);
    const ScopedVariable tmpdir("TMPDIR", temporary.string());
    // The window needs no display on this driver.
    const ScopedVariable video("SDL_VIDEODRIVER", "offscreen");
    const std::vector<std::pair<const char*, std::vector<std::string>>> runs = {
        {"a headless watcher", {"--headless", "--watch", "127.0.0.1:" + std::to_string(port)}},
        {"a replay in a window", {"--replay", "long.journal"}},
    };
    for (const auto& [what, args] : runs) {
        for (const EndingSignal& s : kEndingSignals) {
            SCOPED_TRACE(std::string(what) + " ended by " + s.name);
            ProgramProcess peer(peerDir, args, "peer");
            const fs::path dir = startedReplayDirectory(temporary, std::chrono::seconds(10));
            ASSERT_FALSE(dir.empty()) << peer.err();
            EXPECT_TRUE(lockHeld(dir));
            peer.signal(s.signal);
            EXPECT_EQ(peer.finish(std::chrono::seconds(10)), -1) << peer.err();
            EXPECT_EQ(peer.endingSignal(), s.signal) << peer.err();
            EXPECT_FALSE(fs::exists(dir)) << peer.err();
        }
    }
}

// Planted directories as runs of every kind leave them: only the one whose lock nobody holds
// goes; a kept run's directory stays through a later start.
TEST(ReplayDirectory, AStartRemovesOnlyWhatNoRunningGameHolds) {
    GameDir dir;
    const GameRun recorded = dir.run(kToTheMenu, {"--record", "short.journal"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const fs::path temporary = dir.path() / "tmp";
    const auto plant = [&](const std::string& name, std::vector<std::string> files) {
        fs::create_directories(temporary / name);
        for (const std::string& file : files) std::ofstream(temporary / name / file) << "x";
        return temporary / name;
    };
    const fs::path left = plant("korvalidy-replay-Ab3xQz", {".korvalidy-lock", "setup.ini"});
    const fs::path held = plant("korvalidy-replay-Held01", {".korvalidy-lock", "setup.ini"});
    const fs::path kept = plant("korvalidy-replay-Kept01", {".korvalidy-lock", ".korvalidy-keep"});
    const fs::path unlocked = plant("korvalidy-replay-Older1", {"setup.ini"});
    const fs::path other = plant("korvalidy-replay-longer1", {".korvalidy-lock"});
    const int holder = ::open((held / ".korvalidy-lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const ScopedVariable tmpdir("TMPDIR", temporary.string());
    const GameRun keeping =
        dir.runProgram({"--headless", "--replay", "short.journal", "--keep-dir"});
    ASSERT_EQ(keeping.status, 0) << keeping.err;
    const GameRun later = dir.runProgram({"--headless", "--replay", "short.journal"});
    ASSERT_EQ(later.status, 0) << later.err;
    ::close(holder);

    EXPECT_FALSE(fs::exists(left));
    for (const fs::path& stays : {held, kept, unlocked, other})
        EXPECT_TRUE(fs::exists(stays)) << stays;
    // The planted four, and the kept run's own.
    EXPECT_EQ(replayDirectories(temporary).size(), 5u);
    const std::string mark = "the game's files are kept in ";
    const auto at = keeping.err.find(mark);
    ASSERT_NE(at, std::string::npos) << keeping.err;
    const fs::path keptByRun =
        keeping.err.substr(at + mark.size(), keeping.err.find('\n', at) - at - mark.size());
    EXPECT_TRUE(fs::exists(keptByRun / "setup.ini")) << keptByRun;
}

}  // namespace
}  // namespace korv::test
