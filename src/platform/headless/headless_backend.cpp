/*
 * Advances the virtual clock before delivering input, so input sees the new time.
 */
#include "platform/headless/headless_backend.h"

namespace korv {

void HeadlessBackend::turn(HostView& view, bool) {
    now_ += kTurnSeconds;
    if (input_) input_->deliver(now_, view);
}

}  // namespace korv
