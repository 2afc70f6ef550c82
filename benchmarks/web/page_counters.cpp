// The counters that benchmarks/web_speed.sh reads in its own build of the page (the target
// korvalidy_bench of src/hosts/web/web_link.cmake): the backend's turns and presents since the
// start, the first present's time, and the longest stretch of busy turns. They outlive the
// game's end, when the benchmark still asks for them.
#include <emscripten.h>

#include <cstdint>

#include "hosts/web/page_bridge.h"
#include "hosts/web/web_backend.h"

namespace {

// A battle at slowdown 0 is one stretch of turns without an idle one, too short to time from
// the page's script when the ship dies within a display frame: the stretch is timed here, from
// its kTurnsBeforeTiming-th turn to the idle turn that ends it. The first turns are left out
// because drawing without polls can come right after the first (start-up loads the pictures
// there), and that is not the stretch's pace.
constexpr std::uint64_t kTurnsBeforeTiming = 64;

class PageCounters final : public korv::PageTurnWatch {
  public:
    PageCounters() { korv::watchPageTurns(this); }

    void turned(bool idle) override {
        ++turns;
        if (idle == busy_ || turns == busySinceTurn_ + kTurnsBeforeTiming) noteBusyStretch(idle);
    }
    void presented() override {
        if (presents == 0) firstPresentMs = korv::pageNowMs();
        ++presents;
    }

    std::uint64_t turns = 0;
    std::uint64_t presents = 0;
    double firstPresentMs = -1;  // the page's clock, from the navigation's start
    std::uint64_t longestBusyTurns = 0;
    double longestBusyMs = 0;

  private:
    // Called only where a stretch of busy turns starts, begins to be timed or ends.
    void noteBusyStretch(bool idle) {
        if (idle) {
            if (busy_) endBusyStretch();
            return;
        }
        if (!busy_) {
            busy_ = true;
            busySinceTurn_ = turns;
            return;
        }
        busySinceMs_ = korv::pageNowMs();  // far enough in to be timed
    }
    void endBusyStretch() {
        busy_ = false;
        if (turns <= busySinceTurn_ + kTurnsBeforeTiming) return;
        const std::uint64_t stretch = turns - busySinceTurn_ - kTurnsBeforeTiming;
        if (stretch > longestBusyTurns) {
            longestBusyTurns = stretch;
            longestBusyMs = korv::pageNowMs() - busySinceMs_;
        }
    }

    bool busy_ = false;  // the turns since the last idle one are a busy stretch
    std::uint64_t busySinceTurn_ = 0;
    double busySinceMs_ = 0;
};

PageCounters counters;

}  // namespace

// Read by the benchmark's script in the page (web_speed.sh), as numbers: JavaScript has no
// 64-bit integers without BigInt.
extern "C" {

EMSCRIPTEN_KEEPALIVE double korv_bench_turns() {
    return static_cast<double>(counters.turns);
}
EMSCRIPTEN_KEEPALIVE double korv_bench_presents() {
    return static_cast<double>(counters.presents);
}
// Negative before the first present.
EMSCRIPTEN_KEEPALIVE double korv_bench_first_present_ms() {
    return counters.firstPresentMs;
}
// The longest run of turns with no idle one among them, and how long it took.
EMSCRIPTEN_KEEPALIVE double korv_bench_longest_busy_turns() {
    return static_cast<double>(counters.longestBusyTurns);
}
EMSCRIPTEN_KEEPALIVE double korv_bench_longest_busy_ms() {
    return counters.longestBusyMs;
}

}  // extern "C"
