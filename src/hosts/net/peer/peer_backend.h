#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "hosts/net/peer/session_peer.h"
#include "platform/layered_backend.h"

namespace korv {

// What a peer shows the session in: its window (or a headless run with a script) on the turns
// the live replay gives it. The player's mouse motion there goes to the host; the keyboard
// and a watcher's mouse drive nothing. The title tells the role, the round trip and who is in;
// over the picture, a host that has not been heard for a while is shown waited for.
class PeerBackend : public LayeredBackend {
  public:
    PeerBackend(Backend& display, SessionPeer& session);

    void turn(HostView& view, bool idle) override;
    // Only the player's pointer is captured: the duel steers its ship.
    void setMouseCaptured(bool captured) override {
        if (session_.role() == NetRole::Player) below()->setMouseCaptured(captured);
    }
    // Not passed on: the window's status is this session's, which turn() keeps up to date.
    void showSessionStatus(std::string_view) override {}
    // Says over the last screen how the session ended (`message` as on stderr, UTF-8), before
    // the display keeps it on view.
    void showEnd(PeerEnd end, std::string_view message);

  private:
    // The stage's overlay, when it changed; the first turn's always, over the lobby's last.
    void showStage();

    static constexpr std::chrono::milliseconds kStatusInterval{500};

    SessionPeer& session_;
    Mouse mouse_;  // set back to the centre before each turn: what moved it is the motion
    int buttons_ = 0;
    std::chrono::steady_clock::time_point statusShown_{};
    std::optional<SessionOverlay> overlayShown_;
};

}  // namespace korv
