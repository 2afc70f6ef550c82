#include "hosts/net/host/host_backend.h"

#include <cstdint>
#include <string>

namespace korv {
namespace {

// Mend: the joined player answers the duel's rematch question with their own 1 or 2, which
// only the host's keyboard could answer before, and types nothing anywhere else
// (tests: RematchAnswer.ThePlayersKeyAnswersOnEveryMachine,
// RematchAnswerOutsideTheQuestion.ChangesNothingAndIsSaidOnce).
//
// The player's answer goes into the keyboard as a press of the digit row's key would (its set
// 1 make code, and the character it types), so that the recorder writes it down as it writes
// the host's own keys, and every peer's game reads it where the host's did.
void typeAnswer(Keyboard& keyboard, char key) {
    const std::uint8_t makeCode = key == '1' ? 2 : 3;
    keyboard.press(makeCode, std::string(1, key));
    keyboard.release(makeCode);
}

}  // namespace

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
    // A key the host typed in this turn is read first and may answer the question itself:
    // the player's answer then waits, to be dropped when the question closes.
    if (!view.keyboard.keyWaiting())
        if (const auto key = session_.answers().take()) typeAnswer(view.keyboard, *key);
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

void HostBackend::setTopPlayerAsked(bool asked) {
    if (asked) {
        session_.answers().ask();
    } else {
        session_.answers().stopAsking();
    }
    below()->setTopPlayerAsked(asked);
}

}  // namespace korv
