#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "hosts/net/lobby/lobby_join.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// A page's way to a session it knows by code, over links that only carry whole messages (a
// page cannot send first from a socket of its own, so there is no punching): the lobby's web
// port is asked where the session is; a host with a web port of its own is joined there
// straight ("direct"), else, or when that port does not answer within kDirectPathTime, the
// session goes through the lobby's relay over the same connection ("relayed").
//
// `connect` opens a link to an address: to the lobby, then perhaps to the host's web port.
using ConnectLink = std::function<std::unique_ptr<LinkToHost>(const NetAddress&)>;

// How long the lobby has to take the connection and answer each question.
inline constexpr std::chrono::seconds kLobbyAnswerTime{5};

// A FatalError, with the lobby's reason escaped, when the lobby does not answer, refuses, or
// names a session of another version or content.
LobbyPath findThroughLobby(const LobbyJoin& join, const char* option,
                           const std::function<void(const std::string&)>& say,
                           const ConnectLink& connect);

// "a.b.c.d" of an endpoint, without the port.
std::string ipText(const Endpoint& endpoint);

}  // namespace korv
