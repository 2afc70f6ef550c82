#include "hosts/net/host/host_backend.h"

namespace korv {

HostBackend::HostBackend(Backend& inner, SessionHost& session)
    : LayeredBackend(inner), session_(session) {}

void HostBackend::turn(HostView& view, bool idle) {
    session_.service();
    if (session_.takeSeatChange()) seatChanged();
    if (player_) {
        HostView own{view.screen, view.text, view.keyboard, ownMouse_};
        below()->turn(own, idle);
    } else {
        below()->turn(view, idle);
    }
    // A player who left lets go of the buttons (an empty message), and the mouse rests.
    for (const MouseInput& m : session_.takeMouse()) {
        view.mouse.moveBy(m.dx, m.dy);
        view.mouse.setButtons(m.buttons);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - statusShown_ >= kStatusInterval) {
        statusShown_ = now;
        below()->showSessionStatus(session_.status());
    }
}

void HostBackend::seatChanged() {
    player_ = session_.playerJoined();
    below()->showSessionNote(player_ ? "игрок подключился" : "игрок ушёл");
    below()->showSessionStatus(session_.status());
    // The host's pointer is free while the player steers.
    below()->setMouseCaptured(captureWanted_ && !player_);
}

void HostBackend::setMouseCaptured(bool captured) {
    captureWanted_ = captured;
    below()->setMouseCaptured(captured && !player_);
}

}  // namespace korv
