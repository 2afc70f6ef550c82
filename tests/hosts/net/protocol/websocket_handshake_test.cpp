// The web port's handshake: what a browser sends opens the game's WebSocket; every other
// request is refused with a status and a reason that names what is wrong.

#include <gtest/gtest.h>

#include <string>

#include "hosts/net/protocol/transports/websocket_handshake.h"

namespace korv {
namespace {

constexpr const char* kKey = "dGhlIHNhbXBsZSBub25jZQ==";

// A browser's request, with one line replaced or left out.
std::string request(std::string requestLine = "GET / HTTP/1.1", std::string version = "13",
                    std::string key = kKey, std::string extra = "") {
    std::string r = requestLine + "\r\nHost: 127.0.0.1:8001\r\nUpgrade: websocket\r\n" +
                    "Connection: keep-alive, Upgrade\r\nOrigin: http://127.0.0.1:8000\r\n";
    if (!version.empty()) r += "Sec-WebSocket-Version: " + version + "\r\n";
    if (!key.empty()) r += "Sec-WebSocket-Key: " + key + "\r\n";
    return r + extra + "\r\n";
}

TEST(WebSocketHandshake, ABrowsersRequestOpensTheGamesWebSocket) {
    const ReadRequest read =
        readUpgradeRequest(request("GET / HTTP/1.1", "13", kKey,
                                   "Sec-WebSocket-Protocol: korvalidy\r\nSec-WebSocket-Extensions: "
                                   "permessage-deflate; client_max_window_bits\r\n"));
    ASSERT_TRUE(read.request) << read.refusal.reason;
    EXPECT_EQ(read.request->key, kKey);
    EXPECT_EQ(read.request->origin, "http://127.0.0.1:8000");
    // No extension is agreed; the protocol asked for is named back.
    EXPECT_EQ(upgradeAnswer(*read.request, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo="),
              "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
              "Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"
              "Sec-WebSocket-Protocol: korvalidy\r\n\r\n");
    EXPECT_EQ(acceptSource(kKey), std::string(kKey) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
}

struct Refused {
    const char* what;
    std::string head;
    int status;
    std::string reason;
};

TEST(WebSocketHandshake, EveryOtherRequestIsRefusedWithItsReason) {
    const auto path = [](const std::string& p) {
        return "a WebSocket for the path '" + p + "' (the game's is /)";
    };
    const std::string badKey = "a WebSocket key that is no 16 bytes in base64";
    const Refused cases[] = {
        {"a second slash", request("GET // HTTP/1.1"), 404, path("//")},
        {"a query", request("GET /?a=b HTTP/1.1"), 404, path("/?a=b")},
        {"escaped dots", request("GET /%2e%2e/ HTTP/1.1"), 404, path("/%2e%2e/")},
        {"a file", request("GET /td.dat HTTP/1.1"), 404, path("/td.dat")},
        {"an escape in the path", request("GET /\x1b[31m HTTP/1.1"), 404, path("/\\x1b[31m")},
        {"version 99", request("GET / HTTP/1.1", "99"), 426,
         "a WebSocket of version '99' (the game's is 13)"},
        {"no version", request("GET / HTTP/1.1", ""), 426,
         "a WebSocket of no version (the game's is 13)"},
        {"two versions", request("GET / HTTP/1.1", "13", kKey, "Sec-WebSocket-Version: 8\r\n"), 426,
         "a WebSocket of version '13, 8' (the game's is 13)"},
        {"a key of 3 bytes", request("GET / HTTP/1.1", "13", "abc"), 400,
         badKey + " (3 characters)"},
        {"no key", request("GET / HTTP/1.1", "13", ""), 400, badKey + " (none)"},
        {"a key of 17 bytes", request("GET / HTTP/1.1", "13", "AAAAAAAAAAAAAAAAAAAAAAA="), 400,
         badKey + " (24 characters)"},
        {"a key with bits past 16 bytes",
         request("GET / HTTP/1.1", "13", "AAAAAAAAAAAAAAAAAAAAAB=="), 400,
         badKey + " (24 characters)"},
        {"a key outside base64", request("GET / HTTP/1.1", "13", "AAAAAAAAAAAAAAAAAAAA-A=="), 400,
         badKey + " (24 characters)"},
        {"another protocol",
         request("GET / HTTP/1.1", "13", kKey, "Sec-WebSocket-Protocol: chat\r\n"), 400,
         "a WebSocket for the protocol 'chat' (the game's is korvalidy)"},
        {"POST", request("POST / HTTP/1.1"), 405,
         "a WebSocket asked for with POST (the game's is asked for with GET)"},
        {"HTTP/1.0", request("GET / HTTP/1.0"), 400,
         "a WebSocket over HTTP/1.0 (the game's is over HTTP/1.1)"},
        {"no Connection: Upgrade",
         "GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
         "Sec-WebSocket-Key: " +
             std::string(kKey) + "\r\n\r\n",
         400, "a WebSocket asked for without Connection: Upgrade"},
        {"plain HTTP", "GET /td.dat HTTP/1.1\r\nHost: x\r\n\r\n", 404,
         "a plain HTTP request (the port serves the game's WebSocket only)"},
        {"no HTTP", "\x16\x03\x01 hello\r\n\r\n", 400, "a request that is no HTTP"},
        {"a field without a colon", "GET / HTTP/1.1\r\nUpgrade websocket\r\n\r\n", 400,
         "a request that is no HTTP"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadRequest read = readUpgradeRequest(c.head);
        ASSERT_FALSE(read.request);
        EXPECT_EQ(read.refusal.status, c.status);
        EXPECT_EQ(read.refusal.reason, c.reason);
        const std::string answer = refusalAnswer(read.refusal);
        EXPECT_EQ(answer.substr(0, 13), "HTTP/1.1 " + std::to_string(c.status) + " ");
        EXPECT_TRUE(answer.ends_with("\r\n\r\n" + c.reason + "\n")) << answer;
    }
}

TEST(WebSocketHandshake, AnUnknownVersionIsToldWhichOneTheHostSpeaks) {
    const std::string answer =
        refusalAnswer(readUpgradeRequest(request("GET / HTTP/1.1", "8")).refusal);
    EXPECT_NE(answer.find("\r\nSec-WebSocket-Version: 13\r\n"), std::string::npos) << answer;
}

}  // namespace
}  // namespace korv
