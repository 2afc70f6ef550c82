// --last-text and --last-shot: the screen as it stands, whatever ended the run.

#pragma once

#include "app/options.h"
#include "platform/screen_services.h"

namespace korv {

// Writes the dumps the options ask for; a dump that cannot be written is said on stderr and
// makes the status kExitFatal, without keeping the other from being written. 0 otherwise.
int writeLastDumps(const Options& o, ScreenServices& services);

}  // namespace korv
