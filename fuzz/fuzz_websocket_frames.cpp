// Feeds arbitrary bytes to the web port's reader of WebSocket frames, as what a connection
// sends after its handshake, in pieces the first byte chooses. Whatever the bytes:
// - nothing crashes;
// - the events are the same however the bytes are cut into reads;
// - no message is longer than the longest, and after a close, a message too long or a broken
//   frame nothing more is read.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in
// fuzz/corpus/fuzz_websocket_frames/ (a browser's masked frames: a hello, a ping, a close).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_bench.h"
#include "hosts/net/protocol/transports/websocket_frames.h"

namespace {

using namespace korv;

constexpr std::size_t kLongest = 64;

std::vector<WebSocketEvent> readInPieces(std::string_view bytes, std::size_t piece) {
    WebSocketReader reader(kLongest);
    std::vector<WebSocketEvent> events;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const bool wasDone = reader.done();
        auto got = reader.take(bytes.substr(at, piece));
        KORV_FUZZ_EXPECT(!wasDone || got.empty());
        events.insert(events.end(), got.begin(), got.end());
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto whole = readInPieces(bytes, bytes.size() + 1);
    const auto cut = readInPieces(bytes, piece);
    KORV_FUZZ_EXPECT(whole.size() == cut.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        KORV_FUZZ_EXPECT(whole[i].kind == cut[i].kind && whole[i].data == cut[i].data &&
                         whole[i].bytes == cut[i].bytes);
        if (whole[i].kind == WebSocketEvent::Kind::Message)
            KORV_FUZZ_EXPECT(whole[i].data.size() <= kLongest);
        if (whole[i].kind == WebSocketEvent::Kind::TooLong)
            KORV_FUZZ_EXPECT(whole[i].bytes > kLongest);
    }
    return 0;
}
