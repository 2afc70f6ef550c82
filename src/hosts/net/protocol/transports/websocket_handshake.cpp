#include "hosts/net/protocol/transports/websocket_handshake.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "hosts/net/protocol/outside_text.h"

namespace korv {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether the comma-separated list `value` holds `token` (compared without case).
bool listHolds(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (lower(trimmed(value.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// 16 bytes in base64: 22 letters of its alphabet, the last of which carries only two bits,
// and "==".
bool isKey(std::string_view key) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (key.size() != 24 || key.substr(22) != "==") return false;
    for (std::size_t i = 0; i < 22; ++i)
        if (kAlphabet.find(key[i]) == std::string_view::npos) return false;
    return kAlphabet.find(key[21]) % 16 == 0;
}

struct Head {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> fields;  // names in lower case
    // The values of `name`, joined with ", " as HTTP joins repeated fields; nothing when none.
    std::optional<std::string> field(std::string_view name) const {
        std::optional<std::string> value;
        for (const auto& [n, v] : fields)
            if (n == name) value = value ? *value + ", " + v : v;
        return value;
    }
};

std::optional<Head> parseHead(std::string_view text) {
    Head head;
    auto end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    const auto first = line.find(' ');
    const auto second = line.rfind(' ');
    if (first == std::string_view::npos || first == second) return std::nullopt;
    head.method = line.substr(0, first);
    head.target = line.substr(first + 1, second - first - 1);
    head.version = line.substr(second + 1);
    for (text.remove_prefix(end + 2); !text.empty() && !text.starts_with("\r\n");
         text.remove_prefix(end + 2)) {
        end = text.find("\r\n");
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view field = text.substr(0, end);
        const auto colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        head.fields.emplace_back(lower(field.substr(0, colon)),
                                 std::string(trimmed(field.substr(colon + 1))));
    }
    return head;
}

ReadRequest refused(int status, std::string kind, std::string reason) {
    return ReadRequest{std::nullopt, HandshakeRefusal{status, std::move(kind), std::move(reason)}};
}

std::string_view statusText(int status) {
    switch (status) {
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 426:
            return "Upgrade Required";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return "Bad Request";
    }
}

}  // namespace

ReadRequest readUpgradeRequest(std::string_view text) {
    const auto head = parseHead(text);
    if (!head || !head->version.starts_with("HTTP/"))
        return refused(400, "not HTTP", "a request that is no HTTP");
    const auto upgrade = head->field("upgrade");
    if (!upgrade || !listHolds(*upgrade, "websocket"))
        return refused(404, "plain HTTP",
                       "a plain HTTP request (the port serves the game's WebSocket only)");
    if (head->method != "GET")
        return refused(405, "method",
                       "a WebSocket asked for with " + shownOutsideText(head->method, 16) +
                           " (the game's is asked for with GET)");
    if (head->version != "HTTP/1.1")
        return refused(400, "HTTP version",
                       "a WebSocket over " + shownOutsideText(head->version, 16) +
                           " (the game's is over HTTP/1.1)");
    // Exactly "/": no query, no second slash, no escapes, which another reader might take
    // for "/" and this one does not.
    if (head->target != "/")
        return refused(
            404, "path",
            "a WebSocket for the path '" + shownOutsideText(head->target) + "' (the game's is /)");
    const auto connection = head->field("connection");
    if (!connection || !listHolds(*connection, "upgrade"))
        return refused(400, "connection", "a WebSocket asked for without Connection: Upgrade");
    const auto version = head->field("sec-websocket-version");
    if (!version) return refused(426, "version", "a WebSocket of no version (the game's is 13)");
    if (*version != "13")
        return refused(
            426, "version",
            "a WebSocket of version '" + shownOutsideText(*version, 16) + "' (the game's is 13)");
    const auto key = head->field("sec-websocket-key");
    if (!key || !isKey(*key))
        return refused(400, "key",
                       "a WebSocket key that is no 16 bytes in base64 (" +
                           (key ? std::to_string(key->size()) + " characters" : "none") + ")");
    UpgradeRequest request;
    request.key = *key;
    request.origin = head->field("origin").value_or("");
    if (const auto protocols = head->field("sec-websocket-protocol")) {
        if (!listHolds(*protocols, kWebSocketProtocol))
            return refused(400, "protocol",
                           "a WebSocket for the protocol '" + shownOutsideText(*protocols) +
                               "' (the game's is " + std::string(kWebSocketProtocol) + ")");
        request.namesProtocol = true;
    }
    return ReadRequest{request, {}};
}

std::string refusalAnswer(const HandshakeRefusal& refusal) {
    const std::string body = refusal.reason + "\n";
    std::string answer = "HTTP/1.1 " + std::to_string(refusal.status) + " " +
                         std::string(statusText(refusal.status)) +
                         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n";
    if (refusal.status == 426) answer += "Sec-WebSocket-Version: 13\r\n";
    return answer + "\r\n" + body;
}

std::string upgradeAnswer(const UpgradeRequest& request, std::string_view accept) {
    std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        std::string(accept) + "\r\n";
    if (request.namesProtocol)
        answer += "Sec-WebSocket-Protocol: " + std::string(kWebSocketProtocol) + "\r\n";
    return answer + "\r\n";
}

std::string acceptSource(std::string_view key) {
    return std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
}

}  // namespace korv
