// Stub: the shop is being built.
#include "campaign/campaign_screens.h"

namespace korv {

Screen runShop(Game& game) {
    return enterHq(game);
}

}  // namespace korv
