#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "hosts/net/lobby/lobby_join.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// A window's link to the session of a code: asks the lobby where the host is (the lobby tells
// the host where this peer is, and both send first), connects from the same socket straight to
// the host's mapped port or to its address as the lobby sees it, and, when neither answers
// within kDirectPathTime, has the lobby relay the session's messages. `what` (--join, --watch)
// names the option in messages; `say` gets the path found. A FatalError, with the lobby's
// reason or the mismatch, when there is no session to join.
LobbyPath joinByCode(const LobbyJoin& join, const char* what,
                     const std::function<void(const std::string&)>& say);

// The open sessions at `lobby`, the newest first; a FatalError when it does not answer within
// `wait` or refuses.
std::vector<ListedSession> listSessions(const NetAddress& lobby,
                                        std::chrono::milliseconds wait = std::chrono::seconds(5));

}  // namespace korv
