// The duel's fight as the player's peer predicts it (see FightFork): copies of the confirmed
// game run on through the duel's own frame, on services of their own.

#pragma once

#include <filesystem>
#include <memory>

#include "hosts/net/peer/fight_fork.h"
#include "state/game.h"

namespace korv {

class DuelFork final : public FightFork {
  public:
    // The copies' files would be in `workingDirectory`, though a fight opens none.
    explicit DuelFork(const std::filesystem::path& workingDirectory);
    ~DuelFork() override;
    DuelFork(const DuelFork&) = delete;
    DuelFork& operator=(const DuelFork&) = delete;

    // The confirmed game, whose fights are copied; made after the layers it is shown on.
    void follow(Game& confirmed) { confirmed_ = &confirmed; }

    void copyConfirmed() override;
    void restart() override;
    bool step(const ForkMouse& mouse) override;
    MouseState confirmedMouse() const override;
    std::int64_t confirmedStep() const override;
    const Framebuffer& screen() const override;
    const TextGrid& text() const override;

    // The running copy's game, for tests.
    const Game& game() const;

  private:
    class Copy;

    Game* confirmed_ = nullptr;
    std::unique_ptr<Copy> base_;  // the confirmed game as it stood between two frames
    std::unique_ptr<Copy> run_;   // the base run on by some frames
    bool copied_ = false;
    bool over_ = true;  // not restarted since the copy, or the copy's fight has ended
};

}  // namespace korv
