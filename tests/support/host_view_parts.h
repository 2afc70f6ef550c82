#pragma once

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_grid.h"

namespace korv::test {

// What a backend's turn is handed, owned as the services own it, for tests that give a
// backend its turns themselves.
struct HostViewParts {
    Framebuffer fb_;
    TextGrid text_{fb_};
    Keyboard keyboard_;
    Mouse mouse_;
    HostView view_{fb_, text_, keyboard_, mouse_};
};

}  // namespace korv::test
