#include "hosts/web/page_lobby.h"

#include <emscripten/emscripten.h>

#include <string>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/peer/lobby_find.h"
#include "hosts/net/peer/lobby_list_text.h"
#include "hosts/net/peer/relayed_link.h"
#include "hosts/web/page_socket.h"

namespace korv {
namespace {

// The bytes the page's script hands the list's reader, and its answer.
std::string listBytes;
std::string listText;

std::unique_ptr<LinkToHost> connectLobbyOrHost(const NetAddress& address, const NetAddress& lobby) {
    if (address.host == lobby.host && address.port == lobby.port)
        return connectPageSocket(address, answerRelayedPings);
    return connectPageSocket(address);
}

}  // namespace

LobbyPath joinPageByCode(const LobbyJoin& join, const char* option,
                         const std::function<void(const std::string&)>& say) {
    const NetAddress lobby = join.lobby;
    return findThroughLobby(join, option, say, [&lobby](const NetAddress& address) {
        return connectLobbyOrHost(address, lobby);
    });
}

}  // namespace korv

extern "C" {

// The list's question, its length in korv_web_lobby_length().
EMSCRIPTEN_KEEPALIVE const char* korv_web_lobby_ask() {
    korv::listBytes = korv::lobbyListAsk();
    return korv::listBytes.data();
}
EMSCRIPTEN_KEEPALIVE int korv_web_lobby_length() {
    return static_cast<int>(korv::listBytes.size());
}
// Room for `length` bytes of the lobby's answer, which the script writes there; none beyond
// the longest message the lobby sends.
EMSCRIPTEN_KEEPALIVE char* korv_web_lobby_room(int length) {
    if (length < 0 || static_cast<std::size_t>(length) > korv::kLongestLobbyMessage) return nullptr;
    korv::listBytes.assign(static_cast<std::size_t>(length), '\0');
    return korv::listBytes.data();
}
// The answer written into the room, as lobby_list_text.h says: NUL-terminated UTF-8.
EMSCRIPTEN_KEEPALIVE const char* korv_web_lobby_read() {
    korv::listText = korv::lobbyListText(korv::listBytes);
    return korv::listText.c_str();
}
}  // extern "C"
