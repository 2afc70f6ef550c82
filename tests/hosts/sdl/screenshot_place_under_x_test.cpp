// Where F12 puts the picture as the player starts the program: beside the game's files when
// it runs from its build tree, with the player's pictures when it is installed (its content in
// share/korvalidy beside its bin/), even when --dir names the game's files elsewhere.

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

struct Case {
    const char* what;
    bool installed;
    const char* picturesDir;  // XDG_PICTURES_DIR below the scratch directory; "": unset
    const char* expected;     // the picture's directory below the scratch directory
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class ScreenshotPlaceUnderX : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        if (!test::findProgram("Xvfb") || !test::findProgram("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool): "
                            "F12 in a real window is not tried";
        display_ = std::make_unique<test::XDisplay>();
        ASSERT_TRUE(display_->ready()) << display_->failure();
        root_ = test::makeScratchDirectory("shot_place_under_x");
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "home" / ".config");
    }
    void TearDown() override {
        display_.reset();
        if (!root_.empty()) fs::remove_all(root_);
    }
    // The program as installed into a prefix of its own.
    fs::path install() {
        fs::create_directories(root_ / "prefix" / "bin");
        fs::create_directories(root_ / "prefix" / "share" / "korvalidy");
        fs::copy_file(KORVALIDY_BINARY, root_ / "prefix" / "bin" / "korvalidy");
        test::copyGameContent(root_ / "prefix" / "share" / "korvalidy");
        return root_ / "prefix" / "bin" / "korvalidy";
    }

    std::unique_ptr<test::XDisplay> display_;
    fs::path root_;
};

TEST_P(ScreenshotPlaceUnderX, F12PutsThePictureWhereThePlayerLooks) {
    const Case& c = GetParam();
    const fs::path program = c.installed ? install() : fs::path(KORVALIDY_BINARY);
    test::copyGameContent(root_ / "work");
    const std::vector<std::string> environment{
        "HOME=" + (root_ / "home").string(),
        "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
        std::string("XDG_PICTURES_DIR=") + (*c.picturesDir ? (root_ / c.picturesDir).string() : ""),
    };
    const pid_t pid = test::startProgram(
        display_->name(), {program.string(), "--dir", (root_ / "work").string(), "--scale", "1"},
        (root_ / "stderr.txt").string(), environment);
    const fs::path picture = root_ / c.expected / "korvalidy-0001.png";
    // The bounds only stop a run that never gets there.
    unsigned long window = 0;
    for (int i = 0; i < 3000 && !window; ++i, std::this_thread::sleep_for(20ms))
        window = display_->windowOf(pid);
    ASSERT_NE(window, 0u) << "the window never appeared";
    // SDL may make the window anew while it sets up its renderer: each try looks it up again.
    for (int i = 0; i < 100 && !fs::exists(picture); ++i) {
        window = display_->windowOf(pid);
        const pid_t key = test::startProgram(
            display_->name(),
            {*test::findProgram("xdotool"), "key", "--window", std::to_string(window), "F12"},
            "/dev/null");
        test::waitForExit(key, 10s);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(fs::exists(picture)) << picture;
    kill(pid, SIGTERM);
    test::waitForExit(pid, 10s);
}

const Case kCases[] = {
    {"a_build_tree", false, "pictures", "work"},
    {"installed", true, "", "home/Pictures/korvalidy"},
    {"installed_with_XDG_PICTURES_DIR", true, "pictures", "pictures/korvalidy"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScreenshotPlaceUnderX, ::testing::ValuesIn(kCases),
                         test::PrintedCaseName());

}  // namespace
}  // namespace korv
