#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// The frames of a WebSocket as its server reads and writes them. A client's frames are masked
// (RFC 6455 requires it, every browser does it: an unmasked one is no browser's); no extension
// is agreed, so no reserved bit is set; control frames are short and whole. A message is
// joined from its frames, and one longer than the longest is reported as soon as a frame's
// header shows it, before its bytes are kept.
enum class WebSocketOpcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the host sends.
inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseProtocolError = 1002;
inline constexpr std::uint16_t kCloseNotUtf8 = 1007;
inline constexpr std::uint16_t kCloseTooBig = 1009;

struct WebSocketEvent {
    enum class Kind {
        Message,  // a whole data message, in `data`
        Ping,     // answered with a Pong of `data`
        Pong,
        Close,    // the client closes, `data` its close frame's payload (code and reason)
        TooLong,  // a message of at least `bytes` bytes: nothing more is read
        Broken,   // a frame no client may send, `data` saying why: nothing more is read
    };
    Kind kind;
    std::string data;
    std::size_t bytes = 0;
    std::uint16_t closeCode = 0;  // what to close with, for TooLong and Broken
};

class WebSocketReader {
  public:
    explicit WebSocketReader(std::size_t longestMessage) : longest_(longestMessage) {}
    // Reads what came: the events it completes, in order. After Close, TooLong or Broken the
    // reader is done and reads nothing more.
    std::vector<WebSocketEvent> take(std::string_view bytes);
    bool done() const { return done_; }

  private:
    bool readHeader(std::vector<WebSocketEvent>& events);
    void finishFrame(std::vector<WebSocketEvent>& events);
    void stop(std::vector<WebSocketEvent>& events, WebSocketEvent event);

    std::size_t longest_;
    std::string header_;  // a frame header's bytes so far
    bool inFrame_ = false;
    bool fin_ = false;
    WebSocketOpcode opcode_ = WebSocketOpcode::Continuation;
    std::uint64_t left_ = 0;  // payload bytes of the frame still to come
    std::uint8_t mask_[4]{};
    std::size_t masked_ = 0;  // payload bytes unmasked so far, for the mask's phase
    std::string frame_;       // a control frame's payload
    bool inMessage_ = false;
    bool text_ = false;
    std::string message_;  // the data message being joined
    bool done_ = false;
};

// One unmasked frame from the server, final.
std::string webSocketFrame(WebSocketOpcode opcode, std::string_view payload);
std::string webSocketClose(std::uint16_t code, std::string_view reason = {});

}  // namespace korv
