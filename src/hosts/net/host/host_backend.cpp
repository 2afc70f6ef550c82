#include "hosts/net/host/host_backend.h"

namespace korv {

HostBackend::HostBackend(Backend& inner, SessionHost& session) : inner_(inner), session_(session) {}

void HostBackend::turn(HostView& view, bool idle) {
    session_.service();
    if (session_.takeSeatChange()) seatChanged();
    if (player_) {
        HostView own{view.screen, view.text, view.keyboard, ownMouse_};
        inner_.turn(own, idle);
    } else {
        inner_.turn(view, idle);
    }
    // A player who left lets go of the buttons (an empty message), and the mouse rests.
    for (const MouseInput& m : session_.takeMouse()) {
        view.mouse.moveBy(m.dx, m.dy);
        view.mouse.setButtons(m.buttons);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - statusShown_ >= kStatusInterval) {
        statusShown_ = now;
        inner_.showSessionStatus(session_.status());
    }
}

void HostBackend::seatChanged() {
    player_ = session_.playerJoined();
    inner_.showSessionNote(player_ ? "игрок подключился" : "игрок ушёл");
    inner_.showSessionStatus(session_.status());
    // The host's pointer is free while the player steers.
    inner_.setMouseCaptured(captureWanted_ && !player_);
}

void HostBackend::setMouseCaptured(bool captured) {
    captureWanted_ = captured;
    inner_.setMouseCaptured(captured && !player_);
}

}  // namespace korv
