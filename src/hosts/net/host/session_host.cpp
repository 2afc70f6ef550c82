#include "hosts/net/host/session_host.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "hosts/net/host/join_addresses.h"
#include "hosts/net/protocol/outside_text.h"
#include "hosts/net/protocol/transports/enet_peer_transport.h"
#include "hosts/net/protocol/transports/websocket_peer_transport.h"
#include "platform/fatal_error.h"

namespace korv {

struct SessionHost::Peer {
    enum class State { Greeting, Watching, Playing, Leaving };
    LinkToPeer* link = nullptr;
    State state = State::Greeting;
    Clock::time_point connected;
    Clock::time_point second;  // the start of the second its messages are counted in
    int messages = 0;
    // The player's round trip, asked for by the host itself: a page's link measures none, and
    // ENet's own is smoothed over its acknowledgements.
    Clock::time_point pinged{};
    std::optional<std::uint32_t> pingStamp;  // the ping not yet answered
    std::optional<std::uint32_t> roundTrip;  // none before the first answer
    bool live() const { return state == State::Watching || state == State::Playing; }
    const std::string& name() const { return link->name(); }
};

SessionHost::SessionHost(const NetAddress& address, Identity identity,
                         std::function<void(const std::string&)> say, const WebListen& web,
                         const PortMappingFactory& mapPorts, const std::optional<NetAddress>& lobby)
    : address_(address),
      identity_(std::move(identity)),
      say_(std::move(say)),
      refusals_(say_),
      answers_(say_) {
    auto socket = listenEnet(address, kMostPeers, kLongestPeerMessage);
    socket_ = socket.get();
    transports_.push_back(std::move(socket));
    address_.port = transports_.back()->port();
    std::vector<PortToMap> ports{{MappedProtocol::Udp, address_.port}};
    say_("hosting a session on " + describe(address_));
    // "*:31866" names no address a peer could type; these do.
    joinAt_ = joinAddresses(address_.host, interfaceAddresses());
    for (const std::string& at : joinAt_) say_("peers join at " + describe({at, address_.port}));
    if (web.port) {
        NetAddress webAddress{address.host, *web.port};
        transports_.push_back(listenWebSocket(webAddress, web.origins, kLongestPeerMessage,
                                              kMostPeers + 1, refusals_));
        webAddress.port = transports_.back()->port();
        webPort_ = webAddress.port;
        say_("page peers join over WebSocket at " + describe(webAddress));
        for (const std::string& at : joinAt_)
            say_("pages join at " + describe({at, webAddress.port}));
        ports.push_back({MappedProtocol::Tcp, webAddress.port});
    }
    if (mapPorts && worthMapping(address_.host)) mapping_ = mapPorts(address_.host, ports);
    if (lobby) listAtLobby(*lobby, web.port ? transports_[1]->port() : 0);
}

// The lobby is told of the forwarding as the router grants it: peers then join the mapped
// port directly.
void SessionHost::listAtLobby(const NetAddress& lobby, std::uint16_t webPort) {
    Register session;
    session.gameVersion = identity_.gameVersion;
    session.content = identity_.content;
    session.webPort = webPort;
    auto relay =
        std::make_unique<LobbyRelay>(*socket_, LobbyRelay::Setup{lobby, session}, say_, [this] {
            return LobbyRelay::Seat{!playerJoined(), peerCount(), mappedPort()};
        });
    relay_ = relay.get();
    transports_.push_back(std::move(relay));
    say_("listing the session at the lobby " + describe(lobby));
}

std::uint16_t SessionHost::mappedPort() const {
    const auto colon = outside_.rfind(':');
    unsigned port = 0;
    if (colon == std::string::npos ||
        std::from_chars(outside_.data() + colon + 1, outside_.data() + outside_.size(), port).ec !=
            std::errc{} ||
        port > 65535)
        return 0;
    return static_cast<std::uint16_t>(port);
}

// The relay's connection goes out through ENet's socket: it goes first.
SessionHost::~SessionHost() {
    while (!transports_.empty()) transports_.pop_back();
}

void SessionHost::append(std::string_view text) {
    journal_.append(text);
    unsent_.append(text);
}

void SessionHost::markWhole(std::int64_t turn) {
    whole_ = std::max(whole_, turn);
}

void SessionHost::flushJournal() {
    for (std::size_t at = 0; at < unsent_.size(); at += kLongestJournalPiece)
        broadcast(encodeMessage(JournalText{unsent_.substr(at, kLongestJournalPiece)}));
    unsent_.clear();
    if (whole_ == wholeSent_) return;
    wholeSent_ = whole_;
    broadcast(encodeMessage(JournalWhole{static_cast<std::uint64_t>(whole_)}));
}

void SessionHost::broadcast(const std::string& message) {
    for (const auto& p : peers_)
        if (p->live()) p->link->send(message);
}

void SessionHost::service() {
    // What the game wrote goes out before a new peer is let in: the newcomer's backlog is the
    // whole journal as it then stands, and nothing may reach it twice.
    flushJournal();
    for (const auto& t : transports_) t->service(*this);
    const auto now = Clock::now();
    dropSilent(now);
    refusals_.flush();
    pingPlayer(now);
    takeMappingNews();
}

void SessionHost::takeMappingNews() {
    if (!mapping_) return;
    for (MappingNews& news : mapping_->take()) {
        say_(news.line);
        if (news.outside) outside_ = std::move(*news.outside);
    }
}

void SessionHost::pingPlayer(Clock::time_point now) {
    for (const auto& p : peers_) {
        if (p->state != Peer::State::Playing || now - p->pinged < kPingInterval) continue;
        p->pinged = now;
        p->pingStamp = stampAt(now);
        p->link->send(encodeMessage(Ping{*p->pingStamp}));
    }
}

std::uint32_t SessionHost::stampAt(Clock::time_point time) const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time - start_).count());
}

