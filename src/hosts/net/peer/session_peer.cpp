#include "hosts/net/peer/session_peer.h"

#include <algorithm>
#include <thread>

#include "hosts/net/peer/service_wait.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

constexpr auto kConnectTime = std::chrono::seconds(5);
// The host sends the journal so far at once; a long session's takes a while on a slow link.
constexpr auto kWelcomeTime = std::chrono::seconds(30);
// How often a page asks for its round trip.
constexpr auto kPingInterval = std::chrono::seconds(1);

const char* roleName(NetRole role) {
    return role == NetRole::Player ? "--join" : "--watch";
}

}  // namespace

SessionPeer::SessionPeer(const NetAddress& address, NetRole role, Identity identity,
                         std::function<void(const std::string&)> say,
                         std::unique_ptr<LinkToHost> link)
    : link_(std::move(link)),
      address_(address),
      role_(role),
      say_(std::move(say)),
      reader_("the host's journal") {
    const auto connectUntil = Clock::now() + kConnectTime;
    bool connected = false;
    std::string ignored;
    while (!connected && Clock::now() < connectUntil) {
        const LinkToHost::Event event = link_->take(std::chrono::milliseconds(50), ignored);
        connected = event == LinkToHost::Event::Connected;
        if (event == LinkToHost::Event::Closed) break;
    }
    if (!connected)
        throw FatalError(std::string(roleName(role)) + ": no session answers at " +
                         describe(address) + " (no answer in " +
                         std::to_string(kConnectTime.count()) + " s)");
    link_->send(
        encodeMessage(Hello{kNetProtocolVersion, identity.gameVersion, identity.content, role}));
    link_->flush();
    const auto welcomeUntil = Clock::now() + kWelcomeTime;
    while (!(welcomed_ && received_ >= backlog_)) {
        if (Clock::now() > welcomeUntil)
            throw FatalError(std::string(roleName(role)) + ": the host at " + describe(address) +
                             " did not let this peer in within " +
                             std::to_string(kWelcomeTime.count()) + " s");
        take(std::chrono::milliseconds(50));
        if (disconnected_) lost();
    }
    eventsSeen_ = reader_.journal().events.size();
    say_(std::string(role == NetRole::Player ? "joined" : "watching") + " the session at " +
         describe(address));
}

SessionPeer::~SessionPeer() = default;

void SessionPeer::leave() {
    if (disconnected_) return;
    link_->leave();
    disconnected_ = true;
}

void SessionPeer::lost() const {
    throw FatalError("the connection to the host at " + describe(address_) + " was lost");
}

bool SessionPeer::take(std::chrono::milliseconds wait) {
    std::string bytes;
    switch (link_->take(wait, bytes)) {
        case LinkToHost::Event::None:
            return false;
        case LinkToHost::Event::Message:
            handle(bytes);
            break;
        case LinkToHost::Event::Closed:
            disconnected_ = true;
            break;
        case LinkToHost::Event::Connected:
            break;
    }
    return true;
}

void SessionPeer::handle(std::string_view bytes) {
    const DecodedMessage decoded = decodeMessage(bytes);
    if (!decoded.message)
        throw FatalError("the host sent a message this program cannot read: " + decoded.error);
    const NetMessage& m = *decoded.message;
    if (const auto* w = std::get_if<Welcome>(&m)) {
        welcomed_ = true;
        backlog_ = w->backlog;
    } else if (const auto* r = std::get_if<Refusal>(&m)) {
        throw FatalError("the host " + std::string(welcomed_ ? "dropped" : "refused") +
                         " this peer: " + r->reason);
    } else if (const auto* j = std::get_if<JournalText>(&m)) {
        feed(j->text);
    } else if (const auto* c = std::get_if<SessionCount>(&m)) {
        peers_ = c->peers;
    } else if (std::holds_alternative<SessionEnd>(m)) {
        ended_ = true;
    } else if (const auto* p = std::get_if<Pong>(&m)) {
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
        roundTrip_ = static_cast<std::uint32_t>(now.count()) - p->stamp;
    } else {
        throw FatalError("the host sent a message a host does not send");
    }
}

// The journal so far ends exactly where the live lines start: its events are the ones a
// late peer catches up on without showing them.
void SessionPeer::feed(std::string_view text) {
    try {
        if (received_ < backlog_) {
            const auto inBacklog = std::min<std::uint64_t>(text.size(), backlog_ - received_);
            reader_.feed(text.substr(0, inBacklog));
            received_ += inBacklog;
            text.remove_prefix(inBacklog);
            if (received_ == backlog_) backlogEvents_ = reader_.journal().events.size();
        }
        reader_.feed(text);
        received_ += text.size();
    } catch (const FatalError& e) {
        throw FatalError(std::string("the host's journal cannot be followed: ") + e.what());
    }
}

void SessionPeer::askRoundTrip() {
    const auto now = Clock::now();
    if (link_->measuresRoundTrip() || disconnected_ || now - pinged_ < kPingInterval) return;
    pinged_ = now;
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    link_->send(encodeMessage(Ping{static_cast<std::uint32_t>(stamp.count())}));
    link_->flush();
}

bool SessionPeer::poll(std::chrono::milliseconds wait) {
    askRoundTrip();
    const auto until = Clock::now() + wait;
    for (;;) {
        take(serviceWait(until, Clock::now()));
        const std::size_t events = reader_.journal().events.size();
        if (events != eventsSeen_) {
            eventsSeen_ = events;
            return true;
        }
        if (disconnected_ || ended_) {
            if (ended_) return false;
            lost();
        }
        if (Clock::now() >= until) return true;
    }
}

std::string SessionPeer::departure(std::int64_t turn, const char* what) const {
    return "out of step with the host at turn " + std::to_string(turn) + ": the game " + what;
}

void SessionPeer::sendMouse(int dx, int dy, int buttons) {
    if (role_ != NetRole::Player || disconnected_) return;
    // Long motion goes in steps the host takes; the pointer stops at the screen's edges
    // anyway.
    do {
        const int sx = std::clamp(dx, -kLongestMouseStep, kLongestMouseStep);
        const int sy = std::clamp(dy, -kLongestMouseStep, kLongestMouseStep);
        link_->send(
            encodeMessage(MouseInput{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                                     static_cast<std::uint8_t>(buttons & 3)}));
        dx -= sx;
        dy -= sy;
    } while (dx != 0 || dy != 0);
    buttons_ = buttons;
    link_->flush();
}

void SessionPeer::sendAnswer(std::uint16_t question, char key) {
    if (role_ != NetRole::Player || disconnected_) return;
    link_->send(encodeMessage(AnswerKey{question, key}));
    link_->flush();
}

std::string SessionPeer::status() const {
    const std::string role = role_ == NetRole::Player ? "игрок" : "зритель";
    const std::optional<std::uint32_t> roundTrip =
        link_->measuresRoundTrip() ? link_->roundTripMs() : roundTrip_;
    return role + ", до ведущего " + (roundTrip ? std::to_string(*roundTrip) : "…") +
           " мс, на связи: " + std::to_string(peers_);
}

}  // namespace korv
