#include "hosts/net/protocol/transports/websocket_frames.h"

#include <algorithm>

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
    return static_cast<std::uint8_t>(op) >= 0x8;
}

WebSocketEvent broken(std::string why) {
    return WebSocketEvent{WebSocketEvent::Kind::Broken, std::move(why), 0, kCloseProtocolError};
}

}  // namespace

std::vector<WebSocketEvent> WebSocketReader::take(std::string_view bytes) {
    std::vector<WebSocketEvent> events;
    while (!done_ && !bytes.empty()) {
        if (!inFrame_) {
            header_ += bytes.front();
            bytes.remove_prefix(1);
            if (!readHeader(events)) continue;
            if (left_ == 0) finishFrame(events);
            continue;
        }
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
        std::string& into = isControl(opcode_) ? frame_ : message_;
        for (std::size_t i = 0; i < n; ++i)
            into += static_cast<char>(bytes[i] ^ mask_[masked_++ % 4]);
        bytes.remove_prefix(n);
        left_ -= n;
        if (left_ == 0) finishFrame(events);
    }
    return events;
}

// True once header_ holds a whole header, which it then takes in; false while it needs more.
bool WebSocketReader::readHeader(std::vector<WebSocketEvent>& events) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(header_[i]); };
    if (header_.size() < 2) return false;
    const std::size_t lengthBytes = (byte(1) & 0x7F) == 126 ? 2 : (byte(1) & 0x7F) == 127 ? 8 : 0;
    const std::size_t size = 2 + lengthBytes + 4;
    if (header_.size() < size) {
        // What the first two bytes say is checked at once: an unmasked frame goes no further.
        if (header_.size() == 2) {
            if (byte(0) & 0x70) {
                stop(events, broken("a frame with reserved bits set (no extension was agreed)"));
                return false;
            }
            if (!(byte(1) & 0x80)) {
                stop(events, broken("an unmasked frame (a page's frames are masked)"));
                return false;
            }
        }
        return false;
    }
    fin_ = byte(0) & 0x80;
    opcode_ = static_cast<WebSocketOpcode>(byte(0) & 0x0F);
    std::uint64_t length = byte(1) & 0x7F;
    if (lengthBytes) {
        length = 0;
        for (std::size_t i = 0; i < lengthBytes; ++i) length = length << 8 | byte(2 + i);
    }
    for (int i = 0; i < 4; ++i) mask_[i] = byte(2 + lengthBytes + i);
    header_.clear();
    masked_ = 0;
    left_ = length;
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
            if (!fin_ || length > kLongestControlPayload)
                return stop(events, broken("a control frame in pieces or beyond 125 bytes")), false;
            frame_.clear();
            break;
        default:
            return stop(events, broken("a frame of unknown opcode " +
                                       std::to_string(static_cast<int>(opcode_)))),
                   false;
    }
    if (!isControl(opcode_) && message_.size() + length > longest_) {
        stop(events, WebSocketEvent{WebSocketEvent::Kind::TooLong,
                                    {},
                                    static_cast<std::size_t>(message_.size() + length),
                                    kCloseTooBig});
        return false;
    }
    inFrame_ = true;
    return true;
}

void WebSocketReader::finishFrame(std::vector<WebSocketEvent>& events) {
    inFrame_ = false;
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
    std::string frame(1, static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
    const std::uint64_t length = payload.size();
    if (length < 126) {
        frame += static_cast<char>(length);
    } else if (length < 65536) {
        frame += static_cast<char>(126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xFF);
    } else {
        frame += static_cast<char>(127);
        for (int i = 7; i >= 0; --i) frame += static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return frame + std::string(payload);
}

std::string webSocketClose(std::uint16_t code, std::string_view reason) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    payload += reason.substr(0, kLongestControlPayload - 2);
    return webSocketFrame(WebSocketOpcode::Close, payload);
}

}  // namespace korv