SessionHost::Peer* SessionHost::find(const LinkToPeer& link) {
    const auto p = std::find_if(peers_.begin(), peers_.end(),
                                [&](const auto& peer) { return peer->link == &link; });
    return p == peers_.end() ? nullptr : p->get();
}

void SessionHost::connected(LinkToPeer& link) {
    auto peer = std::make_unique<Peer>();
    peer->link = &link;
    peer->connected = peer->second = Clock::now();
    peers_.push_back(std::move(peer));
}

void SessionHost::received(LinkToPeer& link, std::string_view message) {
    Peer* peer = find(link);
    if (peer && peer->state != Peer::State::Leaving) handleMessage(*peer, message);
}

void SessionHost::tooLong(LinkToPeer& link, std::size_t bytes) {
    Peer* peer = find(link);
    if (peer && peer->state != Peer::State::Leaving)
        refuse(*peer,
               "a message of " + std::to_string(bytes) + " bytes (at most " +
                   std::to_string(kLongestPeerMessage) + ")",
               "dropped");
}

void SessionHost::handleMessage(Peer& peer, std::string_view bytes) {
    const auto now = Clock::now();
    if (now - peer.second >= std::chrono::seconds(1)) {
        peer.second = now;
        peer.messages = 0;
    }
    if (++peer.messages > kMostMessagesPerSecond)
        return refuse(
            peer, "more than " + std::to_string(kMostMessagesPerSecond) + " messages in a second",
            "dropped");
    if (bytes.size() > kLongestPeerMessage)
        return refuse(peer,
                      "a message of " + std::to_string(bytes.size()) + " bytes (at most " +
                          std::to_string(kLongestPeerMessage) + ")",
                      "dropped");
    if (peer.state == Peer::State::Greeting) return handleHello(peer, bytes);
    const DecodedMessage decoded = decodeMessage(bytes);
    if (!decoded.message) return refuse(peer, decoded.error, "dropped");
    // Every peer asks for its round trip, and the host for the player's; each side answers at
    // once, so that the round trip is the network's.
    if (const auto* ping = std::get_if<Ping>(&*decoded.message))
        return peer.link->send(encodeMessage(Pong{ping->stamp}));
    if (const auto* pong = std::get_if<Pong>(&*decoded.message)) {
        // Only the answer to the ping in flight counts: a pong the host did not ask for is
        // no measurement.
        if (peer.pingStamp && pong->stamp == *peer.pingStamp) {
            peer.roundTrip = stampAt(now) - *peer.pingStamp;
            peer.pingStamp.reset();
        }
        return;
    }
    if (const auto* answer = std::get_if<AnswerKey>(&*decoded.message)) {
        if (peer.state != Peer::State::Playing)
            return refuse(peer, "an answer key from a watcher", "dropped");
        return answers_.offer(peer.name(), *answer);
    }
    const auto* mouse = std::get_if<MouseInput>(&*decoded.message);
    if (!mouse) return refuse(peer, "a message a peer does not send", "dropped");
    if (peer.state != Peer::State::Playing)
        return refuse(peer, "mouse input from a watcher", "dropped");
    mouse_.push_back(*mouse);
}

