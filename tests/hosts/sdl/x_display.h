#pragma once

// A real X server for tests that start the program in a window: a virtual one (Xvfb) on a
// display number it picks itself, so that tests running in parallel never share one, with a
// window manager on it when asked for; and a small client of it that finds the program's
// window and closes it as a player does.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korv::test {

// Where a program is on PATH, or nothing.
std::optional<std::string> findProgram(const std::string& name);

// A window property as the server holds it.
struct XProperty {
    std::string type;                  // the name of its type atom, "" when it is not set
    int format = 0;                    // 8, 16 or 32
    std::string bytes;                 // format 8
    std::vector<unsigned long> items;  // format 32, one per item
};

class XDisplay {
  public:
    // Starts Xvfb, and the window manager `manager` on it unless empty; check `ready()`.
    explicit XDisplay(const std::string& manager = "");
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ready() const { return client_ != nullptr; }
    // What went wrong when not ready.
    const std::string& failure() const { return failure_; }
    // The value of DISPLAY for programs on it, ":N".
    const std::string& name() const { return name_; }
    bool managed() const { return managed_; }

    // The program's top-level window: the one whose _NET_WM_PID is `pid`; 0 when none yet.
    unsigned long windowOf(pid_t pid);
    // Asks the window to close, as the window's close button does: through the window
    // manager (_NET_CLOSE_WINDOW) where one runs, else with WM_DELETE_WINDOW straight to it.
    void close(unsigned long window);
    // The property `name` of `window`, read whole.
    XProperty property(unsigned long window, const std::string& name);

  private:
    bool startServer();
    bool startManager(const std::string& manager);

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string name_;
    std::string failure_;
    bool managed_ = false;
    void* client_ = nullptr;  // the Display of our own connection
};

// Runs a program with DISPLAY set to `display`, its standard error into `stderrFile`, and
// the variables "NAME=VALUE" of `environment` set besides.
pid_t startProgram(const std::string& display, const std::vector<std::string>& args,
                   const std::string& stderrFile, const std::vector<std::string>& environment = {});
// Waits up to `limit` for the program to end: its wait status, or nothing (it was killed).
std::optional<int> waitForExit(pid_t pid, std::chrono::milliseconds limit);

}  // namespace korv::test
