// Feeds arbitrary bytes to the lobby's message reader, as a packet from a host, a peer or a
// page would reach the lobby, or the lobby's reach a host or a peer. Whatever the bytes:
// - nothing crashes, and what cannot be read says why;
// - what is read stays within its bounds (codes of the alphabet, lists and relayed batches no
//   longer than their counts allow) and writes back into the very bytes read;
// - the protocol of a first message is read as the message has it.
//
// fuzz/run.sh builds and runs it with the other targets, from the seeds in
// fuzz/corpus/fuzz_lobby_messages/ (one message of each kind).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_bench.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/lobby/session_code.h"

namespace {

using namespace korv;

// Whether what was read keeps every bound the reader promises.
bool withinBounds(const LobbyMessage& m) {
    if (const auto* r = std::get_if<Relayed>(&m)) {
        std::size_t bytes = 0;
        for (const std::string& s : r->messages) {
            if (s.empty()) return false;
            bytes += s.size();
        }
        return !r->messages.empty() && r->messages.size() <= kMostRelayedMessages &&
               bytes <= kLongestRelayedBytes;
    }
    if (const auto* l = std::get_if<SessionList>(&m)) {
        if (l->sessions.size() > kMostListed) return false;
        for (const ListedSession& s : l->sessions)
            if (!isSessionCode(s.code) || s.gameVersion.size() > kLongestLobbyVersion) return false;
        return true;
    }
    if (const auto* f = std::get_if<Found>(&m)) return isSessionCode(f->code);
    if (const auto* g = std::get_if<Registered>(&m)) return isSessionCode(g->code);
    if (const auto* n = std::get_if<LobbyRefusal>(&m))
        return n->reason.size() <= kLongestLobbyReason;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    const auto protocol = lobbyProtocolOf(bytes);
    if (protocol) KORV_FUZZ_EXPECT(bytes[0] == 'r' || bytes[0] == 'l' || bytes[0] == 'f');
    if (!decoded.message) {
        KORV_FUZZ_EXPECT(!decoded.error.empty());
        return 0;
    }
    KORV_FUZZ_EXPECT(decoded.error.empty());
    KORV_FUZZ_EXPECT(bytes.size() <= kLongestLobbyMessage);
    KORV_FUZZ_EXPECT(withinBounds(*decoded.message));
    const std::string written = encodeLobbyMessage(*decoded.message);
    KORV_FUZZ_EXPECT(written == bytes);
    const DecodedLobbyMessage again = decodeLobbyMessage(written);
    KORV_FUZZ_EXPECT(again.message && again.message->index() == decoded.message->index());
    return 0;
}
