#pragma once

// The check that ends a test of a session recorded in a window: its journal, replayed headless
// in a directory of its own, ends on the window's last screen (window.png in the window's
// directory) and leaves the window's setup.ini.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/run_game.h"

namespace korv::test {

// `setupIni`: what the replay's directory holds as setup.ini before it starts, which the
// journal's head must put right.
inline void expectHeadlessReplayEndsAsTheWindow(const std::filesystem::path& journal,
                                                const GameDir& window,
                                                const std::optional<std::string>& setupIni = {}) {
    GameDir headless;
    if (setupIni) headless.write("setup.ini", *setupIni);
    const GameRun run = headless.runProgram(
        {"--headless", "--dir", ".", "--replay", journal.string(), "--last-shot", "replay.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headless.read("replay.png"), window.read("window.png"));
    EXPECT_EQ(headless.read("setup.ini"), window.read("setup.ini"));
}

}  // namespace korv::test
