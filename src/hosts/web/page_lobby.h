#pragma once

#include <functional>
#include <string>

#include "hosts/net/lobby/lobby_join.h"

namespace korv {

// A page peer's way to the session of a code (--lobby with --join CODE or --watch CODE): the
// lobby's WebSocket port is asked, and the session goes to the host's web port or through the
// lobby's relay (hosts/net/peer/lobby_find.h).
LobbyPath joinPageByCode(const LobbyJoin& join, const char* option,
                         const std::function<void(const std::string&)>& say);

}  // namespace korv
