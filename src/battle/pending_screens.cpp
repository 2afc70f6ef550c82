// Battle entries not built yet. Each definition leaves this file when it is built.

#include "battle/battle.h"
#include "shell/screen_loop.h"

namespace korv {

Screen runBattle(Game&) {
    return screenNotBuilt(Screen::Battle);
}
void resetBattle(Game&) {}
void drawBattleScreen(Game&) {}

}  // namespace korv
