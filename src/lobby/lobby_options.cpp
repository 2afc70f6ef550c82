#include "lobby/lobby_options.h"

#include <charconv>

namespace korv {
namespace {

constexpr std::string_view kHelp =
    "usage: korvalidy-lobby [--port [ADDR:]PORT] [--web-port PORT]\n"
    "\n"
    "The lobby of Korvalidy's online sessions: a host started with --lobby lists its\n"
    "session here and gets a code, a peer finds the session by its code, and when no\n"
    "direct path between them answers, the lobby relays the session's messages.\n"
    "It keeps no file and needs no privilege.\n"
    "\n"
    "  --port [ADDR:]PORT  hosts and windows come over UDP on PORT (31868 is the\n"
    "                      usual one; 0: any free one, named on stderr), on ADDR\n"
    "                      alone when given\n"
    "  --web-port PORT     pages come over a WebSocket on PORT (31869 is the usual\n"
    "                      one; 0: any free one, named on stderr)\n"
    "  --help              print this and exit\n"
    "  --version           print the version and exit\n";

LobbyCommand fail(std::string& err, const std::string& why) {
    err = "korvalidy-lobby: " + why + " (see --help)\n";
    return {{}, true, 2};
}

}  // namespace

LobbyCommand parseLobbyOptions(std::span<const std::string_view> args, std::string& out,
                               std::string& err) {
    LobbyCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool hasValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "--version") {
            if (hasValue) return fail(err, std::string(arg) + " takes no value");
            out = arg == "--help" ? std::string(kHelp)
                                  : std::string("korvalidy-lobby ") + KORVALIDY_VERSION + "\n";
            return {{}, true, 0};
        }
        if (arg != "--port" && arg != "--web-port")
            return fail(err, "unknown option '" + std::string(arg) + "'");
        if (!hasValue) {
            if (i + 1 == args.size()) return fail(err, std::string(arg) + " needs a value");
            value = args[++i];
        }
        std::string why;
        const auto address = parseListenAddress(value, why);
        if (!address) return fail(err, std::string(arg) + ": " + why);
        if (arg == "--port") {
            command.options.listen = *address;
        } else {
            if (!address->host.empty()) return fail(err, "--web-port takes a port alone");
            command.options.webPort = address->port;
        }
    }
    return command;
}

}  // namespace korv
