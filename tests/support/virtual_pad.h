#pragma once

// A game controller made of SDL's virtual joystick: attached, pressed and pulled out as a
// player's pad would be, for the window's tests. The SDL backend must be up (it starts SDL's
// controller subsystem); the pad's buttons and axes are SDL's game controller ones.

#include <SDL.h>

#include <string>

namespace korv::test {

class VirtualPad {
  public:
    explicit VirtualPad(const char* name = "Test Pad") {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        if (device < 0) {
            error_ = SDL_GetError();
            return;
        }
        joystick_ = SDL_JoystickOpen(device);
        if (!joystick_) error_ = SDL_GetError();
    }
    ~VirtualPad() { detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Empty when the pad is there.
    const std::string& error() const { return error_; }
    bool attached() const { return joystick_ != nullptr; }

    void button(SDL_GameControllerButton b, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // -32768 ... 32767 for the sticks, 0 ... 32767 for the triggers.
    void axis(SDL_GameControllerAxis a, int value) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }
    // Pulled out, whatever it holds.
    void detach() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

  private:
    SDL_Joystick* joystick_ = nullptr;
    std::string error_;
};

}  // namespace korv::test
