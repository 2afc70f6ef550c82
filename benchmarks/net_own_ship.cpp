// How soon a joined player's own picture shows the top ship answering the mouse, on loopback:
//
//     net_own_ship [--no-prediction] [--join HOST:PORT] [TRIALS]
//     net_own_ship --host-script FILE
//
// Starts a headless host (the built program) that sets up a duel and waits, or takes one
// started elsewhere with the script that --host-script writes (in another network namespace,
// behind a slow link), joins it in this process with a display that looks at every picture it
// is handed, and, once the fight runs,
// turns the top ship about TRIALS times (default 40) with a 3-pixel move of the mouse a while
// after the one before. A trial's delay runs from the move to the first picture in which the
// ship steps the new way; a trial whose ship then, within 0.4 s, steps back or by more than a
// frame's way (a guess set right) counts as corrected. Prints "N MEDIAN P90 MAX CORRECTED",
// delays in ms.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/host_choice.h"
#include "app/program.h"
#include "app/run_directories.h"
#include "hosts/net/protocol/transports/enet_link_to_host.h"
#include "platform/fatal_error.h"

namespace fs = std::filesystem;
using namespace korv;
using Clock = std::chrono::steady_clock;

namespace {

// From the menu into a duel of hulls 999 at speed 8, and long enough to fly it.
constexpr const char* kHostScript =
    "key Space\nwait 3\nkey Down 2\nkey Enter\nwait 0.5\ntype 999\nkey Enter\ntype 999\n"
    "key Enter\ntype 8\nkey Enter\nwait 600\n";

// The leftmost column right of the panel where the top ship's rows have many lit pixels.
int topShipColumn(const Framebuffer& fb) {
    for (int x = 124; x < kScreenWidth; ++x) {
        int lit = 0;
        for (int y = 10; y <= 51; ++y) lit += fb.at(x, y) != 0;
        if (lit >= 8) return x;
    }
    return -1;
}

struct Trials {
    std::vector<double> delays;
    int corrections = 0;  // trials whose answer was taken back or pushed on
};

class ProbeDisplay final : public Backend {
  public:
    ProbeDisplay(int trials, Trials& out) : trials_(trials), out_(out) {}

    double secondsSinceMidnight() override {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    }
    void setMouseCaptured(bool captured) override {
        if (captured && !fightAt_) fightAt_ = Clock::now();
    }
    void turn(HostView& view, bool) override {
        const auto now = Clock::now();
        const int column = topShipColumn(view.screen);
        if (column != lastColumn_ && lastColumn_ >= 0 && column >= 0) stepped(now, column);
        lastColumn_ = column;
        if (!fightAt_ || now < *fightAt_ + std::chrono::milliseconds(1500)) return;
        if (!moving_ && now >= nextMove_) {
            if (static_cast<int>(out_.delays.size()) >= trials_) throw QuitRequest();
            direction_ = -direction_;
            view.mouse.moveBy(3 * direction_, 0);
            movedAt_ = now;
            moving_ = true;
        }
    }

  private:
    void stepped(Clock::time_point now, int column) {
        const int way = column > lastColumn_ ? 1 : -1;
        if (moving_ && way == direction_) {
            out_.delays.push_back(
                std::chrono::duration<double, std::milli>(now - movedAt_).count());
            moving_ = false;
            answeredAt_ = now;
            corrected_ = false;
            // The next move at another point of the frame.
            nextMove_ = now + std::chrono::milliseconds(350 + pause_(random_));
        } else if (!moving_ && !corrected_ && now - answeredAt_ < std::chrono::milliseconds(400) &&
                   (way != direction_ || std::abs(column - lastColumn_) > kOneFrame)) {
            ++out_.corrections;
            corrected_ = true;
        }
    }

    // A frame moves the ship 8 pixels at speed 8; its picture's left edge moves 7 to 9.
    static constexpr int kOneFrame = 11;

    int trials_;
    Trials& out_;
    std::optional<Clock::time_point> fightAt_;
    int lastColumn_ = -1;
    int direction_ = 1;
    bool moving_ = false;
    bool corrected_ = false;
    Clock::time_point movedAt_{}, answeredAt_{}, nextMove_{};
    std::mt19937 random_{7};
    std::uniform_int_distribution<int> pause_{0, 55};
};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The host's port, from its line on stderr; 0 when it does not come within 10 s.
int hostedPort(const fs::path& err) {
    const std::string mark = "hosting a session on 127.0.0.1:";
    for (int i = 0; i < 200; ++i) {
        const std::string text = readAll(err);
        if (const auto at = text.find(mark); at != std::string::npos)
            return std::stoi(text.substr(at + mark.size()));
        usleep(50'000);
    }
    return 0;
}

pid_t startHost(const fs::path& dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (!freopen("host.err", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(127);
        execl(KORVALIDY_BINARY, KORVALIDY_BINARY, "--headless", "--script", "host.txt", "--host",
              "127.0.0.1:0", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    bool prediction = true;
    int trials = 40;
    std::string join;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-prediction") {
            prediction = false;
        } else if (arg == "--join" && i + 1 < argc) {
            join = argv[++i];
        } else if (arg == "--host-script" && i + 1 < argc) {
            std::ofstream(argv[++i]) << kHostScript;
            return 0;
        } else {
            trials = std::stoi(arg);
        }
    }
    const fs::path root = fs::temp_directory_path() / ("net_own_ship." + std::to_string(getpid()));
    for (const char* side : {"host", "player"}) {
        fs::create_directories(root / side);
        for (const auto& f : fs::directory_iterator(KORVALIDY_GAME_DIR))
            fs::copy(f.path(), root / side / f.path().filename());
    }
    pid_t host = 0;
    if (join.empty()) {
        std::ofstream(root / "host" / "host.txt") << kHostScript;
        host = startHost(root / "host");
        const int port = hostedPort(root / "host" / "host.err");
        if (port == 0) {
            std::fprintf(stderr, "the host did not start:\n%s",
                         readAll(root / "host/host.err").c_str());
            return 1;
        }
        join = "127.0.0.1:" + std::to_string(port);
    }

    fs::current_path(root / "player");
    Trials trialsRun;
    const char* argv0 = argv[0];
    const HostChoice choice{
        .makeDisplay = [&](const Options&, const fs::path&) -> std::unique_ptr<Backend> {
            return std::make_unique<ProbeDisplay>(trials, trialsRun);
        },
        .contentDirectory = [argv0](const Options& o) { return contentDirectory(o, argv0); },
        .workingDirectory = workingDirectory,
        .linkToHost = connectEnet,
        .hostSession = {},
        .page = std::nullopt,
        .joinByCode = {},
        .listSessions = {},
    };
    std::vector<std::string> args = {"korvalidy", "--join", join};
    if (!prediction) args.emplace_back("--no-prediction");
    std::vector<char*> joinArgs;
    for (std::string& a : args) joinArgs.push_back(a.data());
    const int status = runProgram(static_cast<int>(joinArgs.size()), joinArgs.data(), choice);

    if (host != 0) {
        kill(host, SIGTERM);
        waitpid(host, nullptr, 0);
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    if (trialsRun.delays.empty()) {
        std::fprintf(stderr, "no trial came to its end (status %d)\n", status);
        return 1;
    }
    const std::vector<double>& d = trialsRun.delays;
    std::printf("%zu %.0f %.0f %.0f %d\n", d.size(), percentile(d, 0.5), percentile(d, 0.9),
                *std::max_element(d.begin(), d.end()), trialsRun.corrections);
    return 0;
}
