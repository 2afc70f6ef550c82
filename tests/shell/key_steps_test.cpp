// The key steps' own safety net: a step that waits for a screen that never comes ends the run
// and says so, so a broken screen fails its test instead of hanging it.

#include "common/text_blocks.h"
#include "shell_fixture.h"

namespace korv::test {
namespace {

TEST_F(ShellTest, AStepWaitingForAScreenThatNeverComesEndsTheRun) {
    keys_.addOn(1, 1, "never shown", {kEnterKey});
    const auto waitsForEver = [](Game& game) {
        waitForEnter(game);
        return Screen::MainMenu;
    };
    EXPECT_EQ(run(waitsForEver), std::nullopt);
    EXPECT_FALSE(keys_.finished());
    EXPECT_EQ(keys_.stuckOn.size(), static_cast<std::size_t>(kTextRows));
    keys_.stuckOn.clear();  // seen: the fixture's own check has nothing left to report
}

}  // namespace
}  // namespace korv::test
