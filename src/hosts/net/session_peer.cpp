#include "hosts/net/session_peer.h"

#include <algorithm>
#include <thread>

#include "hosts/net/enet_library.h"
#include "hosts/net/service_wait.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

constexpr auto kConnectTime = std::chrono::seconds(5);
// The host sends the journal so far at once; a long session's takes a while on a slow link.
constexpr auto kWelcomeTime = std::chrono::seconds(30);

// Gives the option that the error messages name for a role, not a word for the role itself.
const char* roleName(NetRole role) {
    return role == NetRole::Player ? "--join" : "--watch";
}

}  // namespace

SessionPeer::SessionPeer(const NetAddress& address, NetRole role, Identity identity,
                         std::function<void(const std::string&)> say)
    : address_(address), role_(role), say_(std::move(say)), reader_("the host's journal") {
    startEnet();
    const ENetAddress target = enetAddress(address, roleName(role));
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) throw FatalError(std::string(roleName(role)) + ": cannot open a network socket");
    peer_ = enet_host_connect(host_, &target, 1, 0);
    if (!peer_) throw FatalError(std::string(roleName(role)) + ": cannot connect");
    setLinkTimeouts(*peer_);

    ENetEvent event;
    const auto connectUntil = Clock::now() + kConnectTime;
    bool connected = false;
    while (!connected && Clock::now() < connectUntil)
        connected =
            enet_host_service(host_, &event, 50) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    if (!connected)
        throw FatalError(std::string(roleName(role)) + ": no session answers at " +
                         describe(address) + " (no answer in " +
                         std::to_string(kConnectTime.count()) + " s)");
    sendTo(*peer_,
           encodeMessage(Hello{kNetProtocolVersion, identity.gameVersion, identity.content, role}));
    enet_host_flush(host_);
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

SessionPeer::~SessionPeer() {
    if (host_) enet_host_destroy(host_);
}

void SessionPeer::leave() {
    if (!peer_ || disconnected_) return;
    enet_peer_disconnect(peer_, 0);
    ENetEvent event;
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < until && enet_host_service(host_, &event, 10) >= 0)
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    disconnected_ = true;
}

void SessionPeer::lost() const {
    throw FatalError("the connection to the host at " + describe(address_) + " was lost");
}

bool SessionPeer::take(std::chrono::milliseconds wait) {
    ENetEvent event;
    const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count()));
    if (got < 0) {
        // The socket refused a send (a firewall here that drops some of what this machine
        // sends, a route gone for a moment): that is no lost connection. ENet sends again what
        // the host has not acknowledged, and its time-out says when the host is really gone.
        std::this_thread::sleep_for(wait);
        return false;
    }
    if (got == 0) return false;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        const std::string bytes(reinterpret_cast<const char*>(event.packet->data),
                                event.packet->dataLength);
        enet_packet_destroy(event.packet);
        handle(bytes);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected_ = true;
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
    } else {
        throw FatalError("the host sent a message a host does not send");
    }
}

// The journal so far ends exactly where the live lines start: its events are the ones a
// late peer catches up on without showing them.
void SessionPeer::feed(std::string_view text) {
    try {
        // Text that crosses the backlog's end is split there. With a backlog of 1000 bytes and 900
        // received, a text of 300 feeds 100, notes the event count for catchingUp(), then feeds
        // the other 200 as live. With an empty backlog this is skipped and the count stays 0.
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

bool SessionPeer::poll(std::chrono::milliseconds wait) {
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

// The caller's text completes the sentence after "the game".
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
        sendTo(*peer_, encodeMessage(MouseInput{static_cast<std::int16_t>(sx),
                                                static_cast<std::int16_t>(sy),
                                                static_cast<std::uint8_t>(buttons & 3)}));
        dx -= sx;
        dy -= sy;
    } while (dx != 0 || dy != 0);
    buttons_ = buttons;
    enet_host_flush(host_);
}

std::string SessionPeer::status() const {
    const std::string role = role_ == NetRole::Player ? "игрок" : "зритель";
    return role + ", до ведущего " + std::to_string(peer_->roundTripTime) +
           " мс, на связи: " + std::to_string(peers_);
}

}  // namespace korv
