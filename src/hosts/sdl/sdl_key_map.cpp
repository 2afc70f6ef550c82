#include "hosts/sdl/sdl_key_map.h"

namespace korv {

namespace {

// SDL numbers its scan codes by the keyboard usage ids; the shared table relies on it.
static_assert(SDL_SCANCODE_A == usage::kA && SDL_SCANCODE_0 == usage::k0);
static_assert(SDL_SCANCODE_RETURN == usage::kEnter && SDL_SCANCODE_UP == usage::kUp);
static_assert(SDL_SCANCODE_KP_PERIOD == usage::kKeypadPeriod);
static_assert(SDL_SCANCODE_NONUSBACKSLASH == usage::kNonUsBackslash);
static_assert(SDL_SCANCODE_LCTRL == usage::kLeftCtrl && SDL_SCANCODE_RALT == usage::kRightAlt);

KeyModifiers modifiersOf(Uint16 mod) {
    KeyModifiers m;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_LALT) != 0;
    // AltGr reaches us as right Alt or as the mode key, sometimes with Ctrl beside it.
    m.altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    m.numLock = (mod & KMOD_NUM) != 0;
    return m;
}

}  // namespace

bool textInputBlockedBy(Uint16 mod) {
    return blocksTextInput(modifiersOf(mod));
}

PcKey pcKeyOf(const SDL_Keysym& key) {
    return pcKeyOfUsage(key.scancode, modifiersOf(key.mod));
}

}  // namespace korv
