// A WebSocket's frames as the host reads them: a browser's masked frames make messages, pings
// are answered; an unmasked frame, reserved bits, an unknown opcode, a long control frame or a
// message beyond the longest end the reading at once, before their bytes are kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/net/protocol/transports/websocket_frames.h"

namespace korv {
namespace {

using Kind = WebSocketEvent::Kind;

// A client's frame: `first` its first byte (FIN, reserved bits, opcode), masked unless told.
std::string clientFrame(std::uint8_t first, std::string_view payload, bool masked = true,
                        std::optional<std::uint64_t> promised = {}) {
    const std::uint64_t length = promised.value_or(payload.size());
    std::string f(1, static_cast<char>(first));
    const char maskBit = masked ? '\x80' : '\0';
    if (length < 126) {
        f += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length < 65536) {
        f += static_cast<char>(maskBit | 126);
        f += static_cast<char>(length >> 8);
        f += static_cast<char>(length & 0xFF);
    } else {
        f += static_cast<char>(maskBit | 127);
        for (int i = 7; i >= 0; --i) f += static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    const char mask[4] = {0x37, 0x0a, 0x5c, 0x71};
    if (masked) f.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        f += masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i];
    return f;
}

TEST(WebSocketFrames, MaskedFramesMakeMessagesPiecesJoinedAndPingsAnswered) {
    WebSocketReader reader(64);
    const std::string bytes = clientFrame(0x82, "hello") + clientFrame(0x02, "wor") +
                              clientFrame(0x89, "p1") /* a ping between the pieces */ +
                              clientFrame(0x80, "ld") + clientFrame(0x81, "игра") +
                              clientFrame(0x8A, "") + clientFrame(0x82, "");
    std::vector<WebSocketEvent> events;
    // One byte at a time, as a slow link may hand them over.
    for (char c : bytes)
        for (WebSocketEvent& e : reader.take(std::string_view(&c, 1))) events.push_back(e);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::Message);
    EXPECT_EQ(events[0].data, "hello");
    EXPECT_EQ(events[1].kind, Kind::Ping);
    EXPECT_EQ(events[1].data, "p1");
    EXPECT_EQ(events[2].data, "world");
    EXPECT_EQ(events[3].data, "игра");
    EXPECT_EQ(events[4].kind, Kind::Pong);
    EXPECT_EQ(events[5].kind, Kind::Message);
    EXPECT_EQ(events[5].data, "");
    EXPECT_FALSE(reader.done());
}

struct Broken {
    const char* what;
    std::string bytes;
    Kind kind;
    std::string why;
    std::size_t bytesSaid = 0;
};

TEST(WebSocketFrames, FramesNoBrowserSendsEndTheReadingAtOnce) {
    const Broken cases[] = {
        {"unmasked", clientFrame(0x82, "hello", false), Kind::Broken,
         "an unmasked frame (a page's frames are masked)"},
        {"a reserved bit (compression never agreed)", clientFrame(0xC2, "x"), Kind::Broken,
         "a frame with reserved bits set (no extension was agreed)"},
        {"an unknown opcode", clientFrame(0x83, "x"), Kind::Broken, "a frame of unknown opcode 3"},
        {"a control frame in pieces", clientFrame(0x09, "x"), Kind::Broken,
         "a control frame in pieces or beyond 125 bytes"},
        {"a long ping", clientFrame(0x89, std::string(126, 'p')), Kind::Broken,
         "a control frame in pieces or beyond 125 bytes"},
        {"a continuation of nothing", clientFrame(0x80, "x"), Kind::Broken,
         "a continuation of no message"},
        {"a message inside another", clientFrame(0x02, "a") + clientFrame(0x82, "b"), Kind::Broken,
         "a new message inside another"},
        {"text that is no UTF-8", clientFrame(0x81, "\xc0\xaf"), Kind::Broken,
         "a text message that is no UTF-8"},
        {"a header promising a megabyte", clientFrame(0x82, "xxxx", true, 1u << 20), Kind::TooLong,
         "", 1u << 20},
        {"pieces that add up beyond the longest",
         clientFrame(0x02, std::string(40, 'a')) + clientFrame(0x80, std::string(30, 'b')),
         Kind::TooLong, "", 70},
        {"the client closes, its payload handed on", clientFrame(0x88, "\x03\xe8"), Kind::Close,
         "\x03\xe8"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        WebSocketReader reader(64);
        auto events = reader.take(c.bytes + clientFrame(0x82, "after"));
        ASSERT_FALSE(events.empty());
        const WebSocketEvent& last = events.back();
        EXPECT_EQ(last.kind, c.kind);
        EXPECT_EQ(last.data, c.why);
        EXPECT_EQ(last.bytes, c.bytesSaid);
        EXPECT_TRUE(reader.done());
        EXPECT_TRUE(reader.take(clientFrame(0x82, "more")).empty());
    }
}

TEST(WebSocketFrames, TheHostsFramesAreUnmaskedAndFinal) {
    EXPECT_EQ(webSocketFrame(WebSocketOpcode::Binary, "ab"), std::string("\x82\x02"
                                                                         "ab",
                                                                         4));
    EXPECT_EQ(webSocketFrame(WebSocketOpcode::Binary, std::string(300, 'x')).substr(0, 4),
              std::string("\x82\x7e\x01\x2c", 4));
    EXPECT_EQ(webSocketFrame(WebSocketOpcode::Binary, std::string(70000, 'x')).substr(0, 10),
              std::string("\x82\x7f\0\0\0\0\0\x01\x11\x70", 10));
    EXPECT_EQ(webSocketClose(1000), std::string("\x88\x02\x03\xe8", 4));
}

}  // namespace
}  // namespace korv
