#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The one request the web port answers: "GET / HTTP/1.1" asking for a WebSocket of version 13
// with a key of 16 bytes in base64, as every browser sends it. Anything else is refused with an
// HTTP status and a short reason, which the host's log says too: strict, so that what the port
// lets through is only what the game's page sends.
inline constexpr std::string_view kWebSocketProtocol = "korvalidy";

struct UpgradeRequest {
    std::string key;             // Sec-WebSocket-Key, checked
    std::string origin;          // empty: the request named none
    bool namesProtocol = false;  // it asked for the game's protocol by name (a page does)
};

struct HandshakeRefusal {
    int status = 400;
    std::string kind;    // what was wrong, for counting the log's lines
    std::string reason;  // for the log and the answer's body; what was sent shown escaped
};

struct ReadRequest {
    std::optional<UpgradeRequest> request;
    HandshakeRefusal refusal;  // when there is no request
};

// Reads a request's head: everything up to and with its blank line.
ReadRequest readUpgradeRequest(std::string_view head);

// The answer to a refused request, the connection closing after it.
std::string refusalAnswer(const HandshakeRefusal& refusal);

// The answer that opens the WebSocket, given the Sec-WebSocket-Accept value of its key.
std::string upgradeAnswer(const UpgradeRequest& request, std::string_view accept);

// The text whose SHA-1 in base64 is the Sec-WebSocket-Accept of `key`.
std::string acceptSource(std::string_view key);

}  // namespace korv
