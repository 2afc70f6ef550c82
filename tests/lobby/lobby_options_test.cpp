// The lobby program's command line: its ports, their defaults, and what it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_options.h"

namespace korv {
namespace {

struct Case {
    const char* what;
    std::vector<std::string_view> args;
    std::string host;
    std::uint16_t port, webPort;
    int exitStatus;  // -1: it runs
    const char* said;
};

TEST(LobbyOptions, PortsDefaultsAndRefusals) {
    const std::vector<Case> cases = {
        {"nothing", {}, "", kUsualLobbyPort, kUsualLobbyWebPort, -1, ""},
        {"an address and a port",
         {"--port", "127.0.0.1:0"},
         "127.0.0.1",
         0,
         kUsualLobbyWebPort,
         -1,
         ""},
        {"inline values", {"--port=4000", "--web-port=0"}, "", 4000, 0, -1, ""},
        {"help", {"--help"}, "", 0, 0, 0, ""},
        {"version", {"--version"}, "", 0, 0, 0, ""},
        {"an unknown option", {"--host", "1"}, "", 0, 0, 2, "unknown option '--host'"},
        {"a port beyond the range",
         {"--port", "70000"},
         "",
         0,
         0,
         2,
         "--port: '70000' is not a port from 0 to 65535"},
        {"no value", {"--web-port"}, "", 0, 0, 2, "--web-port needs a value"},
        {"a web port with an address",
         {"--web-port", "1.2.3.4:5"},
         "",
         0,
         0,
         2,
         "--web-port takes a port alone"},
        {"help with a value", {"--help=1"}, "", 0, 0, 2, "--help takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, err;
        const LobbyCommand command = parseLobbyOptions(c.args, out, err);
        if (c.exitStatus < 0) {
            EXPECT_FALSE(command.exit) << err;
            EXPECT_EQ(command.options.listen.host, c.host);
            EXPECT_EQ(command.options.listen.port, c.port);
            EXPECT_EQ(command.options.webPort, c.webPort);
            continue;
        }
        EXPECT_TRUE(command.exit);
        EXPECT_EQ(command.status, c.exitStatus);
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        if (c.exitStatus == 0) {
            EXPECT_NE(out.find("korvalidy-lobby"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace korv
