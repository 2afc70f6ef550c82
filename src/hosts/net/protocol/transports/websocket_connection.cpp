#include "hosts/net/protocol/transports/websocket_connection.h"

#include <sys/socket.h>

namespace korv {

void WebSocketLink::send(std::string_view message) {
    connection_.queue(webSocketFrame(WebSocketOpcode::Binary, message));
}

void WebSocketLink::closeLater() {
    connection_.closeAfter(webSocketClose(kCloseNormal), WebSocketConnection::Clock::now());
}

void WebSocketConnection::queue(std::string_view bytes) {
    if (state == State::Closing || state == State::Lingering) return;
    // libwebsockets may write its own header before the bytes.
    std::string out(LWS_PRE, '\0');
    out += bytes;
    out_.push_back(std::move(out));
    lws_callback_on_writable(wsi);
}

void WebSocketConnection::closeAfter(std::string_view last, Clock::time_point now) {
    if (state == State::Closing || state == State::Lingering) return;
    queue(last);
    state = State::Closing;
    closingSince = now;
}

void WebSocketConnection::killNow() {
    lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
}

bool WebSocketConnection::writeNext(Clock::time_point now) {
    if (out_.empty()) {
        if (state != State::Closing) return true;
        // All is written: the end of this side, then what the page still sends is dropped.
        ::shutdown(lws_get_socket_fd(wsi), SHUT_WR);
        state = State::Lingering;
        closingSince = now;
        return true;
    }
    std::string& bytes = out_.front();
    const std::size_t size = bytes.size() - LWS_PRE;
    const int written = lws_write(wsi, reinterpret_cast<unsigned char*>(bytes.data()) + LWS_PRE,
                                  size, LWS_WRITE_RAW);
    out_.pop_front();
    if (written < static_cast<int>(size)) return false;
    if (!out_.empty() || state == State::Closing) lws_callback_on_writable(wsi);
    return true;
}

}  // namespace korv
