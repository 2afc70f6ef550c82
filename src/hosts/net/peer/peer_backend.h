#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/net/peer/session_peer.h"
#include "platform/layered_backend.h"

namespace korv {

// What a peer shows the session in: its window (or a headless run with a script) on the turns
// the live replay gives it. The player's mouse motion there goes to the host, and so does
// their 1 or 2 while the game asks the top player (the duel's rematch question); the rest of
// the keyboard and a watcher's mouse drive nothing. The title tells the role, the round trip,
// who is in, and when the question is the player's to answer; over the picture, a host that
// has not been heard for a while is shown waited for.
class PeerBackend : public LayeredBackend {
  public:
    PeerBackend(Backend& display, SessionPeer& session);

    void turn(HostView& view, bool idle) override;
    // Only the player's pointer is captured: the duel steers its ship.
    void setMouseCaptured(bool captured) override {
        if (session_.role() == NetRole::Player) below()->setMouseCaptured(captured);
    }
    void setTopPlayerAsked(bool asked) override;
    // Not passed on: the window's status is this session's, which turn() keeps up to date.
    void showSessionStatus(std::string_view) override {}
    // Says over the last screen how the session ended (`message` as on stderr, UTF-8), before
    // the display keeps it on view.
    void showEnd(PeerEnd end, std::string_view message);

  private:
    static constexpr std::chrono::milliseconds kStatusInterval{500};
    // The stage's overlay, when it changed; the first turn's always, over the lobby's last.
    void showStage();
    void takeKeys();
    bool answerable() const;
    std::string status() const;

    SessionPeer& session_;
    Mouse mouse_;  // set back to the centre before each turn: what moved it is the motion
    int buttons_ = 0;
    // The player's keys, emptied on every turn: a key typed before the question never
    // answers it.
    Keyboard keys_;
    // The questions the replayed game asked the top player, counted as the host counts them.
    std::uint16_t questions_ = 0;
    bool asked_ = false;
    char answered_ = 0;  // the answer sent to the open question, if any
    bool statusDue_ = false;
    std::chrono::steady_clock::time_point statusShown_{};
    std::optional<SessionOverlay> overlayShown_;
};

}  // namespace korv
