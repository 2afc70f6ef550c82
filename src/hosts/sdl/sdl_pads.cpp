#include "hosts/sdl/sdl_pads.h"

#include <algorithm>

namespace korv {

namespace {

float stick(Sint16 value) {
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

PadReading readingOf(SDL_GameController* c) {
    PadReading r;
    using B = PadReading;
    const auto button = [c](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(c, b) != 0;
    };
    r.buttons[B::South] = button(SDL_CONTROLLER_BUTTON_A);
    r.buttons[B::East] = button(SDL_CONTROLLER_BUTTON_B);
    r.buttons[B::West] = button(SDL_CONTROLLER_BUTTON_X);
    r.buttons[B::North] = button(SDL_CONTROLLER_BUTTON_Y);
    r.buttons[B::LeftShoulder] = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    r.buttons[B::RightShoulder] = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    r.buttons[B::Back] = button(SDL_CONTROLLER_BUTTON_BACK);
    r.buttons[B::Start] = button(SDL_CONTROLLER_BUTTON_START);
    r.buttons[B::DpadUp] = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    r.buttons[B::DpadDown] = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    r.buttons[B::DpadLeft] = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    r.buttons[B::DpadRight] = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    r.leftX = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    r.leftY = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    r.leftTrigger = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    r.rightTrigger = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    return r;
}

}  // namespace

SdlPads::SdlPads(int mouseGain) : players_(mouseGain) {
    // The pads already there arrive as device events, like the ones plugged in later.
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlPads::~SdlPads() {
    for (auto& [id, open] : open_) SDL_GameControllerClose(open.controller);
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPads::handle(const SDL_Event& e, Keyboard& keyboard, std::string& note) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            note = added(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            note = removed(e.cdevice.which, keyboard);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return true;
        // A stick's reading is taken at every turn; its motion, which a worn stick sends
        // without end, does not count as input, or it would keep an idle game awake.
        case SDL_CONTROLLERAXISMOTION:
            return false;
        default:
            return false;
    }
}

std::string SdlPads::added(int deviceIndex) {
    if (!ready_) return {};
    // SDL may tell of a pad twice (one there at start-up, as the subsystem starts and as its
    // device appears): it is opened once.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (open_.count(id)) return {};
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return {};
    const std::optional<int> place = players_.connect();
    if (!place) {
        SDL_GameControllerClose(c);
        return {};
    }
    open_[id] = {c, *place};
    const char* name = SDL_GameControllerName(c);
    return padNote(*place, name ? name : "", true);
}

std::string SdlPads::removed(SDL_JoystickID id, Keyboard& keyboard) {
    const auto it = open_.find(id);
    if (it == open_.end()) return {};
    const Open open = it->second;
    const char* name = SDL_GameControllerName(open.controller);
    std::string note = padNote(open.place, name ? name : "", false);
    players_.disconnect(open.place, keyboard);
    SDL_GameControllerClose(open.controller);
    open_.erase(it);
    return note;
}

void SdlPads::turn(Keyboard& keyboard, Mouse& mouse, double seconds, bool duel) {
    for (const auto& [id, open] : open_) players_.read(open.place, readingOf(open.controller));
    players_.turn(keyboard, mouse, seconds, duel);
}

}  // namespace korv
