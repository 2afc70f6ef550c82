// Feeds arbitrary bytes to the web port's reader of upgrade requests, as a stranger's request
// head. Whatever the bytes:
// - nothing crashes;
// - a request let in has a key of 24 characters and was asked for with "GET / HTTP/1.1";
// - a refusal has an error status and a reason of one line, which its answer carries whole,
//   with no control byte a terminal would obey.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in
// fuzz/corpus/fuzz_websocket_handshake/ (a browser's request, and some of those refused).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_bench.h"
#include "hosts/net/protocol/transports/websocket_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korv;
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const ReadRequest read = readUpgradeRequest(head);
    if (read.request) {
        KORV_FUZZ_EXPECT(read.request->key.size() == 24);
        KORV_FUZZ_EXPECT(head.starts_with("GET / HTTP/1.1\r\n"));
        return 0;
    }
    const HandshakeRefusal& r = read.refusal;
    KORV_FUZZ_EXPECT(r.status >= 400 && r.status < 600);
    KORV_FUZZ_EXPECT(!r.reason.empty() && !r.kind.empty());
    for (char c : r.reason) KORV_FUZZ_EXPECT(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    KORV_FUZZ_EXPECT(refusalAnswer(r).ends_with("\r\n\r\n" + r.reason + "\n"));
    return 0;
}
