// Stub: the HQ is being built.
#include <cstdio>

#include "campaign/campaign_screens.h"

namespace korv {

Screen enterHq(Game&) {
    std::puts("korvalidy: the HQ is not built yet; the run ends here.");
    return Screen::Exit;
}
Screen showHq(Game& game) {
    return enterHq(game);
}

}  // namespace korv
