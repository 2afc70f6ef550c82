// Stub: the save slots are being built.
#include <cstdio>

#include "campaign/campaign_screens.h"
#include "platform/fatal_error.h"

namespace korv {

void saveToSlot(Game&) {}
bool loadFromSlot(Game&) {
    std::puts("korvalidy: the load dialog is not built yet; the run ends here.");
    throw QuitRequest();
}

}  // namespace korv
