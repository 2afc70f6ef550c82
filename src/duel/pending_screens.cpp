// Duel screens not built yet. Each definition leaves this file when its screen is built.

#include "duel/duel_screens.h"
#include "shell/screen_loop.h"

namespace korv {

Screen setUpDuel(Game&) {
    return screenNotBuilt(Screen::DuelSetup);
}
Screen runDuel(Game&) {
    return screenNotBuilt(Screen::Duel);
}
Screen showDuelResult(Game&) {
    return screenNotBuilt(Screen::DuelResult);
}

}  // namespace korv