void SessionHost::handleHello(Peer& peer, std::string_view bytes) {
    const auto protocol = helloProtocol(bytes);
    if (!protocol) return refuse(peer, "no hello first", "dropped");
    if (*protocol != kNetProtocolVersion)
        return refuse(peer,
                      "another protocol version (the host speaks " +
                          std::to_string(kNetProtocolVersion) + ", the peer " +
                          std::to_string(*protocol) + ")",
                      "refused");
    const DecodedMessage decoded = decodeMessage(bytes);
    const auto* hello = decoded.message ? std::get_if<Hello>(&*decoded.message) : nullptr;
    if (!hello) return refuse(peer, decoded.error, "dropped");
    if (hello->gameVersion != identity_.gameVersion)
        return refuse(peer,
                      "another version of the game (the host runs " + identity_.gameVersion +
                          ", the peer " + shownOutsideText(hello->gameVersion) + ")",
                      "refused");
    if (hello->content != identity_.content)
        return refuse(peer, "other content (td.dat or the ship pictures differ from the host's)",
                      "refused");
    if (hello->role == NetRole::Player && playerJoined())
        return refuse(peer, "a player is already joined", "refused");
    const auto live =
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->live(); });
    if (live >= kMostPeers)
        return refuse(peer, "too many peers (at most " + std::to_string(kMostPeers) + ")",
                      "refused");
    welcome(peer, hello->role);
}

void SessionHost::welcome(Peer& peer, NetRole role) {
    // Mend: a peer that joins a host idling in a menu shows the menu, not the screen of the
    // journal's last line, which the host's game may have left many seconds ago: the backlog
    // ends with the recorder's mark of the present turn. The mark reaches the peers already in
    // as any line does, before the newcomer counts
    // (test: JoinedScreen.AWatcherOfAHostIdlingInTheMenuShowsTheMenuWithinASecond).
    if (joinMark_) {
        joinMark_();
        flushJournal();
    }
    peer.state = role == NetRole::Player ? Peer::State::Playing : Peer::State::Watching;
    peer.link->send(encodeMessage(Welcome{role, journal_.size()}));
    for (std::size_t at = 0; at < journal_.size(); at += kLongestJournalPiece)
        peer.link->send(encodeMessage(JournalText{journal_.substr(at, kLongestJournalPiece)}));
    say_(std::string(role == NetRole::Player ? "the player" : "a watcher") + " joined from " +
         peer.name());
    if (role == NetRole::Player) seatChanged_ = true;
    sendCount();
}

void SessionHost::refuse(Peer& peer, const std::string& reason, const char* verb) {
    const bool wasPlayer = peer.state == Peer::State::Playing;
    const bool wasLive = peer.live();
    // A reason may quote what the peer sent (its version string): shown escaped in the log.
    refusals_.refuse(
        addressOfName(peer.name()), std::string(verb) + " " + std::string(refusalKind(reason)),
        std::string(verb) + " " + peer.name() + ": " + shownOutsideText(reason, kLongestReason));
    peer.link->send(encodeMessage(Refusal{reason}));
    peer.state = Peer::State::Leaving;
    peer.link->closeLater();
    if (wasPlayer) {
        seatChanged_ = true;
        mouse_.push_back(MouseInput{});  // the buttons let go
    }
    if (wasLive) sendCount();
}

