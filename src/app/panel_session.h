// A session the player starts from the window's online panel: the options it runs with, built
// as a command line would give them and checked by the same parser.

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace korv {

// The panel's options (--host PORT, --join ADDRESS, ...) after those of the run `now` that
// still hold for a new session: the window's, the last dumps, --dir and --no-port-mapping (not
// for a peer, whose files are the host's and who maps no port), and --online, so that the panel
// shows the session once it runs. The journal of --record is the run's that ends: a new session
// does not overwrite it.
std::vector<std::string> panelSessionArguments(const Options& now,
                                               const std::vector<std::string>& panel);
// Why the program would refuse those options (the parser's message), or nothing. `startCheck`
// looks further, as the run's start would (its content found), and throws a FatalError.
std::optional<std::string> panelSessionRefusal(
    const Options& now, const std::vector<std::string>& panel,
    const std::function<void(const Options&)>& startCheck = {});

}  // namespace korv
