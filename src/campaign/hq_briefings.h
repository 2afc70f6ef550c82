#pragma once

#include "state/game.h"
#include "state/screen.h"

namespace korv {

// The HQ's key "1": the next battle number, its briefing pages (each ended with Enter) and
// then the battle. A number that has no mission (only a changed slot file holds one) leads
// into the shop instead, with no page and no battle.
Screen startMission(Game& game);

}  // namespace korv
