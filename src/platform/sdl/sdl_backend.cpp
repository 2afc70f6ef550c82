/*
 * Refuses every request for a window by throwing a FatalError, whatever the options.
 */
#include "platform/sdl/sdl_backend.h"

#include "platform/fatal_error.h"

namespace korv {

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions&) {
    throw FatalError("the window backend is not built yet; use --headless");
}

}  // namespace korv
