#pragma once

#include <chrono>

#include "hosts/net/host/session_host.h"
#include "platform/layered_backend.h"

namespace korv {

// The host's window (or headless run) with its session: on each turn the peers are served,
// and while a player is joined their mouse is the game's, the host's own mouse then driving
// nothing. Without a player the host's mouse works as in a game of its own. While the game
// asks the top player (the duel's rematch question), the player's answer is typed as the
// host's own keys are. The recording layer above it writes the journal the peers are sent.
class HostBackend : public LayeredBackend {
  public:
    HostBackend(Backend& inner, SessionHost& session);

    void turn(HostView& view, bool idle) override;
    void setMouseCaptured(bool captured) override;
    void setTopPlayerAsked(bool asked) override;
    // Not passed on: the window's status is this session's, which turn() keeps up to date.
    void showSessionStatus(std::string_view) override {}

  private:
    static constexpr std::chrono::milliseconds kStatusInterval{500};
    void seatChanged();

    SessionHost& session_;
    Mouse ownMouse_;  // the host's own, while the player's is the game's
    bool captureWanted_ = false;
    bool player_ = false;
    std::chrono::steady_clock::time_point statusShown_{};
};

}  // namespace korv
