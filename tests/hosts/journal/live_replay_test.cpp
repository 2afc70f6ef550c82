// A replay fed live (an online peer) that has come to the journal's last line, a timer step,
// goes on to the game's next poll and waits for the host there, its screen drawn: it does not
// stand inside the timer read waiting to see whether a check follows the step, which a host
// idling in a menu may not say for many seconds. A check the recorder owed after the step
// comes with the step's own line, and is taken at once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/journal/journal_check.h"
#include "hosts/journal/replay_backend.h"
#include "platform/fatal_error.h"
#include "support/host_view_parts.h"
#include "support/scratch_directory.h"

namespace korv {
namespace {

// A host that has sent all it had: every wait for more is counted, and the feed gives up
// after a few, as if the host had ended.
class SilentHost : public JournalFeed {
  public:
    int waits = 0;
    bool poll(std::chrono::milliseconds wait) override {
        if (wait.count() > 0) ++waits;
        return waits < 5;
    }
    bool catchingUp(std::size_t) override { return false; }
    std::string departure(std::int64_t, const char* what) const override {
        return std::string("departed: the game ") + what;
    }
    std::size_t letGo(std::size_t) override { return 0; }
};

struct Case {
    const char* what;
    std::int64_t steps;  // the second read's, after the first one's start of the count
    bool checkLine;      // the journal has a check line after the second step
    bool checkRight;     // and it holds this screen's and files' number
    bool departs;
};

class LiveReplay : public ::testing::Test, protected test::HostViewParts {
  protected:
    std::filesystem::path dir_ = test::makeScratchDirectory("live_replay");
};

TEST_F(LiveReplay, AtTheLastStepItGoesOnWithoutWaitingForTheHost) {
    const Case cases[] = {
        {"no check owed", kCheckSteps - 1, false, false, false},
        {"a check owed, and the same screen", kCheckSteps, true, true, false},
        {"a check owed, and another screen", kCheckSteps, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        journal.events = {{1, 't', 1000}, {2, 't', c.steps}};
        if (c.checkLine) {
            const std::uint64_t right = sessionCheck(fb_, dir_);
            journal.events.push_back({2, 'c', 0, 0, 0, c.checkRight ? right : right + 1});
        }
        SilentHost host;
        ReplayBackend replay(journal, nullptr, dir_, &host);
        replay.turn(view_, false);
        replay.secondsSinceMidnight();
        replay.turn(view_, false);
        bool departed = false;
        try {
            replay.secondsSinceMidnight();
        } catch (const FatalError& e) {
            departed = std::string(e.what()).find("departed: ") == 0;
        }
        EXPECT_EQ(departed, c.departs);
        EXPECT_EQ(host.waits, 0) << "the timer read waited for the host's next line";
    }
}

}  // namespace
}  // namespace korv
