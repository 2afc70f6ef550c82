#pragma once

namespace korv {

struct MouseState {
    int buttons = 0;  // bit 0 left, bit 1 right
    int x = 0;        // 0-639
    int y = 0;        // 0-479
};

// A mouse driver's view: a position moved by relative motion and clamped to the screen.
class Mouse {
  public:
    // Driver function 0: the pointer to the centre, no buttons.
    void reset();
    void moveBy(int dx, int dy);
    void setButtons(int buttons) { state_.buttons = buttons; }
    // Driver function 3.
    MouseState read() const { return state_; }

  private:
    MouseState state_{0, 320, 240};
};

}  // namespace korv
