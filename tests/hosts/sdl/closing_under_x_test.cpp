// Closing the window ends the program with status 0 and nothing on its standard error, in
// every phase and however often, under a real X server: Xvfb alone, where the close arrives
// as WM_DELETE_WINDOW, and with a window manager, which is asked to close it as its close
// button would. A close during the banner once ended the program with status 1 and
// BadWindow on X_SendEvent (about 1 close in 60): SDL's own event wait, when an event
// arrives, sends the window a wake-up over a second X connection, which the server could
// take after the window was destroyed. The program is started as a player starts it, each
// close from outside at its own moment.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/case_names.h"
#include "support/scratch_directory.h"
#include "x_display.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

struct Phase {
    const char* what;
    std::vector<std::string> options;  // after --dir
    int closes;
    // Each close comes this long after the window appeared, the next one `step` later, so
    // that together they sweep the phase.
    milliseconds first, step;
    // The closes run this many programs at once (keys go to one window only, so a phase
    // reached with keys runs them one by one).
    int together;
    bool duel;  // reached from the title menu with keys
};

// The banner's colour steps and pause take about 4.3 s, the loading screen follows; the
// title menu and the battle are there well before 5.5 s. Programs started together take the
// focus from each other, and under a window manager all but the last would be held in the
// banner: the phases that are to be reached turn the hold off, and one phase closes windows
// while they are held.
const Phase kPhases[] = {
    {"the banner and the loading screen", {"--no-focus-hold"}, 32, 0ms, 140ms, 8, false},
    {"the title menu", {"--no-focus-hold"}, 8, 5500ms, 60ms, 8, false},
    {"a battle", {"--no-focus-hold", "--battle", "3"}, 8, 6000ms, 70ms, 8, false},
    {"a duel fight", {}, 3, 0ms, 250ms, 1, true},
    {"held without the focus", {}, 8, 2000ms, 60ms, 8, false},
};

struct Case {
    const Phase* phase;
    const char* manager;  // empty: none
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.phase->what << (*c.manager ? " with " : " without a manager") << c.manager;
    }
};

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

class ClosingUnderX : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        if (!test::findProgram("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): closes under a real X "
                            "server are not tried";
        const Case& c = GetParam();
        if (*c.manager && !test::findProgram(c.manager))
            GTEST_SKIP() << c.manager << " is not installed: closes through a window manager "
                         << "are not tried";
        if (c.phase->duel && !test::findProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed: the duel is not reached";
        display_ = std::make_unique<test::XDisplay>(c.manager);
        ASSERT_TRUE(display_->ready()) << display_->failure();
        dir_ = test::makeScratchDirectory("close_under_x");
        test::copyGameContent(dir_);
    }
    void TearDown() override {
        display_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    struct Run {
        pid_t pid = -1;
        unsigned long window = 0;  // once it has stayed the same for a while
        unsigned long seen = 0;
        std::chrono::steady_clock::time_point seenSince{}, appeared{};
        milliseconds after{};
        bool closed = false;
        std::filesystem::path errors;
    };

    // Starts the program, its standard error into a file of its own.
    Run start(int index) {
        Run r;
        r.errors = dir_ / ("stderr-" + std::to_string(index) + ".txt");
        std::vector<std::string> args{KORVALIDY_BINARY, "--dir", dir_.string(), "--scale", "1"};
        for (const std::string& o : GetParam().phase->options) args.push_back(o);
        r.pid = test::startProgram(display_->name(), args, r.errors.string());
        return r;
    }
    // SDL may make the window anew while it sets up its renderer, so the window counts as
    // there once the same one has stood for a moment.
    void lookForWindow(Run& r) {
        if (r.window) return;
        const auto now = std::chrono::steady_clock::now();
        const unsigned long w = display_->windowOf(r.pid);
        if (w != r.seen) {
            r.seen = w;
            r.seenSince = now;
        } else if (w && now - r.seenSince >= 150ms) {
            r.window = w;
            r.appeared = r.seenSince;
        }
    }
    void key(const std::vector<std::string>& keys) {
        std::vector<std::string> args{*test::findProgram("xdotool"), "key", "--delay", "80"};
        args.insert(args.end(), keys.begin(), keys.end());
        const pid_t pid = test::startProgram(display_->name(), args, "/dev/null");
        test::waitForExit(pid, 10s);
    }
    // From the title menu to the duel's fight: the menu's third entry, then the two pilots'
    // stakes and the number of rounds.
    void reachTheDuel() {
        std::this_thread::sleep_for(5500ms);
        key({"Down", "Down", "Return"});
        std::this_thread::sleep_for(800ms);
        key({"5", "0", "Return", "6", "0", "Return", "4", "Return"});
        std::this_thread::sleep_for(1500ms);
    }
    // Closes each run at its moment, then checks how each one ended.
    void closeAll(std::vector<Run>& runs, int firstIndex) {
        const Phase& phase = *GetParam().phase;
        // Bounds that only stop a hung run: a sanitizer build on two cores starts slowly.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        for (bool pending = true; pending && std::chrono::steady_clock::now() < giveUp;) {
            pending = false;
            for (Run& r : runs) {
                if (r.closed) continue;
                pending = true;
                lookForWindow(r);
                if (r.window && std::chrono::steady_clock::now() >= r.appeared + r.after) {
                    display_->close(display_->windowOf(r.pid));
                    r.closed = true;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run& r = runs[i];
            SCOPED_TRACE(testing::Message() << phase.what << ", close " << firstIndex + i << ", "
                                            << r.after.count() << " ms after the window appeared");
            EXPECT_TRUE(r.closed) << "the window never appeared";
            const auto status = test::waitForExit(r.pid, 30s);
            if (!status) {
                ADD_FAILURE() << "still running 30 s after the close";
                continue;
            }
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
            EXPECT_EQ(fileText(r.errors), "");
        }
    }

    std::unique_ptr<test::XDisplay> display_;
    std::filesystem::path dir_;
};

TEST_P(ClosingUnderX, EndsTheProgramWithStatus0AndNoXError) {
    const Phase& phase = *GetParam().phase;
    for (int first = 0; first < phase.closes; first += phase.together) {
        std::vector<Run> runs;
        for (int i = first; i < std::min(phase.closes, first + phase.together); ++i) {
            runs.push_back(start(i));
            runs.back().after = phase.first + phase.step * i;
        }
        if (phase.duel) {
            Run& r = runs.front();
            for (int wait = 0; wait < 500 && !r.window; ++wait) {
                lookForWindow(r);
                std::this_thread::sleep_for(10ms);
            }
            reachTheDuel();
            r.appeared = std::chrono::steady_clock::now();  // the moments count from the fight
        }
        closeAll(runs, first);
    }
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const char* manager : {"", "openbox"})
        for (const Phase& p : kPhases) cases.push_back({&p, manager});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(InEachPhase, ClosingUnderX, ::testing::ValuesIn(allCases()),
                         test::PrintedCaseName());

}  // namespace
}  // namespace korv
