#pragma once

#include <cstdint>

#include "platform/framebuffer.h"
#include "platform/mouse.h"
#include "platform/text_grid.h"

namespace korv {

// The player's mouse in one predicted frame: its motion since the frame before, and its
// buttons.
struct ForkMouse {
    int dx = 0;
    int dy = 0;
    int buttons = 0;
    bool operator==(const ForkMouse&) const = default;
};

// A fork of the fight the player's peer predicts: a copy of the confirmed game (the replay of
// the host's journal) taken between two frames of a fight, which runs the fight's frames on by
// itself. It lives beside the game (the program's entry makes it from the duel's own frame);
// the peer sees only this, and nothing it does reaches the confirmed game.
class FightFork {
  public:
    virtual ~FightFork() = default;

    // Copies the confirmed game, which stands between two frames of a fight now; the copy
    // runs from it once restarted.
    virtual void copyConfirmed() = 0;
    // Back to that copy: the frames run on it since are dropped.
    virtual void restart() = 0;
    // Runs the copy's next frame with the player's `mouse` and the host's keys as the
    // confirmed game has them now. False when the copy's fight has come to its end (a ship
    // destroyed, Escape), after which it runs no more frames until restarted.
    virtual bool step(const ForkMouse& mouse) = 0;
    // The game's mouse in the confirmed copy.
    virtual MouseState confirmedMouse() const = 0;
    // The host's timer step (from midnight) the confirmed copy's last frame waited for: the
    // host's game ends each fight frame on the timer's next step.
    virtual std::int64_t confirmedStep() const = 0;
    // The copy's picture and text as its last frame left them.
    virtual const Framebuffer& screen() const = 0;
    virtual const TextGrid& text() const = 0;
};

}  // namespace korv
