#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "hosts/shared/pad_players.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace korv {

// The window's game controllers: SDL's game controller API, whose mapping database knows the
// common pads and takes the player's own through SDL_GAMECONTROLLERCONFIG. Pads come and go
// at any time; what they play is PadPlayers' part.
class SdlPads {
  public:
    // `mouseGain` is the top ship's stick speed (see PadMouse). Without the controller
    // subsystem (a system without joystick support) there are simply no pads.
    explicit SdlPads(int mouseGain);
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // Takes a controller event: true when it was input that should wake an idle game (a pad
    // that came or went, a button). A pad that came or went leaves its note for the window
    // title in `note`.
    bool handle(const SDL_Event& e, Keyboard& keyboard, std::string& note);
    // Reads every pad and hands the result to the game (see PadPlayers::turn).
    void turn(Keyboard& keyboard, Mouse& mouse, double seconds, bool duel);
    int mouseButtons() const { return players_.mouseButtons(); }
    bool any() const { return !open_.empty(); }

  private:
    struct Open {
        SDL_GameController* controller;
        int place;
    };
    std::string added(int deviceIndex);
    std::string removed(SDL_JoystickID id, Keyboard& keyboard);

    bool ready_ = false;
    PadPlayers players_;
    std::map<SDL_JoystickID, Open> open_;
};

}  // namespace korv
