// A live replay learns that a turn has no line only from a later line, which may come a frame
// later, or from its feed's word that the journal is whole up to there: with that word it runs
// the game on through such turns without waiting, so that a peer shows the frame the host has
// just drawn. The recorder gives that word as the host's game starts to wait.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <vector>

#include "hosts/journal/journal.h"
#include "hosts/journal/recording_backend.h"
#include "hosts/journal/replay_backend.h"
#include "platform/fatal_error.h"
#include "support/call_log_backend.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

// A host that has sent all it will for now: each wait for more brings nothing, and the third
// one says no more will come, as a host that ended would.
class QuietFeed : public JournalFeed {
  public:
    explicit QuietFeed(std::int64_t whole) : whole_(whole) {}
    bool poll(std::chrono::milliseconds) override { return ++polls < 3; }
    bool catchingUp(std::size_t) override { return false; }
    std::size_t letGo(std::size_t) override { return 0; }
    std::string departure(std::int64_t turn, const char* what) const override {
        return "at turn " + std::to_string(turn) + " the game " + what;
    }
    std::int64_t wholeThrough() const override { return whole_; }
    int polls = 0;

  private:
    std::int64_t whole_;
};

class WholeTurns : public ::testing::Test, protected test::HostViewParts {};

TEST_F(WholeTurns, RunsOnThroughTurnsTheHostSaidAreWhole) {
    // The timer's first step at turn 1, then nothing yet.
    const Journal journal =
        parseJournal("korvalidy journal 2\ngame 1.11\nbattle 0\n1 t 786240\n", "live");
    QuietFeed feed(5);
    ReplayBackend replay(journal, nullptr, std::filesystem::current_path(), &feed);
    replay.turn(view_, false);
    const double step = replay.secondsSinceMidnight();
    for (int turn = 2; turn <= 5; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_NO_THROW(replay.turn(view_, true));
        EXPECT_EQ(replay.secondsSinceMidnight(), step);  // no step in a line-less turn
    }
    EXPECT_EQ(feed.polls, 0) << "the replay waited for a line it knew would not come";
    // Past what the host said, the replay waits for its next line; none comes.
    EXPECT_THROW(replay.turn(view_, true), QuitRequest);
    EXPECT_GT(feed.polls, 0);
}

// The word comes from the recorder as the host's game starts to wait: every line of the turns
// before the first idle one is written by then, their timer reads included.
TEST_F(WholeTurns, TheRecorderSaysHowFarItsJournalIsWholeAsTheGameWaits) {
    test::CallLogBackend window;
    std::vector<std::int64_t> said;
    RecordingBackend::Output out{nullptr, "", std::filesystem::current_path(),
                                 [](const std::string&) {}};
    out.stream = [](std::string_view) {};
    out.whole = [&](std::int64_t turn) { said.push_back(turn); };
    RecordingBackend recorder(window, std::move(out), Journal{});
    for (const bool idle : {false, false, true, true, true, false, true})
        recorder.turn(view_, idle);
    EXPECT_EQ(said, (std::vector<std::int64_t>{2, 6}));
}

}  // namespace
}  // namespace korv
