#include "hosts/net/host/host_backend.h"

#include <cstdint>
#include <string>

#include "platform/timer_clock.h"

namespace korv {
namespace {

// What the host's own input has made of the game's devices so far.
struct OwnInput {
    bool keyWaiting;
    std::uint8_t latch;
    MouseState mouse;
    bool operator==(const OwnInput& o) const {
        return keyWaiting == o.keyWaiting && latch == o.latch && mouse.x == o.mouse.x &&
               mouse.y == o.mouse.y && mouse.buttons == o.mouse.buttons;
    }
};

OwnInput ownInput(const HostView& view) {
    return {view.keyboard.keyWaiting(), view.keyboard.scanCode(), view.mouse.read()};
}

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
    : LayeredBackend(inner), session_(session) {
    windowSleeps_ = below()->limitIdleSleep(kServeInterval);
    below()->showSessionInvitation(session_.invitation());
}

void HostBackend::turn(HostView& view, bool idle) {
    // The journal's lines of the last turn go out first, before the window presents or sleeps.
    serve();
    windowTurn(view, idle);
    // What came while the window slept or presented: the player's motion is the game's at its
    // next read, right after this turn, and a ping is answered now.
    serve();
    if (idle && windowSleeps_) waitForInput(view);
    // A player who left lets go of the buttons (an empty message), and the mouse rests.
    for (const MouseInput& m : session_.takeMouse()) {
        view.mouse.moveBy(m.dx, m.dy);
        view.mouse.setButtons(m.buttons);
    }
    typeTheAnswer(view);
    const auto now = std::chrono::steady_clock::now();
    if (now - statusShown_ >= kStatusInterval) {
        statusShown_ = now;
        // The router's forwarding comes a moment after the start, with the address to give.
        below()->showSessionInvitation(session_.invitation());
        below()->showSessionStatus(session_.status());
    }
}

void HostBackend::serve() {
    session_.service();
    if (session_.takeSeatChange()) seatChanged();
}

// A key the host typed in this turn is read first and may answer the question itself: the
// player's answer then waits, to be dropped when the question closes.
void HostBackend::typeTheAnswer(HostView& view) {
    if (!view.keyboard.keyWaiting())
        if (const auto key = session_.answers().take()) typeAnswer(view.keyboard, *key);
}

void HostBackend::windowTurn(HostView& view, bool idle) {
    if (player_) {
        HostView own{view.screen, view.text, view.keyboard, ownMouse_};
        below()->turn(own, idle);
    } else {
        below()->turn(view, idle);
    }
}

// A game that only waits sees nothing new before the timer's next step or some input. A window
// of its own would sleep until then, woken by its input; here the window's sleeps are short, the
// peers are served between them, and the player's motion ends the wait as the host's would.
void HostBackend::waitForInput(HostView& view) {
    const auto stepOf = [&] { return timerStep(timeOfDay(below()->secondsSinceMidnight())); };
    const double step = stepOf();
    const OwnInput before = ownInput(view);
    // No longer than a window's own idle sleep, which keeps a held clock's window answering.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(kLongestIdleSleep));
    while (!session_.mouseWaiting() && ownInput(view) == before && stepOf() == step &&
           std::chrono::steady_clock::now() < until) {
        const bool seated = player_;
        windowTurn(view, true);
        serve();
        if (player_ != seated) return;
        // The player's answer ends the wait as the host's own key would.
        typeTheAnswer(view);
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
