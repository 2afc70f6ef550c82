#include "hosts/net/peer/peer_backend.h"

namespace korv {

PeerBackend::PeerBackend(Backend& display, SessionPeer& session)
    : LayeredBackend(display), session_(session) {}

void PeerBackend::turn(HostView& view, bool idle) {
    mouse_.reset();
    mouse_.setButtons(buttons_);
    const MouseState centre = mouse_.read();
    HostView shown{view.screen, view.text, view.keyboard, mouse_};
    showStage();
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

void PeerBackend::showStage() {
    const SessionOverlay overlay = peerOverlay(session_.stage());
    if (overlay == overlayShown_) return;
    overlayShown_ = overlay;
    below()->showSessionOverlay(overlay);
}

void PeerBackend::showEnd(PeerEnd end, std::string_view message) {
    overlayShown_ = peerEndOverlay(end, message);
    below()->showSessionOverlay(*overlayShown_);
}

}  // namespace korv
