#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hosts/shared/pad_players.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace korv {

// The page's gamepads, as its script polls them from the Gamepad API at the game's turns:
// plain C++, so that the native tests check it.
//
// The poll writes, for each of the first kBrowserPads places of navigator.getGamepads(),
// kPolledFloats numbers: 1 when a pad is there (else 0 and the rest unset), the values of
// its buttons 0-16 in the API's standard layout, and its axes 0-3.
class PagePads {
  public:
    static constexpr int kBrowserPads = 4;
    static constexpr int kButtons = 17;
    static constexpr int kAxes = 4;
    static constexpr int kPolledFloats = 1 + kButtons + kAxes;

    explicit PagePads(int mouseGain) : players_(mouseGain) {}

    // Takes one poll: pads that came or went are connected or let go, with their notes for
    // the page (`nameOf` gives a browser place's pad name), and every pad's reading is kept.
    std::vector<std::string> take(const float* polled,
                                  const std::function<std::string(int)>& nameOf,
                                  Keyboard& keyboard);
    void turn(Keyboard& keyboard, Mouse& mouse, double seconds, bool duel) {
        players_.turn(keyboard, mouse, seconds, duel);
    }
    int mouseButtons() const { return players_.mouseButtons(); }
    bool any() const { return players_.any(); }

  private:
    PadPlayers players_;
    int placeOf_[kBrowserPads] = {};  // the players' place of each browser place, 0 none
};

// The standard layout's buttons (A B X Y, LB RB, LT RT, Back Start, the sticks' presses,
// the d-pad) and axes (left stick x y, right stick x y) as a pad reading.
PadReading readingOfStandardGamepad(const float* buttons, const float* axes);

}  // namespace korv
