#include "hosts/net/peer/lobby_list_text.h"

#include <variant>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/outside_text.h"

namespace korv {

std::string lobbyListText(std::string_view bytes) {
    const DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    if (!decoded.message) return "unreadable\t" + shownOutsideText(decoded.error, 200);
    if (const auto* refusal = std::get_if<LobbyRefusal>(&*decoded.message))
        return "refused\t" + shownOutsideText(refusal->reason, kLongestLobbyReason);
    const auto* list = std::get_if<SessionList>(&*decoded.message);
    if (!list) return "unreadable\tanother message than a list";
    std::string text = "sessions";
    // The code is of the code's alphabet (the reader checks it), the numbers are ours: only
    // the version is the host's own text.
    for (const ListedSession& s : list->sessions)
        text += "\n" + s.code + "\t" + (s.seatFree ? "free" : "taken") + "\t" +
                std::to_string(s.peers) + "\t" +
                shownOutsideText(s.gameVersion, kLongestLobbyVersion);
    return text;
}

std::string lobbyListAsk() {
    return encodeLobbyMessage(ListAsk{});
}

}  // namespace korv
