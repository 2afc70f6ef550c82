#include "hosts/net/protocol/transports/websocket_frames.h"

#include <wslay/wslay.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/shown_text.h"

namespace korv {
namespace {

constexpr std::size_t kLongestControlPayload = 125;

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool isControl(WebSocketOpcode op) {
    return wslay_is_ctrl_frame(static_cast<std::uint8_t>(op));
}

WebSocketEvent broken(std::string why) {
    return WebSocketEvent{WebSocketEvent::Kind::Broken, std::move(why), 0, kCloseProtocolError};
}

wslay_frame_context* frameContext(const wslay_frame_callbacks& callbacks, void* user) {
    wslay_frame_context* context = nullptr;
    if (wslay_frame_context_init(&context, &callbacks, user) != 0) throw std::bad_alloc();
    return context;
}

}  // namespace

WebSocketReader::WebSocketReader(std::size_t longestMessage) : longest_(longestMessage) {
    const wslay_frame_callbacks callbacks{nullptr, &WebSocketReader::handOver, nullptr};
    frames_ = frameContext(callbacks, this);
}

WebSocketReader::~WebSocketReader() {
    wslay_frame_context_free(frames_);
}

// wslay asks for bytes as it needs them. A header goes over a byte at a time and a payload no
// further than its frame's end, so that wslay never holds a byte of the next frame: a header
// it refuses after two bytes is then one whose first two bytes were wrong (a control frame in
// pieces or beyond 125 bytes), and one it refuses later is one whose length was written in more
// bytes than it needs or beyond 63 bits.
ssize_t WebSocketReader::handOver(std::uint8_t* into, std::size_t room, int, void* self) {
    WebSocketReader& r = *static_cast<WebSocketReader*>(self);
    const std::uint64_t most = r.inHeader_ ? 1 : r.payloadLeft_;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>({room, r.pending_.size(), most}));
    std::memcpy(into, r.pending_.data(), n);
    r.pending_.remove_prefix(n);
    if (r.inHeader_)
        r.headerBytes_ += n;
    else
        r.payloadLeft_ -= n;
    return static_cast<ssize_t>(n);  // 0: wslay waits for the next take()
}

std::vector<WebSocketEvent> WebSocketReader::take(std::string_view bytes) {
    std::vector<WebSocketEvent> events;
    pending_ = bytes;
    while (!done_) {
        const std::size_t before = pending_.size();
        wslay_frame_iocb piece{};
        const ssize_t read = wslay_frame_recv(frames_, &piece);
        if (read == WSLAY_ERR_WANT_READ) {
            if (pending_.empty() || pending_.size() == before) break;
        } else if (read < 0) {
            stop(events,
                 broken(headerBytes_ == 2
                            ? "a control frame in pieces or beyond 125 bytes"
                            : "a frame length in more bytes than it needs or beyond 63 bits"));
        } else {
            takePiece(piece, events);
        }
    }
    pending_ = {};
    return events;
}

// A piece of a frame's payload, unmasked; the first one of a frame brings its header.
void WebSocketReader::takePiece(const wslay_frame_iocb& piece,
                                std::vector<WebSocketEvent>& events) {
    if (inHeader_) {
        inHeader_ = false;
        payloadLeft_ = piece.payload_length - piece.data_length;
        if (!startFrame(piece, events)) return;
    }
    std::string& into = isControl(opcode_) ? frame_ : message_;
    into.append(reinterpret_cast<const char*>(piece.data), piece.data_length);
    if (payloadLeft_ > 0) return;
    inHeader_ = true;
    headerBytes_ = 0;
    finishFrame(events);
}

// Whether the frame whose header `piece` brings may be read; when not, the reading stops.
bool WebSocketReader::startFrame(const wslay_frame_iocb& piece,
                                 std::vector<WebSocketEvent>& events) {
    if (piece.rsv != 0)
        return stop(events, broken("a frame with reserved bits set (no extension was agreed)")),
               false;
    if (!piece.mask)
        return stop(events, broken("an unmasked frame (a page's frames are masked)")), false;
    fin_ = piece.fin;
    opcode_ = static_cast<WebSocketOpcode>(piece.opcode);
    switch (opcode_) {
        case WebSocketOpcode::Text:
        case WebSocketOpcode::Binary:
            if (inMessage_) return stop(events, broken("a new message inside another")), false;
            inMessage_ = true;
            text_ = opcode_ == WebSocketOpcode::Text;
            message_.clear();
            break;
        case WebSocketOpcode::Continuation:
            if (!inMessage_) return stop(events, broken("a continuation of no message")), false;
            break;
        case WebSocketOpcode::Close:
        case WebSocketOpcode::Ping:
        case WebSocketOpcode::Pong:
            frame_.clear();  // whole and short: wslay has seen to it
            break;
        default:
            return stop(events, broken("a frame of unknown opcode " +
                                       std::to_string(static_cast<int>(opcode_)))),
                   false;
    }
    if (!isControl(opcode_) && message_.size() + piece.payload_length > longest_) {
        stop(events,
             WebSocketEvent{WebSocketEvent::Kind::TooLong,
                            {},
                            static_cast<std::size_t>(message_.size() + piece.payload_length),
                            kCloseTooBig});
        return false;
    }
    return true;
}

void WebSocketReader::finishFrame(std::vector<WebSocketEvent>& events) {
    switch (opcode_) {
        case WebSocketOpcode::Ping:
            events.push_back({WebSocketEvent::Kind::Ping, std::move(frame_)});
            return;
        case WebSocketOpcode::Pong:
            events.push_back({WebSocketEvent::Kind::Pong, {}});
            return;
        case WebSocketOpcode::Close:
            stop(events, {WebSocketEvent::Kind::Close, std::move(frame_)});
            return;
        default:
            break;
    }
    if (!fin_) return;
    inMessage_ = false;
    if (text_ && !isUtf8(message_))
        return stop(events, WebSocketEvent{WebSocketEvent::Kind::Broken,
                                           "a text message that is no UTF-8", 0, kCloseNotUtf8});
    events.push_back({WebSocketEvent::Kind::Message, std::move(message_)});
    message_.clear();
}

void WebSocketReader::stop(std::vector<WebSocketEvent>& events, WebSocketEvent event) {
    done_ = true;
    events.push_back(std::move(event));
}

std::string webSocketFrame(WebSocketOpcode opcode, std::string_view payload) {
    std::string frame;
    const auto append = [](const std::uint8_t* bytes, std::size_t length, int,
                           void* into) -> ssize_t {
        static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(bytes), length);
        return static_cast<ssize_t>(length);
    };
    const wslay_frame_callbacks callbacks{append, nullptr, nullptr};
    wslay_frame_context* context = frameContext(callbacks, &frame);
    wslay_frame_iocb iocb{};
    iocb.fin = 1;
    iocb.opcode = static_cast<std::uint8_t>(opcode);
    iocb.payload_length = payload.size();
    iocb.data = reinterpret_cast<const std::uint8_t*>(payload.data());
    iocb.data_length = payload.size();
    // Everything goes in one call, the string taking all: short of that is a control frame
    // beyond 125 bytes, which the host never makes.
    const ssize_t sent = wslay_frame_send(context, &iocb);
    wslay_frame_context_free(context);
    if (sent != static_cast<ssize_t>(payload.size()))
        throw std::logic_error("a WebSocket frame wslay would not write");
    return frame;
}

std::string webSocketClose(std::uint16_t code, std::string_view reason) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    payload += reason.substr(0, kLongestControlPayload - 2);
    return webSocketFrame(WebSocketOpcode::Close, payload);
}

}  // namespace korv
