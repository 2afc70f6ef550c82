#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// wslay's, kept out of this header: only the reader's file includes wslay.
struct wslay_frame_context;
struct wslay_frame_iocb;

namespace korv {

// The frames of a WebSocket as its server reads and writes them, through wslay's frame layer,
// which reads a frame's header (its lengths in their shortest form, control frames short and
// whole) and unmasks its payload. On top of it: a client's frames are masked (RFC 6455
// requires it, every browser does it: an unmasked one is no browser's); no extension is
// agreed, so no reserved bit is set; frames come in an order that makes messages. A message
// is joined from its frames, and one longer than the longest is reported as soon as a frame's
// header (and its first byte, which wslay waits for) shows it, before its bytes are kept.
// wslay's event layer checks most of this too, but refuses every fault alike (a close 1002
// before any callback sees the frame, a message too long without its length): the host's log
// names each one.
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
    explicit WebSocketReader(std::size_t longestMessage);
    ~WebSocketReader();
    WebSocketReader(const WebSocketReader&) = delete;
    WebSocketReader& operator=(const WebSocketReader&) = delete;
    // Reads what came: the events it completes, in order. After Close, TooLong or Broken the
    // reader is done and reads nothing more.
    std::vector<WebSocketEvent> take(std::string_view bytes);
    bool done() const { return done_; }

  private:
    static ssize_t handOver(std::uint8_t* into, std::size_t room, int flags, void* self);
    void takePiece(const wslay_frame_iocb& piece, std::vector<WebSocketEvent>& events);
    bool startFrame(const wslay_frame_iocb& piece, std::vector<WebSocketEvent>& events);
    void finishFrame(std::vector<WebSocketEvent>& events);
    void stop(std::vector<WebSocketEvent>& events, WebSocketEvent event);

    std::size_t longest_;
    wslay_frame_context* frames_ = nullptr;
    std::string_view pending_;       // what take() has not yet handed to wslay
    bool inHeader_ = true;           // until wslay hands over the frame's first piece
    std::size_t headerBytes_ = 0;    // of the frame's header, handed a byte at a time
    std::uint64_t payloadLeft_ = 0;  // payload bytes of the frame still to hand over
    bool fin_ = false;
    WebSocketOpcode opcode_ = WebSocketOpcode::Continuation;
    std::string frame_;  // a control frame's payload
    bool inMessage_ = false;
    bool text_ = false;
    std::string message_;  // the data message being joined
    bool done_ = false;
};

// One unmasked frame from the server, final.
std::string webSocketFrame(WebSocketOpcode opcode, std::string_view payload);
std::string webSocketClose(std::uint16_t code, std::string_view reason = {});

}  // namespace korv
