#include "hosts/net/lobby/lobby_messages.h"

#include <charconv>

#include "hosts/net/lobby/session_code.h"
#include "hosts/net/protocol/byte_fields.h"
#include "hosts/net/protocol/outside_text.h"

namespace korv {
namespace {

enum Kind : char {
    kRegister = 'r',
    kUpdate = 'u',
    kRegistered = 'g',
    kPeerComing = 'c',
    kRelayOpen = 'o',
    kRelayClosed = 'x',
    kRelayClose = 'q',
    kRelayed = 'm',
    kListAsk = 'l',
    kSessionList = 's',
    kFind = 'f',
    kFound = 'd',
    kRelayAsk = 'a',
    kRelayReady = 'y',
    kRefusal = 'n',
};

// A Find's code as typed, which the lobby judges itself: room for a few stray characters.
constexpr std::size_t kLongestTypedCode = 16;

DecodedLobbyMessage fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

FieldWriter& endpoint(FieldWriter& w, const Endpoint& e) {
    return w.u32(e.ip).u16(e.port);
}
Endpoint endpoint(FieldReader& r) {
    Endpoint e;
    e.ip = static_cast<std::uint32_t>(r.bytes(4));
    e.port = static_cast<std::uint16_t>(r.bytes(2));
    return e;
}

// A flag byte: 0 or 1, nothing else.
std::optional<bool> flag(FieldReader& r) {
    const auto v = r.bytes(1);
    if (v > 1) return std::nullopt;
    return v == 1;
}

std::optional<std::string> code(FieldReader& r) {
    std::string c = r.text(kCodeLength);
    if (!r.ok() || !isSessionCode(c)) return std::nullopt;
    return c;
}

std::optional<std::string> version(FieldReader& r) {
    const auto n = r.bytes(1);
    if (n > kLongestLobbyVersion) return std::nullopt;
    return r.text(n);
}

DecodedLobbyMessage decodeRelayed(FieldReader& r) {
    Relayed m;
    m.relay = static_cast<std::uint16_t>(r.bytes(2));
    std::size_t total = 0;
    while (r.ok() && !r.atEnd()) {
        if (m.messages.size() == kMostRelayedMessages)
            return fail("relayed messages beyond " + std::to_string(kMostRelayedMessages));
        const auto n = r.bytes(2);
        if (n == 0) return fail("an empty relayed message");
        total += n;
        if (total > kLongestRelayedBytes) return fail("relayed messages of too many bytes");
        m.messages.push_back(r.text(n));
    }
    if (r.ok() && m.messages.empty()) return fail("a relay without messages");
    return {m, {}};
}

DecodedLobbyMessage decodeList(FieldReader& r) {
    SessionList list;
    const auto n = r.bytes(2);
    if (n > kMostListed) return fail("a list of more than " + std::to_string(kMostListed));
    for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
        ListedSession s;
        const auto c = code(r);
        const auto seat = flag(r);
        s.peers = static_cast<std::uint16_t>(r.bytes(2));
        const auto v = version(r);
        if (!r.ok()) break;
        if (!c || !seat || !v) return fail("a listed session with a bad field");
        s.code = *c;
        s.seatFree = *seat;
        s.gameVersion = *v;
        list.sessions.push_back(std::move(s));
    }
    return {list, {}};
}

DecodedLobbyMessage decodeFields(char kind, FieldReader& r) {
    switch (kind) {
        case kRegister: {
            Register m;
            m.protocol = static_cast<std::uint16_t>(r.bytes(2));
            const auto v = version(r);
            m.content = r.bytes(8);
            const auto seat = flag(r);
            m.peers = static_cast<std::uint16_t>(r.bytes(2));
            m.mappedPort = static_cast<std::uint16_t>(r.bytes(2));
            m.webPort = static_cast<std::uint16_t>(r.bytes(2));
            if (!r.ok()) return {m, {}};
            if (!v) return fail("a version of more than 32 bytes");
            if (!seat) return fail("a seat flag other than 0 or 1");
            m.gameVersion = *v;
            m.seatFree = *seat;
            return {m, {}};
        }
        case kUpdate: {
            const auto seat = flag(r);
            Update m{seat.value_or(false), static_cast<std::uint16_t>(r.bytes(2)), 0};
            m.mappedPort = static_cast<std::uint16_t>(r.bytes(2));
            if (r.ok() && !seat) return fail("a seat flag other than 0 or 1");
            return {m, {}};
        }
        case kRegistered: {
            const auto c = code(r);
            Registered m{c.value_or(""), endpoint(r)};
            if (r.ok() && !c) return fail("a code not of the code's alphabet");
            return {m, {}};
        }
        case kPeerComing:
            return {PeerComing{endpoint(r)}, {}};
        case kRelayOpen: {
            RelayOpen m;
            m.relay = static_cast<std::uint16_t>(r.bytes(2));
            m.peer = endpoint(r);
            const auto page = flag(r);
            if (r.ok() && !page) return fail("a page flag other than 0 or 1");
            m.page = page.value_or(false);
            return {m, {}};
        }
        case kRelayClosed: {
            RelayClosed m;
            m.relay = static_cast<std::uint16_t>(r.bytes(2));
            m.departure = static_cast<std::uint32_t>(r.bytes(4));
            return {m, {}};
        }
        case kRelayClose:
            return {RelayClose{static_cast<std::uint16_t>(r.bytes(2))}, {}};
        case kRelayed:
            return decodeRelayed(r);
        case kListAsk:
            return {ListAsk{static_cast<std::uint16_t>(r.bytes(2))}, {}};
        case kSessionList:
            return decodeList(r);
        case kFind: {
            Find m;
            m.protocol = static_cast<std::uint16_t>(r.bytes(2));
            const auto n = r.bytes(1);
            if (n > kLongestTypedCode) return fail("a code of more than 16 bytes");
            m.code = r.text(n);
            return {m, {}};
        }
        case kFound: {
            Found m;
            const auto c = code(r);
            m.host = endpoint(r);
            m.mappedPort = static_cast<std::uint16_t>(r.bytes(2));
            m.webPort = static_cast<std::uint16_t>(r.bytes(2));
            const auto v = version(r);
            m.content = r.bytes(8);
            m.you = endpoint(r);
            if (!r.ok()) return {m, {}};
            if (!c) return fail("a code not of the code's alphabet");
            if (!v) return fail("a version of more than 32 bytes");
            m.code = *c;
            m.gameVersion = *v;
            return {m, {}};
        }
        case kRelayAsk:
            return {RelayAsk{}, {}};
        case kRelayReady:
            return {RelayReady{}, {}};
        case kRefusal: {
            const auto n = r.bytes(2);
            if (n > kLongestLobbyReason) return fail("a reason of more than 200 bytes");
            return {LobbyRefusal{r.text(n)}, {}};
        }
        default:
            return fail("a lobby message of unknown kind " +
                        std::to_string(static_cast<unsigned char>(kind)));
    }
}

struct Encode {
    std::string operator()(const Register& m) const {
        return FieldWriter(kRegister)
            .u16(m.protocol)
            .shortText(m.gameVersion.substr(0, kLongestLobbyVersion))
            .u64(m.content)
            .u8(m.seatFree ? 1 : 0)
            .u16(m.peers)
            .u16(m.mappedPort)
            .u16(m.webPort)
            .done();
    }
    std::string operator()(const Update& m) const {
        return FieldWriter(kUpdate).u8(m.seatFree ? 1 : 0).u16(m.peers).u16(m.mappedPort).done();
    }
    std::string operator()(const Registered& m) const {
        FieldWriter w(kRegistered);
        w.text(m.code);
        return endpoint(w, m.seen).done();
    }
    std::string operator()(const PeerComing& m) const {
        FieldWriter w(kPeerComing);
        return endpoint(w, m.peer).done();
    }
    std::string operator()(const RelayOpen& m) const {
        FieldWriter w(kRelayOpen);
        w.u16(m.relay);
        return endpoint(w, m.peer).u8(m.page ? 1 : 0).done();
    }
    std::string operator()(const RelayClosed& m) const {
        return FieldWriter(kRelayClosed).u16(m.relay).u32(m.departure).done();
    }
    std::string operator()(const RelayClose& m) const {
        return FieldWriter(kRelayClose).u16(m.relay).done();
    }
    std::string operator()(const Relayed& m) const {
        FieldWriter w(kRelayed);
        w.u16(m.relay);
        for (const std::string& s : m.messages) w.mediumText(s);
        return w.done();
    }
    std::string operator()(const ListAsk& m) const {
        return FieldWriter(kListAsk).u16(m.protocol).done();
    }
    std::string operator()(const SessionList& m) const {
        FieldWriter w(kSessionList);
        const std::size_t n = std::min(m.sessions.size(), kMostListed);
        w.u16(static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const ListedSession& s = m.sessions[i];
            w.text(s.code).u8(s.seatFree ? 1 : 0).u16(s.peers);
            w.shortText(s.gameVersion.substr(0, kLongestLobbyVersion));
        }
        return w.done();
    }
    std::string operator()(const Find& m) const {
        return FieldWriter(kFind)
            .u16(m.protocol)
            .shortText(m.code.substr(0, kLongestTypedCode))
            .done();
    }
    std::string operator()(const Found& m) const {
        FieldWriter w(kFound);
        w.text(m.code);
        endpoint(w, m.host).u16(m.mappedPort).u16(m.webPort);
        w.shortText(m.gameVersion.substr(0, kLongestLobbyVersion)).u64(m.content);
        return endpoint(w, m.you).done();
    }
    std::string operator()(const RelayAsk&) const { return FieldWriter(kRelayAsk).done(); }
    std::string operator()(const RelayReady&) const { return FieldWriter(kRelayReady).done(); }
    std::string operator()(const LobbyRefusal& m) const {
        return FieldWriter(kRefusal).mediumText(m.reason.substr(0, kLongestLobbyReason)).done();
    }
};

}  // namespace

