#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/shared/key_map.h"

namespace korv {

// A pad with the standard layout as both hosts report it (a window's game controller, a
// page's Gamepad API "standard" mapping): named buttons, the left stick and two triggers.
struct PadReading {
    enum Button : std::uint8_t {
        South,  // A
        East,   // B
        West,   // X
        North,  // Y
        LeftShoulder,
        RightShoulder,
        Back,
        Start,
        DpadUp,
        DpadDown,
        DpadLeft,
        DpadRight,
        kButtons
    };
    std::array<bool, kButtons> buttons{};
    float leftX = 0;        // -1 left ... 1 right
    float leftY = 0;        // -1 up ... 1 down
    float leftTrigger = 0;  // 0 ... 1
    float rightTrigger = 0;
};

// A stick's axis or a trigger read as a button. Pressed once past kPressAt, let go only below
// kReleaseAt: a stick resting near the edge of the dead zone, or a worn one that shakes there,
// would otherwise press and let go many times a second, and each press is a key to the game.
class AxisButton {
  public:
    static constexpr float kPressAt = 0.5f;
    static constexpr float kReleaseAt = 0.3f;
    // `value` runs from 0 (at rest) to 1 (pushed fully this way); the result is the new state.
    bool update(float value);
    bool down() const { return down_; }

  private:
    bool down_ = false;
};

// What a pad's controls are to the game's keyboard.
enum class PadControl : std::uint8_t {
    Up,  // the d-pad or the left stick
    Down,
    Left,
    Right,
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Back,
    Start,
    kCount
};

// Menus want A to confirm and B to go back; a battle wants A to fire and the face buttons to
// pick weapons. A host tells them apart by whether the game is reading the scan code latch.
enum class PadContext : std::uint8_t { Menu, Battle };

// The key a control presses in `context`; scanCode 0: none. The typed part is what the key
// types on a keyboard without modifiers, digits and letters included (a pad has no text input
// to bring them).
PcKey padKeyOf(PadControl control, PadContext context);

// One key going down or up for the game's keyboard.
struct PadKeyEvent {
    bool down = false;
    PcKey key;
};

// The keyboard player's pad. A control's key is chosen when the control goes down and kept
// until it comes up, so a context that changes meanwhile (a battle ends under a held A) lets
// go of the key that was pressed and presses nothing new.
class PadKeys {
  public:
    // The key events since the last reading, in order.
    std::vector<PadKeyEvent> update(const PadReading& reading, PadContext context);
    // Releases of every key held; controls still held press nothing until pushed again.
    std::vector<PadKeyEvent> releaseAll();

  private:
    void set(PadControl control, bool down, PadContext context, std::vector<PadKeyEvent>& out);

    static constexpr int kControls = static_cast<int>(PadControl::kCount);
    std::array<bool, kControls> down_{};
    std::array<PcKey, kControls> held_{};  // scanCode 0: the control holds no key
    AxisButton stickUp_, stickDown_, stickLeft_, stickRight_, leftTrigger_, rightTrigger_;
};

// The duel's top ship on a pad: the left stick moves the mouse, at a speed proportional to
// the stick's push past its dead zone, A or the right trigger is the left button (fire), B or
// the left trigger the right one (next weapon).
class PadMouse {
  public:
    // Mouse pixels per second at full push for a gain of 1.
    static constexpr double kPixelsPerSecondPerGain = 60;
    // Below this push the stick is at rest: no stick rests exactly at its centre.
    static constexpr float kDeadZone = 0.2f;
    // A turn that comes later than this (the game was busy loading) moves as if it came then,
    // so the pointer does not jump.
    static constexpr double kLongestStep = 0.1;

    explicit PadMouse(int gain) : gain_(gain) {}
    struct Motion {
        int dx = 0;
        int dy = 0;
    };
    // The motion over `seconds` since the last reading; parts of a pixel are kept for later.
    Motion move(const PadReading& reading, double seconds);
    // Bit 0 the left button, bit 1 the right one, as the mouse driver reports them.
    int buttons(const PadReading& reading);
    // A stick that starts to steer again starts without the parts of a pixel of before.
    void rest() { restX_ = restY_ = 0; }

  private:
    double speedOf(float push) const;

    int gain_;
    double restX_ = 0;
    double restY_ = 0;
    AxisButton leftTrigger_, rightTrigger_;
};

}  // namespace korv