void SessionHost::disconnected(LinkToPeer& link, const Departure& why) {
    Peer* peer = find(link);
    if (!peer) return;
    if (peer->live()) {
        const bool player = peer->state == Peer::State::Playing;
        const std::string who = player ? "the player" : "a watcher";
        // A link that went without a word died, unless the host itself closed it at the end.
        if (why.kind == Departure::Kind::Unsaid && !ending_)
            say_(who + " was lost (" + peer->name() + "): its link went silent");
        else
            say_(who + " left (" + peer->name() + ")" + departureNote(why));
        if (player) {
            seatChanged_ = true;
            mouse_.push_back(MouseInput{});
        }
    }
    std::erase_if(peers_, [&](const auto& p) { return p.get() == peer; });
    sendCount();
}

void SessionHost::dropSilent(Clock::time_point now) {
    for (const auto& p : peers_)
        if (p->state == Peer::State::Greeting && now - p->connected > kHelloTime)
            refuse(*p, "said nothing within " + std::to_string(kHelloTime.count()) + " s",
                   "dropped");
}

void SessionHost::sendCount() {
    broadcast(encodeMessage(SessionCount{static_cast<std::uint16_t>(peerCount()), playerJoined()}));
}

void SessionHost::end() {
    ending_ = true;
    flushJournal();
    broadcast(encodeMessage(SessionEnd{}));
    for (const auto& p : peers_) p->link->closeLater();
    // Until every peer has heard the end and left, which on a link that loses packets may take
    // several resends: a peer that misses the end can only call it a lost connection once the
    // host is gone. 2 s let one peer in a few hundred miss it behind 150 ms and 10 % loss, 5 s
    // still one in a few dozen on a loaded machine. A peer that never answers is left to its
    // time-out after 15 s; one that answers ends the wait at once.
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (!peers_.empty() && Clock::now() < until)
        for (const auto& t : transports_) t->serviceFor(*this, std::chrono::milliseconds(10));
    // The relayed peers' last messages go through the lobby's connection before it closes.
    if (relay_) {
        relay_->leave();
        const auto left = Clock::now() + std::chrono::seconds(2);
        while (!relay_->gone() && Clock::now() < left)
            for (const auto& t : transports_) t->serviceFor(*this, std::chrono::milliseconds(10));
    }
    refusals_.flushAll();
    // What the router said meanwhile is said before it lets the ports go.
    takeMappingNews();
    mapping_.reset();
}

bool SessionHost::playerJoined() const {
    return std::any_of(peers_.begin(), peers_.end(),
                       [](const auto& p) { return p->state == Peer::State::Playing; });
}

int SessionHost::peerCount() const {
    return static_cast<int>(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->live(); }));
}

std::vector<MouseInput> SessionHost::takeMouse() {
    return std::exchange(mouse_, {});
}

bool SessionHost::takeSeatChange() {
    return std::exchange(seatChanged_, false);
}

SessionInvitation SessionHost::invitation() const {
    SessionInvitation invitation;
    for (const std::string& at : joinAt_) {
        invitation.addresses.push_back(describe({at, address_.port}));
        if (webPort_) invitation.pageAddresses.push_back(describe({at, *webPort_}));
    }
    invitation.internet = outside_;
    if (relay_ && relay_->code()) invitation.code = *relay_->code();
    return invitation;
}

std::string SessionHost::status() const {
    std::string s = "ведущий на " + describe({joinAt_.front(), address_.port}) + ", ";
    if (relay_ && relay_->code()) s += "код " + *relay_->code() + ", ";
    const auto player = std::find_if(peers_.begin(), peers_.end(), [](const auto& p) {
        return p->state == Peer::State::Playing;
    });
    if (player == peers_.end())
        s += "ждём игрока";
    else
        s +=
            "игрок " + ((*player)->roundTrip ? std::to_string(*(*player)->roundTrip) : "…") + " мс";
    s += ", на связи: " + std::to_string(peerCount());
    if (!outside_.empty()) s += ", из интернета: " + outside_;
    return s;
}

}  // namespace korv
