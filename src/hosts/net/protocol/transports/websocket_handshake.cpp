#include "hosts/net/protocol/transports/websocket_handshake.h"

#include <http_parser.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "hosts/net/protocol/outside_text.h"
#include "hosts/net/protocol/transports/websocket_key.h"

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

struct Head {
    std::string method, target, version;
    std::vector<std::pair<std::string, std::string>> fields;  // names in lower case
    bool upgrade = false;  // Upgrade and Connection: Upgrade, as http-parser reads them
    // The values of `name`, joined with ", " as HTTP joins repeated fields; nothing when none.
    std::optional<std::string> field(std::string_view name) const {
        std::optional<std::string> value;
        for (const auto& [n, v] : fields)
            if (n == name) value = value ? *value + ", " + v : v;
        return value;
    }
};

// What http-parser hands over while it reads a head, kept as it was sent.
struct HeadReading {
    Head head;
    bool inValue = false;
    bool complete = false;

    static HeadReading& of(http_parser* parser) { return *static_cast<HeadReading*>(parser->data); }
    static int url(http_parser* parser, const char* at, std::size_t length) {
        of(parser).head.target.append(at, length);
        return 0;
    }
    // The head is read whole, so a name comes in one piece, and a value too unless it goes on
    // over a second line, which no browser writes: refused.
    static int fieldName(http_parser* parser, const char* at, std::size_t length) {
        HeadReading& r = of(parser);
        r.head.fields.emplace_back(lower(std::string_view(at, length)), std::string());
        r.inValue = false;
        return 0;
    }
    static int fieldValue(http_parser* parser, const char* at, std::size_t length) {
        HeadReading& r = of(parser);
        if (r.inValue) return 1;
        r.inValue = true;
        r.head.fields.back().second = trimmed(std::string_view(at, length));
        return 0;
    }
    // The head ends here; what follows is no part of it.
    static int headEnds(http_parser* parser) {
        of(parser).complete = true;
        http_parser_pause(parser, 1);
        return 0;
    }
};

// Every line ends in CRLF, as a browser writes it: http-parser takes a bare LF for a line's end
// too (a CR alone it refuses itself).
bool linesEndInCrLf(std::string_view text) {
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r') return false;
    return true;
}

struct ReadHead {
    std::optional<Head> head;
    std::optional<std::string> badTarget;  // a target http-parser refused, as it was sent
};

ReadHead readHead(std::string_view text) {
    HeadReading reading;
    http_parser_settings settings{};
    settings.on_url = &HeadReading::url;
    settings.on_header_field = &HeadReading::fieldName;
    settings.on_header_value = &HeadReading::fieldValue;
    settings.on_headers_complete = &HeadReading::headEnds;
    http_parser parser;
    http_parser_init(&parser, HTTP_REQUEST);
    parser.data = &reading;
    const std::size_t read = http_parser_execute(&parser, &settings, text.data(), text.size());
    const auto error = HTTP_PARSER_ERRNO(&parser);
    // A byte no URL holds (a control byte, say) stops http-parser at it; the refusal still
    // names the target as sent, which runs to the next space or the line's end.
    if (error == HPE_INVALID_URL) {
        const auto begin = text.find_last_of(" \r\n", read);
        const auto end = text.find_first_of(" \r\n", read);
        const std::size_t from = begin == std::string_view::npos ? 0 : begin + 1;
        return {std::nullopt, std::string(text.substr(from, end - from))};
    }
    if ((error != HPE_OK && error != HPE_PAUSED) || !reading.complete || !linesEndInCrLf(text))
        return {};
    Head& head = reading.head;
    head.method = http_method_str(static_cast<http_method>(parser.method));
    head.version =
        "HTTP/" + std::to_string(parser.http_major) + "." + std::to_string(parser.http_minor);
    head.upgrade = parser.upgrade;
    // The request line exactly as these parts make it: no second space, no blank line before.
    if (!text.starts_with(head.method + " " + head.target + " " + head.version + "\r\n")) return {};
    return {std::move(head), std::nullopt};
}

ReadRequest refused(int status, std::string kind, std::string reason) {
    return ReadRequest{std::nullopt, HandshakeRefusal{status, std::move(kind), std::move(reason)}};
}

std::string pathRefusal(std::string_view target) {
    return "a WebSocket for the path '" + shownOutsideText(target) + "' (the game's is /)";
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
    const ReadHead read = readHead(text);
    if (read.badTarget) return refused(404, "path", pathRefusal(*read.badTarget));
    if (!read.head) return refused(400, "not HTTP", "a request that is no HTTP");
    const Head& head = *read.head;
    const auto upgrade = head.field("upgrade");
    if (!upgrade || !listHolds(*upgrade, "websocket"))
        return refused(404, "plain HTTP",
                       "a plain HTTP request (the port serves the game's WebSocket only)");
    if (head.method != "GET")
        return refused(405, "method",
                       "a WebSocket asked for with " + shownOutsideText(head.method, 16) +
                           " (the game's is asked for with GET)");
    if (head.version != "HTTP/1.1")
        return refused(400, "HTTP version",
                       "a WebSocket over " + shownOutsideText(head.version, 16) +
                           " (the game's is over HTTP/1.1)");
    // Exactly "/", as sent: no query, no second slash, no escapes, which another reader might
    // take for "/" and this one does not.
    if (head.target != "/") return refused(404, "path", pathRefusal(head.target));
    if (!head.upgrade)
        return refused(400, "connection", "a WebSocket asked for without Connection: Upgrade");
    const auto version = head.field("sec-websocket-version");
    if (!version) return refused(426, "version", "a WebSocket of no version (the game's is 13)");
    if (*version != "13")
        return refused(
            426, "version",
            "a WebSocket of version '" + shownOutsideText(*version, 16) + "' (the game's is 13)");
    const auto key = head.field("sec-websocket-key");
    if (!key || !isWebSocketKey(*key))
        return refused(400, "key",
                       "a WebSocket key that is no 16 bytes in base64 (" +
                           (key ? std::to_string(key->size()) + " characters" : "none") + ")");
    UpgradeRequest request;
    request.key = *key;
    request.origin = head.field("origin").value_or("");
    if (const auto protocols = head.field("sec-websocket-protocol")) {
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
