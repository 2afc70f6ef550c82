#pragma once

// The game's real ship pictures, loaded from the built content into a game's sprite buffers,
// for tests and benchmarks that should move the real sprites.

#include <filesystem>

#include "assets/models.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"

namespace korv::test {

// False, and nothing loaded, when the pictures are not built.
inline bool loadRealPictures(Game& game) {
    const std::filesystem::path dir = KORVALIDY_GAME_DIR;
    if (!std::filesystem::exists(dir / "tiklo.shp")) return false;
    HeadlessBackend backend;
    ScreenServices loader(backend, dir);
    loader.setMode();
    Game scratch(loader);
    loadModels(scratch);
    game.sprites = scratch.sprites;
    return true;
}

}  // namespace korv::test
