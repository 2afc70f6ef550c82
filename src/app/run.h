// One run of the game: its directories, its session stack on the host the main chose, the
// screens, and the way the run ended.

#pragma once

#include "app/host_choice.h"
#include "app/options.h"

namespace korv {

// Runs the game once as the options say and returns the exit status, the end said on stderr
// and reported to a page. A FatalError or another exception only when the run could not start
// (the window could not be opened, the host not reached).
int run(const Options& o, const HostChoice& choice);

}  // namespace korv
