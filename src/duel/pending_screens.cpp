// Duel screens not built yet. Each definition leaves this file when its screen is built.

#include <cstdio>

#include "duel/duel_screens.h"

namespace korv {
namespace {

Screen notBuilt(const char* name) {
    std::printf("korvalidy: the %s screen is not built yet; the run ends here.\n", name);
    std::fflush(stdout);
    return Screen::Exit;
}

}  // namespace

Screen setUpDuel(Game&) {
    return notBuilt("duel set-up");
}
Screen runDuel(Game&) {
    return notBuilt("duel");
}
Screen showDuelResult(Game&) {
    return notBuilt("duel result");
}

}  // namespace korv
