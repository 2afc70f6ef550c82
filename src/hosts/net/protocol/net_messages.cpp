#include "hosts/net/protocol/net_messages.h"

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

class Writer {
  public:
    explicit Writer(char kind) { out_ += kind; }
    Writer& u8(std::uint8_t v) { return bytes(v, 1); }
    Writer& u16(std::uint16_t v) { return bytes(v, 2); }
    Writer& u32(std::uint32_t v) { return bytes(v, 4); }
    Writer& u64(std::uint64_t v) { return bytes(v, 8); }
    Writer& text(std::string_view s) {
        out_ += s;
        return *this;
    }
    // A string with its length in one or two bytes before it.
    Writer& shortText(std::string_view s) {
        return u8(static_cast<std::uint8_t>(s.size())).text(s);
    }
    Writer& mediumText(std::string_view s) {
        return u16(static_cast<std::uint16_t>(s.size())).text(s);
    }
    std::string done() { return std::move(out_); }

  private:
    Writer& bytes(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string out_;
};

// Reads fields in order; the first one missing spoils the whole message.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == in_.size(); }
    std::uint64_t bytes(int n) {
        if (!ok_ || in_.size() - pos_ < static_cast<std::size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint64_t{static_cast<unsigned char>(in_[pos_ + i])} << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    std::string text(std::size_t n) {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return {};
        }
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

  private:
    std::string_view in_;
    std::size_t pos_ = 1;  // past the kind
    bool ok_ = true;
};

bool validRole(std::uint64_t role) {
    return role == static_cast<std::uint8_t>(NetRole::Player) ||
           role == static_cast<std::uint8_t>(NetRole::Watcher);
}

DecodedMessage fail(std::string error) {
    return {std::nullopt, std::move(error)};
}

DecodedMessage decodeFields(char kind, Reader& r) {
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
            return Writer(kHello)
                .text(kHelloMagic)
                .u16(h.protocol)
                .shortText(h.gameVersion.substr(0, kLongestGameVersion))
                .u64(h.content)
                .u8(static_cast<std::uint8_t>(h.role))
                .done();
        }
        std::string operator()(const Welcome& w) const {
            return Writer(kWelcome).u8(static_cast<std::uint8_t>(w.role)).u64(w.backlog).done();
        }
        std::string operator()(const Refusal& r) const {
            return Writer(kRefusal).mediumText(r.reason.substr(0, kLongestReason)).done();
        }
        std::string operator()(const JournalText& j) const {
            return Writer(kJournal).mediumText(j.text).done();
        }
        std::string operator()(const SessionCount& c) const {
            return Writer(kCount).u16(c.peers).u8(c.player ? 1 : 0).done();
        }
        std::string operator()(const SessionEnd&) const { return Writer(kEnd).done(); }
        std::string operator()(const MouseInput& m) const {
            return Writer(kMouse)
                .u16(static_cast<std::uint16_t>(m.dx))
                .u16(static_cast<std::uint16_t>(m.dy))
                .u8(m.buttons)
                .done();
        }
        std::string operator()(const Ping& p) const { return Writer(kPing).u32(p.stamp).done(); }
        std::string operator()(const Pong& p) const { return Writer(kPong).u32(p.stamp).done(); }
        std::string operator()(const AnswerKey& a) const {
            return Writer(kAnswer).u16(a.question).u8(static_cast<std::uint8_t>(a.key)).done();
        }
        std::string operator()(const JournalWhole& w) const {
            return Writer(kWhole).u64(w.turn).done();
        }
    };
    return std::visit(Encode{}, message);
}

DecodedMessage decodeMessage(std::string_view bytes) {
    if (bytes.empty()) return fail("an empty message");
    Reader r(bytes);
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
    Reader r(bytes.substr(kHelloMagic.size()));
    return static_cast<std::uint16_t>(r.bytes(2));
}

}  // namespace korv
