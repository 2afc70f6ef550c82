// The hold under a real X server: a window that loses the focus to another program's window
// says in its title that it is held, and no longer once it is given the focus back; with
// --no-focus-hold, or on a server without a window manager (where SDL hands each new window
// the focus itself, so the player never chose to leave), it runs on as before.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/case_names.h"
#include "support/scratch_directory.h"
#include "x_display.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kTitle = "Корвалиды";
const std::string kHeldTitle = "Корвалиды: пауза, пока окно не в фокусе";

struct Case {
    const char* what;
    const char* manager;  // empty: none
    std::vector<std::string> options;
    bool held;  // the first window, once the second has taken the focus
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class FocusHoldUnderX : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        if (!test::findProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the hold under a real "
                            "X server is not tried";
        if (*GetParam().manager && !test::findProgram(GetParam().manager))
            GTEST_SKIP() << GetParam().manager << " is not installed: the hold is not tried";
        if (*GetParam().manager && !test::findProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed: the focus is not given back";
        display_ = std::make_unique<test::XDisplay>(GetParam().manager);
        ASSERT_TRUE(display_->ready()) << display_->failure();
        dir_ = test::makeScratchDirectory("focus_hold_under_x");
        test::copyGameContent(dir_);
    }
    void TearDown() override {
        for (const pid_t pid : programs_) {
            kill(pid, SIGTERM);
            test::waitForExit(pid, 10s);
        }
        display_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts the program; its process.
    pid_t start() {
        std::vector<std::string> args{KORVALIDY_BINARY, "--dir", dir_.string(), "--scale", "1"};
        for (const std::string& o : GetParam().options) args.push_back(o);
        const fs::path errors = dir_ / ("stderr-" + std::to_string(programs_.size()) + ".txt");
        const pid_t pid = test::startProgram(display_->name(), args, errors.string());
        programs_.push_back(pid);
        return pid;
    }
    // The title of the program's window. SDL may make the window anew while it sets up its
    // renderer, so the window is looked up at each look.
    std::string title(pid_t pid) {
        const unsigned long window = display_->windowOf(pid);
        return window ? display_->property(window, "_NET_WM_NAME").bytes : "";
    }
    // Whether the title of the program's window becomes `wanted`; the bound only stops a run
    // that never gets there.
    bool titleBecomes(pid_t pid, const std::string& wanted) {
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
            if (title(pid) == wanted) return true;
        return false;
    }
    void activate(pid_t program) {
        const pid_t pid = test::startProgram(display_->name(),
                                             {*test::findProgram("xdotool"), "windowactivate",
                                              std::to_string(display_->windowOf(program))},
                                             "/dev/null");
        test::waitForExit(pid, 10s);
    }

    std::unique_ptr<test::XDisplay> display_;
    fs::path dir_;
    std::vector<pid_t> programs_;
};

TEST_P(FocusHoldUnderX, HoldsOnlyAWindowThePlayerLeft) {
    const pid_t first = start();
    ASSERT_TRUE(titleBecomes(first, kTitle)) << "the first window never appeared";
    const pid_t second = start();
    ASSERT_TRUE(titleBecomes(second, kTitle)) << "the second window never appeared";
    if (GetParam().held) {
        // The manager may or may not hand a new window the focus (it weighs the time since
        // the last input); the player's click does.
        activate(second);
        EXPECT_TRUE(titleBecomes(first, kHeldTitle)) << title(first);
        activate(first);
        EXPECT_TRUE(titleBecomes(first, kTitle)) << title(first);
        EXPECT_TRUE(titleBecomes(second, kHeldTitle)) << title(second);
    } else {
        // The focus moved as the second window appeared: a hold would show at once.
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(title(first), kTitle);
    }
}

const Case kCases[] = {
    {"with_a_window_manager", "openbox", {}, true},
    {"with_a_window_manager_and_no_focus_hold", "openbox", {"--no-focus-hold"}, false},
    {"without_a_window_manager", "", {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FocusHoldUnderX, ::testing::ValuesIn(kCases),
                         test::PrintedCaseName());

}  // namespace
}  // namespace korv
