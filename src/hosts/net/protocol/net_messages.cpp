#include "hosts/net/protocol/net_messages.h"

#include "hosts/net/protocol/byte_fields.h"

namespace korv {
namespace {

constexpr std::string_view kHelloMagic = "KORV";

enum Kind : char {
    kHello = 'H',
    kWelcome = 'W',
    kRefusal = 'R',
    kJournal = 'J',
    kCount = 'N',
    kEnd = 'E',
    kMouse = 'M',
    kPing = 'P',
    kPong = 'O',
    kAnswer = 'A',
    kWhole = 'T',
};

bool validRole(std::uint64_t role) {
    return role == static_cast<std::uint8_t>(NetRole::Player) ||
           role == static_cast<std::uint8_t>(NetRole::Watcher);
}

DecodedMessage fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

DecodedMessage decodeFields(char kind, FieldReader& r) {
    switch (kind) {
        case kHello: {
            if (r.text(kHelloMagic.size()) != kHelloMagic) return fail("a hello without its mark");
            Hello h;
            h.protocol = static_cast<std::uint16_t>(r.bytes(2));
            h.gameVersion = r.text(r.bytes(1));
            h.content = r.bytes(8);
            const auto role = r.bytes(1);
            if (!validRole(role)) return fail("a hello asking for no known role");
            h.role = static_cast<NetRole>(role);
            return {h, {}};
        }
        case kWelcome: {
            Welcome w;
            const auto role = r.bytes(1);
            if (!validRole(role)) return fail("a welcome to no known role");
            w.role = static_cast<NetRole>(role);
            w.backlog = r.bytes(8);
            return {w, {}};
        }
        case kRefusal:
            return {Refusal{r.text(r.bytes(2))}, {}};
        case kJournal:
            return {JournalText{r.text(r.bytes(2))}, {}};
        case kCount: {
            SessionCount c;
            c.peers = static_cast<std::uint16_t>(r.bytes(2));
            const auto player = r.bytes(1);
            if (player > 1) return fail("a peer count with a bad player flag");
            c.player = player == 1;
            return {c, {}};
        }
        case kEnd:
            return {SessionEnd{}, {}};
        case kMouse: {
            MouseInput m;
            m.dx = static_cast<std::int16_t>(r.bytes(2));
            m.dy = static_cast<std::int16_t>(r.bytes(2));
            const auto buttons = r.bytes(1);
            if (m.dx < -kLongestMouseStep || m.dx > kLongestMouseStep ||
                m.dy < -kLongestMouseStep || m.dy > kLongestMouseStep)
                return fail("mouse motion beyond the screen");
            if (buttons > 3) return fail("mouse buttons beyond the two the game knows");
            m.buttons = static_cast<std::uint8_t>(buttons);
            return {m, {}};
        }
        case kPing:
            return {Ping{static_cast<std::uint32_t>(r.bytes(4))}, {}};
        case kPong:
            return {Pong{static_cast<std::uint32_t>(r.bytes(4))}, {}};
        case kAnswer: {
            AnswerKey a;
            a.question = static_cast<std::uint16_t>(r.bytes(2));
            a.key = static_cast<char>(r.bytes(1));
            if (a.key != '1' && a.key != '2') return fail("an answer key other than 1 or 2");
            return {a, {}};
        }
        case kWhole:
            return {JournalWhole{r.bytes(8)}, {}};
        default:
            return fail("a message of unknown kind " +
                        std::to_string(static_cast<unsigned char>(kind)));
    }
}

}  // namespace

std::string encodeMessage(const NetMessage& message) {
    struct Encode {
        std::string operator()(const Hello& h) const {
            return FieldWriter(kHello)
                .text(kHelloMagic)
                .u16(h.protocol)
                .shortText(h.gameVersion.substr(0, kLongestGameVersion))
                .u64(h.content)
                .u8(static_cast<std::uint8_t>(h.role))
                .done();
        }
        std::string operator()(const Welcome& w) const {
            return FieldWriter(kWelcome)
                .u8(static_cast<std::uint8_t>(w.role))
                .u64(w.backlog)
                .done();
        }
        std::string operator()(const Refusal& r) const {
            return FieldWriter(kRefusal).mediumText(r.reason.substr(0, kLongestReason)).done();
        }
        std::string operator()(const JournalText& j) const {
            return FieldWriter(kJournal).mediumText(j.text).done();
        }
        std::string operator()(const SessionCount& c) const {
            return FieldWriter(kCount).u16(c.peers).u8(c.player ? 1 : 0).done();
        }
        std::string operator()(const SessionEnd&) const { return FieldWriter(kEnd).done(); }
        std::string operator()(const MouseInput& m) const {
            return FieldWriter(kMouse)
                .u16(static_cast<std::uint16_t>(m.dx))
                .u16(static_cast<std::uint16_t>(m.dy))
                .u8(m.buttons)
                .done();
        }
        std::string operator()(const Ping& p) const {
            return FieldWriter(kPing).u32(p.stamp).done();
        }
        std::string operator()(const Pong& p) const {
            return FieldWriter(kPong).u32(p.stamp).done();
        }
        std::string operator()(const AnswerKey& a) const {
            return FieldWriter(kAnswer).u16(a.question).u8(static_cast<std::uint8_t>(a.key)).done();
        }
        std::string operator()(const JournalWhole& w) const {
            return FieldWriter(kWhole).u64(w.turn).done();
        }
    };
    return std::visit(Encode{}, message);
}

DecodedMessage decodeMessage(std::string_view bytes) {
    if (bytes.empty()) return fail("an empty message");
    FieldReader r(bytes);
    DecodedMessage decoded = decodeFields(bytes[0], r);
    // A field that is not there reads as 0, which a range check would name instead.
    if (!r.ok()) return fail("a message cut short");
    if (!decoded.message) return decoded;
    if (!r.atEnd()) return fail("a message longer than its kind");
    return decoded;
}

std::optional<std::uint16_t> helloProtocol(std::string_view bytes) {
    if (bytes.size() < 1 + kHelloMagic.size() + 2 || bytes[0] != kHello ||
        bytes.substr(1, kHelloMagic.size()) != kHelloMagic)
        return std::nullopt;
    FieldReader r(bytes.substr(kHelloMagic.size()));
    return static_cast<std::uint16_t>(r.bytes(2));
}

}  // namespace korv