std::optional<Endpoint> endpointOfName(std::string_view name) {
    Endpoint e;
    const char* at = name.data();
    const char* end = name.data() + name.size();
    for (int part = 0; part < 4; ++part) {
        unsigned v = 0;
        const auto [next, ec] = std::from_chars(at, end, v);
        if (ec != std::errc{} || next == at || v > 255) return std::nullopt;
        e.ip = e.ip << 8 | v;
        at = next;
        if (at == end || *at != (part < 3 ? '.' : ':')) return std::nullopt;
        ++at;
    }
    unsigned port = 0;
    const auto [next, ec] = std::from_chars(at, end, port);
    if (ec != std::errc{} || next != end || at == end || port > 65535) return std::nullopt;
    e.port = static_cast<std::uint16_t>(port);
    return e;
}

std::string describe(const Endpoint& e) {
    return std::to_string(e.ip >> 24) + "." + std::to_string(e.ip >> 16 & 0xFF) + "." +
           std::to_string(e.ip >> 8 & 0xFF) + "." + std::to_string(e.ip & 0xFF) + ":" +
           std::to_string(e.port);
}

std::string listedLine(const ListedSession& s) {
    return s.code + "  " + (s.seatFree ? "seat free" : "seat taken") + "  " +
           std::to_string(s.peers) + (s.peers == 1 ? " peer" : " peers") + "  " +
           shownOutsideText(s.gameVersion, kLongestLobbyVersion);
}

std::string encodeLobbyMessage(const LobbyMessage& message) {
    return std::visit(Encode{}, message);
}

DecodedLobbyMessage decodeLobbyMessage(std::string_view bytes) {
    if (bytes.empty()) return fail("an empty message");
    if (bytes.size() > kLongestLobbyMessage) return fail("a lobby message of too many bytes");
    FieldReader r(bytes);
    DecodedLobbyMessage decoded = decodeFields(bytes[0], r);
    if (!r.ok()) return fail("a lobby message cut short");
    if (!decoded.message) return decoded;
    if (!r.atEnd()) return fail("a lobby message longer than its kind");
    return decoded;
}

std::optional<std::uint16_t> lobbyProtocolOf(std::string_view bytes) {
    if (bytes.size() < 3 || (bytes[0] != kRegister && bytes[0] != kListAsk && bytes[0] != kFind))
        return std::nullopt;
    FieldReader r(bytes.substr(0, 3));
    return static_cast<std::uint16_t>(r.bytes(2));
}

}  // namespace korv
