#include "hosts/net/peer/peer_backend.h"

namespace korv {

PeerBackend::PeerBackend(Backend& display, SessionPeer& session)
    : LayeredBackend(display), session_(session) {}

void PeerBackend::turn(HostView& view, bool idle) {
    mouse_.reset();
    mouse_.setButtons(buttons_);
    const MouseState centre = mouse_.read();
    HostView shown{view.screen, view.text, keys_, mouse_};
    showStage();
    below()->turn(shown, idle);
    const MouseState now = mouse_.read();
    if (now.x != centre.x || now.y != centre.y || now.buttons != buttons_) {
        session_.sendMouse(now.x - centre.x, now.y - centre.y, now.buttons);
        buttons_ = now.buttons;
    }
    takeKeys();
    const auto clock = std::chrono::steady_clock::now();
    if (statusDue_ || clock - statusShown_ >= kStatusInterval) {
        statusShown_ = clock;
        statusDue_ = false;
        below()->showSessionStatus(status());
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

void PeerBackend::setTopPlayerAsked(bool asked) {
    if (asked) {
        ++questions_;
        answered_ = 0;
    }
    asked_ = asked;
    statusDue_ = true;
    below()->setTopPlayerAsked(asked);
}

bool PeerBackend::answerable() const {
    return asked_ && !answered_ && session_.role() == NetRole::Player;
}

// One answer a question: the host would ignore a second.
void PeerBackend::takeKeys() {
    for (std::string key = keys_.readKey(); !key.empty(); key = keys_.readKey()) {
        if (!answerable() || (key != "1" && key != "2")) continue;
        session_.sendAnswer(questions_, key[0]);
        answered_ = key[0];
        statusDue_ = true;
    }
    // These reads are none of the game's.
    keys_.takeKeyRead();
}

std::string PeerBackend::status() const {
    const std::string session = session_.status();
    if (!asked_ || session_.role() != NetRole::Player) return session;
    if (answered_)
        return session + "; ответ " + answered_ + " отправлен (answer " + answered_ + " sent)";
    return session + "; ваш ответ: 1 — ещё бой, 2 — в меню (your answer: 1 — another fight, " +
           "2 — the menu)";
}

}  // namespace korv
