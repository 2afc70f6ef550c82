#pragma once

#include <string>
#include <string_view>

namespace korv {

// The Sec-WebSocket-Key of an upgrade request and the Sec-WebSocket-Accept that answers it,
// through libwebsockets' base64 and SHA-1 (apart from the request's reader: libwebsockets'
// header and http-parser's cannot be included together).

// 16 bytes in base64, written as an encoder writes them.
bool isWebSocketKey(std::string_view key);

// The Sec-WebSocket-Accept value of `key`: the SHA-1 of acceptSource(key), in base64.
std::string webSocketAccept(std::string_view key);

}  // namespace korv
