#include "hosts/net/peer/peer_backend.h"

namespace korv {

PeerBackend::PeerBackend(Backend& display, SessionPeer& session)
    : LayeredBackend(display), session_(session) {}

void PeerBackend::turn(HostView& view, bool idle) {
    mouse_.reset();
    mouse_.setButtons(buttons_);
    const MouseState centre = mouse_.read();
    HostView shown{view.screen, view.text, view.keyboard, mouse_};
    below()->turn(shown, idle);
    const MouseState now = mouse_.read();
    if (now.x != centre.x || now.y != centre.y || now.buttons != buttons_) {
        session_.sendMouse(now.x - centre.x, now.y - centre.y, now.buttons);
        buttons_ = now.buttons;
    }
    const auto clock = std::chrono::steady_clock::now();
    if (clock - statusShown_ >= kStatusInterval) {
        statusShown_ = clock;
        below()->showSessionStatus(session_.status());
    }
}

}  // namespace korv
