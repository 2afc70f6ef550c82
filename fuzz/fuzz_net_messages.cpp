// Feeds arbitrary bytes to the online session's message reader, as a packet from a peer or a
// host. Whatever the bytes:
// - nothing crashes, and what cannot be read says why;
// - what is read writes back into bytes that read as the same message, and those are the
//   bytes read, except for texts longer than a writer sends (which it cuts);
// - the protocol of a hello is read as the hello has it, and nothing but a hello has one.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in
// fuzz/corpus/fuzz_net_messages/ (the messages of a real session: hellos, a welcome, journal
// text, counts, the mouse, a refusal, the end).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_bench.h"
#include "hosts/net/protocol/net_messages.h"

namespace {

using namespace korv;

// Whether writing cuts one of the message's texts.
bool cutOnWriting(const NetMessage& m) {
    if (const auto* h = std::get_if<Hello>(&m)) return h->gameVersion.size() > kLongestGameVersion;
    if (const auto* r = std::get_if<Refusal>(&m)) return r->reason.size() > kLongestReason;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedMessage decoded = decodeMessage(bytes);
    const auto protocol = helloProtocol(bytes);
    if (!decoded.message) {
        KORV_FUZZ_EXPECT(!decoded.error.empty());
        // A hello of a layout this program does not know still names its protocol.
        if (protocol) KORV_FUZZ_EXPECT(bytes.size() >= 7 && bytes[0] == 'H');
        return 0;
    }
    KORV_FUZZ_EXPECT(decoded.error.empty());
    const std::string written = encodeMessage(*decoded.message);
    KORV_FUZZ_EXPECT(cutOnWriting(*decoded.message) || written == bytes);
    const DecodedMessage again = decodeMessage(written);
    KORV_FUZZ_EXPECT(again.message && again.message->index() == decoded.message->index());
    KORV_FUZZ_EXPECT(encodeMessage(*again.message) == written);

    const auto* hello = std::get_if<Hello>(&*decoded.message);
    KORV_FUZZ_EXPECT(protocol.has_value() == (hello != nullptr));
    if (hello) KORV_FUZZ_EXPECT(*protocol == hello->protocol);
    return 0;
}
