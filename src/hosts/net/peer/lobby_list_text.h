#pragma once

#include <string>
#include <string_view>

namespace korv {

// The page's list of a lobby's open sessions: its script holds the WebSocket and the form, the
// lobby's bytes are read here, by the one reader of the lobby's messages. The answer is plain
// lines of tab-separated fields that the script only splits, every text from outside escaped
// (no tab, no line break, no control byte in a field):
//
//   sessions                          then a line a session:
//   K7Q2MX<tab>free<tab>3<tab>1.11    code, free or taken (the player's seat), peers, version
//
//   refused<tab>REASON                the lobby refused (its reason, escaped)
//   unreadable<tab>WHY                bytes that are no list
std::string lobbyListText(std::string_view bytes);

// The question that asks a lobby for its list.
std::string lobbyListAsk();

}  // namespace korv
