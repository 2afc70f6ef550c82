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
//
// The peers are served at the start of each turn (the journal's lines of the turn before go
// out at once) and again at its end, and the window never sleeps longer than kServeInterval:
// an idle turn that would sleep until the timer's next step waits in such short sleeps, the
// peers served between them, until the step or some input, the player's motion included.
// Without that the player's motion and pings would wait in the socket for up to a frame, and
// the game would read the motion a frame later than the host's own.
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
    // What a peer sends waits at most this long for the host: a round trip shown within a
    // millisecond or so of the network's, for a thousand short wake-ups a second while idle.
    static constexpr std::chrono::milliseconds kServeInterval{1};
    void serve();
    void windowTurn(HostView& view, bool idle);
    void waitForInput(HostView& view);
    void typeTheAnswer(HostView& view);
    void seatChanged();

    SessionHost& session_;
    Mouse ownMouse_;  // the host's own, while the player's is the game's
    bool captureWanted_ = false;
    bool player_ = false;
    bool windowSleeps_ = false;  // in idle turns, see Backend::limitIdleSleep
    std::chrono::steady_clock::time_point statusShown_{};
};

}  // namespace korv
