// korvalidy-lobby: the lobby of online sessions, a program of its own without a window or the
// game. It serves hosts and windows over ENet, pages over a WebSocket, until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/net/lobby/lobby_server.h"
#include "hosts/net/lobby/session_code.h"
#include "hosts/net/protocol/transports/enet_peer_transport.h"
#include "hosts/net/protocol/transports/system_random.h"
#include "hosts/net/protocol/transports/websocket_peer_transport.h"
#include "lobby/lobby_options.h"
#include "platform/fatal_error.h"

using namespace korv;

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) {
    stopping = 1;
}

void say(const std::string& line) {
    std::fprintf(stderr, "korvalidy-lobby: %s\n", line.c_str());
    std::fflush(stderr);
}

// How a signal ends the lobby: a flag its loop reads within its service's wait.
void catchSignals() {
    struct sigaction action {};
    action.sa_handler = stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int serve(const LobbyOptions& o) {
    const LobbyLimits limits;
    LobbyServer lobby(limits, say, systemRandomBytes());
    lobby.listen(listenEnet(o.listen, limits.mostConnections, kLongestLobbyMessage, "--port"),
                 false);
    NetAddress listen = o.listen;
    listen.port = lobby.port(0);
    say("lobby on " + describe(listen));
    NetAddress web{o.listen.host, o.webPort};
    // Pages send a few short messages: their longest is a relayed batch of the player's mouse.
    constexpr std::size_t kLongestPageMessage = 4096;
    lobby.listen(listenWebSocket(web, {}, kLongestPageMessage,
                                 static_cast<int>(kMostWebConnections), lobby.refusals()),
                 true);
    web.port = lobby.port(1);
    say("lobby for pages on " + describe(web) + " (WebSocket)");
    while (!stopping) lobby.service(std::chrono::milliseconds(50));
    say("closing");
    lobby.end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string out, err;
    const LobbyCommand command = parseLobbyOptions(args, out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    if (command.exit) return command.status;
    catchSignals();
    try {
        return serve(command.options);
    } catch (const FatalError& e) {
        say(e.what());
        return 1;
    }
}
