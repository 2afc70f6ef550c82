#include "app/duel_fork.h"

#include <cmath>
#include <cstdint>

#include "duel/duel_loop.h"
#include "platform/backend.h"
#include "platform/timer_rate.h"

namespace korv {
namespace {

// A duel frame polls four times (latch, typed key, mouse, timer); a frame that polls far more
// is in a pause the copy cannot leave (the host's pause key was waiting when it was copied).
constexpr int kMostTurnsAFrame = 64;
// A display tells pictures apart by their count of changes, and the player's is shown the
// copy's and the confirmed game's in turn: the copies count far from where the game does.
constexpr std::uint64_t kFirstGeneration = std::uint64_t{1} << 62;

struct Stuck {};

// The copy's host: no input of its own, and a clock whose next step is there at each frame's
// first look, so that the frame's wait ends at once.
class ForkClock final : public Backend {
  public:
    double secondsSinceMidnight() override { return seconds_; }
    void turn(HostView&, bool) override {
        if (++turns_ > kMostTurnsAFrame) throw Stuck{};
    }
    // The middle of the step after the one the game last waited for; past midnight the
    // game's clock starts again from 0, which is another step too.
    void nextFrame(float lastTick) {
        turns_ = 0;
        const auto step = std::llround(static_cast<double>(lastTick) * kTimerStepsPerSecond);
        seconds_ = (static_cast<double>(step) + 1.5) / kTimerStepsPerSecond;
    }

  private:
    double seconds_ = 0;
    int turns_ = 0;
};

}  // namespace

class DuelFork::Copy {
  public:
    explicit Copy(const std::filesystem::path& dir) : services(clock, dir), game(services) {
        services.framebuffer().generation = kFirstGeneration;
    }
    void takeStateOf(const Game& other) {
        services.takeStateOf(other.screen);
        static_cast<GameState&>(game) = other;
    }

    ForkClock clock;
    ScreenServices services;
    Game game;
};

DuelFork::DuelFork(const std::filesystem::path& workingDirectory)
    : base_(std::make_unique<Copy>(workingDirectory)),
      run_(std::make_unique<Copy>(workingDirectory)) {}

DuelFork::~DuelFork() = default;

void DuelFork::copyConfirmed() {
    if (!confirmed_) return;
    base_->takeStateOf(*confirmed_);
    copied_ = true;
    over_ = true;  // until restarted from it
}

void DuelFork::restart() {
    if (!copied_) return;
    run_->takeStateOf(base_->game);
    over_ = false;
}

bool DuelFork::step(const ForkMouse& mouse) {
    if (over_) return false;
    ScreenServices& s = run_->services;
    s.mouse().moveBy(mouse.dx, mouse.dy);
    s.mouse().setButtons(mouse.buttons);
    s.keyboard().setLatch(confirmed_->screen.keyboard().scanCode());
    run_->clock.nextFrame(run_->game.settings.lastTick);
    try {
        over_ = duelFrame(run_->game) != DuelOutcome::Continue;
    } catch (const Stuck&) {
        over_ = true;  // the picture stays as the pause left it, as the host's does
    }
    return !over_;
}

MouseState DuelFork::confirmedMouse() const {
    return base_->services.mouse().read();
}

std::int64_t DuelFork::confirmedStep() const {
    return std::llround(static_cast<double>(base_->game.settings.lastTick) * kTimerStepsPerSecond);
}

const Framebuffer& DuelFork::screen() const {
    return run_->services.framebuffer();
}

const TextGrid& DuelFork::text() const {
    return run_->services.textGrid();
}

const Game& DuelFork::game() const {
    return run_->game;
}

}  // namespace korv
