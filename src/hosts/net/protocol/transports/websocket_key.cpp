#include "hosts/net/protocol/transports/websocket_key.h"

#include <libwebsockets.h>

#include "hosts/net/protocol/transports/websocket_handshake.h"

namespace korv {

// What decodes to 16 bytes and encodes back to the same text. The second half refuses what
// a lenient decoder lets through: the URL-safe letters, bits past the 16th byte, no "==".
bool isWebSocketKey(std::string_view key) {
    std::string bytes(key.size() + 1, '\0');
    const int length = lws_b64_decode_string_len(key.data(), static_cast<int>(key.size()),
                                                 bytes.data(), static_cast<int>(bytes.size()));
    if (length != 16) return false;
    char encoded[32] = "";
    lws_b64_encode_string(bytes.data(), length, encoded, sizeof encoded);
    return key == encoded;
}

std::string webSocketAccept(std::string_view key) {
    const std::string source = acceptSource(key);
    unsigned char digest[20];
    lws_SHA1(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest);
    char encoded[40];
    lws_b64_encode_string(reinterpret_cast<const char*>(digest), sizeof digest, encoded,
                          sizeof encoded);
    return encoded;
}

}  // namespace korv
