#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/session_overlay.h"
#include "platform/text_grid.h"

namespace korv {

// What a backend sees of the services on each turn: the picture to show and the devices to
// feed with host input.
struct HostView {
    const Framebuffer& screen;
    const TextGrid& text;
    Keyboard& keyboard;
    Mouse& mouse;
};

// Where peers join a session this program hosts, for a window's online panel to tell the
// player what to give them: "a.b.c.d:port" for programs, and for pages when a web port is on;
// where peers on the internet join once the home router forwards the port; and the session's
// code once a lobby has listed it.
struct SessionInvitation {
    std::vector<std::string> addresses;
    std::vector<std::string> pageAddresses;
    std::string internet;
    std::string code;

    bool operator==(const SessionInvitation&) const = default;
};

// The host side of the platform, under src/hosts/: a window (sdl/), a page (web/) or a
// headless run (headless/), and the layers that sit on one of them (see LayeredBackend): a
// journal's recording or replay (journal/), an online session's host or peer (net/). The
// services give the top one a turn on every poll the game makes (key read, scan code, timer,
// mouse).
class Backend {
  public:
    virtual ~Backend() = default;

    // Seconds since local midnight, not yet cut into timer steps.
    virtual double secondsSinceMidnight() = 0;
    // Takes host events into the keyboard and mouse and presents the screen when the display
    // is due. `idle` says the game is only spinning in a wait: nothing drawn, nothing typed
    // since the previous turn, so the backend may sleep briefly.
    virtual void turn(HostView& view, bool idle) = 0;
    // The duel steers a ship with the mouse; a window captures the pointer meanwhile.
    virtual void setMouseCaptured(bool /*captured*/) {}
    // The duel's result screen waits for the top player's answer (1 or 2 typed): on one
    // keyboard nothing changes; an online host then takes its joined player's answer too.
    virtual void setTopPlayerAsked(bool /*asked*/) {}
    // The duel stands between two frames of a fight: what it does next follows from its state
    // alone, none of it held on a call stack, so a peer that predicts the fight may copy it
    // now. Not a turn, and nothing a journal sees.
    virtual void betweenFightFrames() {}
    // A window shows drawings made between polls through this; a headless run has none.
    virtual DrawWatch* drawWatch() { return nullptr; }
    // An online session's state in a few words (UTF-8): a window keeps it in its title.
    virtual void showSessionStatus(std::string_view /*status*/) {}
    // A passing event of the session (a player joined): a window shows it for a few seconds.
    virtual void showSessionNote(std::string_view /*note*/) {}
    // Where peers join the session this program hosts: a window's online panel shows it.
    virtual void showSessionInvitation(const SessionInvitation& /*invitation*/) {}
    // What the session has to say over the picture, until another overlay replaces it (an
    // empty one clears it): a window and a page draw it over what they present, fullscreen
    // too; a headless run has nothing to draw on.
    virtual void showSessionOverlay(const SessionOverlay& /*overlay*/) {}
    // After a fatal error (`message` in UTF-8) a window keeps the last screen on view until
    // the player presses a key or closes it; a headless run ends at once.
    virtual void showFatalError(HostView& /*view*/, std::string_view /*message*/) {}
    // An online session's layer serves its network links between turns: from now on an idle
    // turn sleeps at most `longest` (zero: not at all), however far the timer's next step is,
    // so that what a peer sends is taken and answered at once rather than a timer step later.
    // Whether an idle turn sleeps at all: a window's and a page's do, until the timer's next
    // step or their input; a headless run's virtual clock never waits for the timer.
    virtual bool limitIdleSleep(std::chrono::microseconds /*longest*/) { return false; }
    // Lets `duration` of host time go by, as a replay that keeps the recorded pace does
    // between its screens. A page cannot block: it hands the browser its turn instead.
    virtual void sleepFor(std::chrono::nanoseconds duration) {
        std::this_thread::sleep_for(duration);
    }
};

}  // namespace korv
