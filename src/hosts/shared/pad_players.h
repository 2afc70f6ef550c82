#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/shared/pad_map.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace korv {

// The pads a host has, each in a numbered place, and what each of them plays: the keyboard
// player's keys, or in the duel, when two are there, the top ship's mouse for the second. A
// host reports pads coming and going and each turn's readings; this turns them into the keys
// and mouse motion the game already reads (and a journal already records).
class PadPlayers {
  public:
    static constexpr int kPlaces = 4;
    // How long after its last look at the scan code latch a game that reads typed keys is
    // taken to be in a menu. A battle looks at the latch every frame, 55 ms apart at the
    // slowest; a stunned ship looks at nothing at all, so it stays in the battle.
    static constexpr double kMenuAfter = 0.2;

    explicit PadPlayers(int mouseGain);

    // A pad came: the lowest free place, 1-based, or nullopt when every place is taken.
    std::optional<int> connect();
    // The pad at `place` went: whatever it held is let go (no stuck fire, no stuck arrow).
    void disconnect(int place, Keyboard& keyboard);
    bool any() const;
    // The state of the pad at `place` now; taken by the next turn.
    void read(int place, const PadReading& reading);
    // Hands the pads' keys and motion to the game. `seconds` is the host's steady clock; the
    // duel is on while the game wants the mouse captured.
    void turn(Keyboard& keyboard, Mouse& mouse, double seconds, bool duel);
    // The top ship's pad's buttons, to join to the mouse's own.
    int mouseButtons() const { return mouseButtons_; }
    PadContext context() const { return battle_ ? PadContext::Battle : PadContext::Menu; }

  private:
    enum class Role : std::uint8_t { None, Keys, Mouse };
    struct Place {
        bool connected = false;
        Role role = Role::None;
        PadReading reading;
        PadKeys keys;
        PadMouse mouse{1};
    };

    void noteContext(Keyboard& keyboard, double seconds);
    Role roleOf(int index, bool duel) const;
    // Lets go of what the place holds in its role.
    void leaveRole(Place& place, Keyboard& keyboard);
    void hand(const std::vector<PadKeyEvent>& events, Keyboard& keyboard);

    int mouseGain_;
    std::array<Place, kPlaces> places_;
    // Presses of each scan code held by the pads: two controls (A and the right trigger,
    // or two pads) may hold the same key, which is let go when the last of them is.
    std::array<std::uint8_t, 128> holders_{};
    int mouseButtons_ = 0;
    bool battle_ = false;
    double lastLatchRead_ = 0;
    std::optional<double> lastTurn_;
};

// The window title's and the page's note about a pad: "геймпад 2 подключён: NAME".
std::string padNote(int place, std::string_view name, bool connected);

}  // namespace korv
