#include "hosts/net/lobby/lobby_server.h"

#include <algorithm>

#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/outside_text.h"

namespace korv {

struct LobbyServer::Door final : LinkToPeerEvents {
    Door(LobbyServer& lobby, std::unique_ptr<PeerTransport> t, bool pages)
        : lobby(lobby), transport(std::move(t)), pages(pages) {}
    void connected(LinkToPeer& link) override { lobby.connected(link, pages); }
    void received(LinkToPeer& link, std::string_view m) override { lobby.received(link, m); }
    void tooLong(LinkToPeer& link, std::size_t bytes) override { lobby.tooLong(link, bytes); }
    void disconnected(LinkToPeer& link, const Departure& why) override {
        lobby.disconnected(link, why);
    }
    LobbyServer& lobby;
    std::unique_ptr<PeerTransport> transport;
    bool pages;
};

struct LobbyServer::Conn {
    enum class Role { New, Host, Looking, Relayed, Leaving };
    LinkToPeer* link = nullptr;
    bool page = false;
    std::string address;  // without the port: what the caps count
    Endpoint seen;
    Role role = Role::New;
    Clock::time_point since;
    Clock::time_point second;
    int messages = 0;
    Session* session = nullptr;          // a host's own; a relayed peer's
    std::string found;                   // the code a looking peer found
    std::uint16_t relay = 0;             // a relayed peer's number in its session
    std::unique_ptr<ByteBudget> budget;  // a relayed peer's, toward its host
};

struct LobbyServer::Session {
    std::string code;
    Conn* host = nullptr;
    Register info;
    std::uint64_t order = 0;
    std::map<std::uint16_t, Conn*> relayed;
    std::uint16_t nextRelay = 1;
    ByteBudget budget;  // toward the peers
    Session(std::size_t rate, std::size_t burst) : budget(rate, burst) {}
};

LobbyServer::LobbyServer(LobbyLimits limits, std::function<void(const std::string&)> say,
                         RandomBytes random)
    : limits_(limits), say_(std::move(say)), refusals_(say_), codes_(std::move(random)) {}

LobbyServer::~LobbyServer() = default;

void LobbyServer::listen(std::unique_ptr<PeerTransport> transport, bool pages) {
    doors_.push_back(std::make_unique<Door>(*this, std::move(transport), pages));
}

std::uint16_t LobbyServer::port(std::size_t transport) const {
    return doors_.at(transport)->transport->port();
}

void LobbyServer::service(std::chrono::milliseconds wait) {
    for (std::size_t i = 0; i < doors_.size(); ++i) {
        Door& door = *doors_[i];
        if (i == 0 && wait.count() > 0) door.transport->serviceFor(door, wait);
        door.transport->service(door);
    }
    const auto now = Clock::now();
    if (now - swept_ >= std::chrono::milliseconds(100)) {
        swept_ = now;
        sweep(now);
    }
    refusals_.flush(now);
}

void LobbyServer::end() {
    for (auto& [link, conn] : conns_)
        if (conn->role != Conn::Role::Leaving) refuse(*conn, "the lobby is closing");
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!conns_.empty() && Clock::now() < until)
        for (auto& door : doors_) door->transport->serviceFor(*door, std::chrono::milliseconds(10));
    refusals_.flushAll();
}

void LobbyServer::connected(LinkToPeer& link, bool pages) {
    auto conn = std::make_unique<Conn>();
    conn->link = &link;
    conn->page = pages;
    conn->address = std::string(addressOfName(link.name()));
    conn->seen = endpointOfName(link.name()).value_or(Endpoint{});
    conn->since = conn->second = Clock::now();
    Conn& c = *conn;
    conns_[&link] = std::move(conn);
    const int fromThere = ++connectionsOf_[c.address];
    if (static_cast<int>(conns_.size()) > limits_.mostConnections)
        return refuse(c, "the lobby is full (at most " + std::to_string(limits_.mostConnections) +
                             " connections)");
    if (fromThere > limits_.mostConnectionsPerAddress)
        return refuse(c, "too many connections from one address (at most " +
                             std::to_string(limits_.mostConnectionsPerAddress) + ")");
}

void LobbyServer::received(LinkToPeer& link, std::string_view bytes) {
    const auto it = conns_.find(&link);
    if (it == conns_.end() || it->second->role == Conn::Role::Leaving) return;
    Conn& conn = *it->second;
    if (!countMessage(conn, Clock::now())) return;
    const DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    if (!decoded.message) {
        if (conn.role == Conn::Role::New)
            if (const auto protocol = lobbyProtocolOf(bytes);
                protocol && *protocol != kLobbyProtocolVersion)
                return refuse(conn, "another lobby protocol (the lobby speaks " +
                                        std::to_string(kLobbyProtocolVersion) + ", this program " +
                                        std::to_string(*protocol) + ")");
        return refuse(conn, decoded.error);
    }
    handle(conn, *decoded.message, bytes.size());
}

bool LobbyServer::countMessage(Conn& conn, Clock::time_point now) {
    if (now - conn.second >= std::chrono::seconds(1)) {
        conn.second = now;
        conn.messages = 0;
    }
    const int most = conn.role == Conn::Role::Host ? limits_.mostHostMessagesPerSecond
                                                   : limits_.mostPeerMessagesPerSecond;
    if (++conn.messages <= most) return true;
    if (conn.role == Conn::Role::Host && conn.session)
        closeSession(*conn.session, "more than " + std::to_string(most) + " messages in a second");
    else
        refuse(conn, "more than " + std::to_string(most) + " messages in a second");
    return false;
}

void LobbyServer::tooLong(LinkToPeer& link, std::size_t bytes) {
    const auto it = conns_.find(&link);
    if (it == conns_.end() || it->second->role == Conn::Role::Leaving) return;
    Conn& conn = *it->second;
    const std::string reason = "a message of " + std::to_string(bytes) + " bytes (at most " +
                               std::to_string(kLongestLobbyMessage) + ")";
    if (conn.role == Conn::Role::Host && conn.session) return closeSession(*conn.session, reason);
    refuse(conn, reason);
}

void LobbyServer::handle(Conn& conn, const LobbyMessage& message, std::size_t bytes) {
    switch (conn.role) {
        case Conn::Role::New:
            return first(conn, message);
        case Conn::Role::Host:
            return fromHost(conn, message);
        case Conn::Role::Looking:
            if (std::holds_alternative<RelayAsk>(message) && !conn.found.empty())
                return startRelay(conn);
            if (std::holds_alternative<ListAsk>(message)) return list(conn);
            if (const auto* f = std::get_if<Find>(&message)) return find(conn, *f);
            return refuse(conn, "a message a peer does not send");
        case Conn::Role::Relayed:
            if (const auto* r = std::get_if<Relayed>(&message)) return fromRelayed(conn, *r, bytes);
            return refuse(conn, "a message a relayed peer does not send");
        case Conn::Role::Leaving:
            return;
    }
}

void LobbyServer::first(Conn& conn, const LobbyMessage& message) {
    const std::uint16_t protocol = std::visit(
        [](const auto& m) -> std::uint16_t {
            if constexpr (requires { m.protocol; })
                return m.protocol;
            else
                return kLobbyProtocolVersion;
        },
        message);
    if (protocol != kLobbyProtocolVersion)
        return refuse(conn, "another lobby protocol (the lobby speaks " +
                                std::to_string(kLobbyProtocolVersion) + ", this program " +
                                std::to_string(protocol) + ")");
    if (const auto* r = std::get_if<Register>(&message)) return registerHost(conn, *r);
    if (std::holds_alternative<ListAsk>(message)) {
        conn.role = Conn::Role::Looking;
        return list(conn);
    }
    if (const auto* f = std::get_if<Find>(&message)) {
        conn.role = Conn::Role::Looking;
        return find(conn, *f);
    }
    refuse(conn, "no register, list or find first");
}

void LobbyServer::registerHost(Conn& conn, const Register& r) {
    if (conn.page) return refuse(conn, "a page hosts no session");
    if (static_cast<int>(sessions_.size()) >= limits_.mostSessions)
        return refuse(conn, "the lobby lists as many sessions as it can (" +
                                std::to_string(limits_.mostSessions) + ")");
    if (sessionsOf_[conn.address] >= limits_.mostSessionsPerAddress)
        return refuse(conn, "too many sessions from one address (at most " +
                                std::to_string(limits_.mostSessionsPerAddress) + ")");
    auto session = std::make_unique<Session>(limits_.relayBytesPerSecond, limits_.relayBurst);
    session->code = codes_.issue();
    session->host = &conn;
    session->info = r;
    session->order = ++registrations_;
    conn.role = Conn::Role::Host;
    conn.session = session.get();
    ++sessionsOf_[conn.address];
    conn.link->send(encodeLobbyMessage(Registered{session->code, conn.seen}));
    say_("session " + session->code + " listed for " + conn.link->name() + " (version " +
         shownOutsideText(r.gameVersion, kLongestLobbyVersion) + ")");
    sessions_[session->code] = std::move(session);
}

bool LobbyServer::findAllowed(const std::string& address, Clock::time_point now) {
    auto& [minute, finds] = findsOf_[address];
    if (now - minute >= std::chrono::minutes(1)) {
        minute = now;
        finds = 0;
    }
    return ++finds <= limits_.mostFindsPerAddressPerMinute;
}

void LobbyServer::find(Conn& conn, const Find& f) {
    if (!findAllowed(conn.address, Clock::now()))
        return refuse(conn, "more than " + std::to_string(limits_.mostFindsPerAddressPerMinute) +
                                " look-ups of codes in a minute from one address");
    const auto code = sessionCode(f.code);
    const auto it = code ? sessions_.find(*code) : sessions_.end();
    if (it == sessions_.end())
        return refuse(conn, "no session has the code " + shownOutsideText(f.code, 16));
    Session& s = *it->second;
    conn.found = s.code;
    conn.link->send(
        encodeLobbyMessage(Found{s.code, s.host->seen, s.info.mappedPort, s.info.webPort,
                                 s.info.gameVersion, s.info.content, conn.seen}));
    // A page cannot send first: only a window's router needs the host's packets to open it.
    if (!conn.page) s.host->link->send(encodeLobbyMessage(PeerComing{conn.seen}));
}

void LobbyServer::list(Conn& conn) {
    std::vector<const Session*> newest;
    for (const auto& [code, s] : sessions_) newest.push_back(s.get());
    std::sort(newest.begin(), newest.end(),
              [](const Session* a, const Session* b) { return a->order > b->order; });
    SessionList answer;
    for (const Session* s : newest) {
        if (answer.sessions.size() == kMostListed) break;
        answer.sessions.push_back({s->code, s->info.seatFree, s->info.peers, s->info.gameVersion});
    }
    conn.link->send(encodeLobbyMessage(answer));
}

void LobbyServer::startRelay(Conn& conn) {
    const auto it = sessions_.find(conn.found);
    if (it == sessions_.end()) return refuse(conn, "the session of " + conn.found + " has ended");
    Session& s = *it->second;
    if (static_cast<int>(s.relayed.size()) >= limits_.mostRelayedPerSession)
        return refuse(conn, "the session relays as many peers as it can (" +
                                std::to_string(limits_.mostRelayedPerSession) + ")");
    if (relayed_ >= limits_.mostRelayed)
        return refuse(conn, "the lobby relays as many peers as it can (" +
                                std::to_string(limits_.mostRelayed) + ")");
    // A number not in use in this session: numbers go round, the session's peers are few.
    while (s.nextRelay == 0 || s.relayed.count(s.nextRelay)) ++s.nextRelay;
    conn.relay = s.nextRelay++;
    conn.role = Conn::Role::Relayed;
    conn.session = &s;
    conn.budget = std::make_unique<ByteBudget>(limits_.peerBytesPerSecond, limits_.peerBurst);
    s.relayed[conn.relay] = &conn;
    ++relayed_;
    s.host->link->send(encodeLobbyMessage(RelayOpen{conn.relay, conn.seen, conn.page}));
    conn.link->send(encodeLobbyMessage(RelayReady{}));
    say_("relaying " + conn.link->name() + " to session " + s.code);
}

void LobbyServer::fromHost(Conn& conn, const LobbyMessage& message) {
    Session& s = *conn.session;
    if (const auto* u = std::get_if<Update>(&message)) {
        s.info.seatFree = u->seatFree;
        s.info.peers = u->peers;
        s.info.mappedPort = u->mappedPort;
        return;
    }
    if (const auto* r = std::get_if<Relayed>(&message)) {
        const auto peer = s.relayed.find(r->relay);
        // A peer that has just gone: the host hears it from RelayClosed.
        if (peer == s.relayed.end()) return;
        std::string out = encodeLobbyMessage(Relayed{0, r->messages});
        if (!s.budget.take(out.size()))
            return closeSession(s, "relayed more than " +
                                       std::to_string(limits_.relayBytesPerSecond / 1024) +
                                       " KiB a second");
        return peer->second->link->send(out);
    }
    if (const auto* c = std::get_if<RelayClose>(&message)) {
        const auto peer = s.relayed.find(c->relay);
        if (peer == s.relayed.end()) return;
        Conn& p = *peer->second;
        s.relayed.erase(peer);
        --relayed_;
        p.session = nullptr;
        p.role = Conn::Role::Leaving;
        p.link->closeLater();
        return;
    }
    closeSession(s, "a message a host does not send");
}

void LobbyServer::fromRelayed(Conn& conn, const Relayed& r, std::size_t bytes) {
    if (r.relay != 0) return refuse(conn, "a relayed peer that names a relay");
    for (const std::string& m : r.messages)
        if (m.size() > kLongestPeerMessage)
            return refuse(conn, "a relayed message of " + std::to_string(m.size()) +
                                    " bytes (at most " + std::to_string(kLongestPeerMessage) + ")");
    if (!conn.budget->take(bytes))
        return refuse(conn, "relayed more than " +
                                std::to_string(limits_.peerBytesPerSecond / 1024) +
                                " KiB a second");
    conn.session->host->link->send(encodeLobbyMessage(Relayed{conn.relay, r.messages}));
}

void LobbyServer::refuse(Conn& conn, const std::string& reason) {
    refusals_.refuse(
        conn.address, "refused " + std::string(refusalKind(reason)),
        "refused " + conn.link->name() + ": " + shownOutsideText(reason, kLongestLobbyReason));
    // A host's refusal is its session's end, which tells it why.
    if (conn.role == Conn::Role::Host && conn.session) return closeSession(*conn.session, reason);
    if (conn.role == Conn::Role::Relayed && conn.session) {
        Session& s = *conn.session;
        s.relayed.erase(conn.relay);
        --relayed_;
        s.host->link->send(encodeLobbyMessage(RelayClosed{conn.relay, 0}));
        conn.session = nullptr;
    }
    conn.link->send(encodeLobbyMessage(LobbyRefusal{reason}));
    conn.role = Conn::Role::Leaving;
    conn.link->closeLater();
}

// The session leaves the list, its code rests, and its relayed peers hear that it is gone.
void LobbyServer::closeSession(Session& session, const std::string& why) {
    const std::string code = session.code;
    Conn* host = session.host;
    for (auto& [relay, peer] : session.relayed) {
        peer->session = nullptr;
        peer->role = Conn::Role::Leaving;
        peer->link->send(encodeLobbyMessage(LobbyRefusal{"the session's host left the lobby"}));
        peer->link->closeLater();
        --relayed_;
    }
    if (host) {
        if (--sessionsOf_[host->address] <= 0) sessionsOf_.erase(host->address);
        host->session = nullptr;
        if (host->role == Conn::Role::Host) {
            host->role = Conn::Role::Leaving;
            host->link->send(encodeLobbyMessage(LobbyRefusal{why}));
            host->link->closeLater();
        }
    }
    say_("session " + code + " closed: " + shownOutsideText(why, kLongestLobbyReason));
    codes_.release(code);
    sessions_.erase(code);
}

void LobbyServer::disconnected(LinkToPeer& link, const Departure& why) {
    const auto it = conns_.find(&link);
    if (it == conns_.end()) return;
    Conn& conn = *it->second;
    if (conn.role == Conn::Role::Host && conn.session) {
        conn.role = Conn::Role::Leaving;
        closeSession(*conn.session, why.kind == Departure::Kind::Unsaid ? "its host went silent"
                                                                        : "its host left");
    }
    if (conn.role == Conn::Role::Relayed && conn.session) {
        Session& s = *conn.session;
        s.relayed.erase(conn.relay);
        --relayed_;
        s.host->link->send(encodeLobbyMessage(RelayClosed{conn.relay, departureWord(why)}));
    }
    if (--connectionsOf_[conn.address] <= 0) connectionsOf_.erase(conn.address);
    conns_.erase(it);
}

void LobbyServer::sweep(Clock::time_point now) {
    for (auto& [link, conn] : conns_) {
        if (conn->role == Conn::Role::New && now - conn->since > limits_.firstMessageTime)
            refuse(*conn, "said nothing within " +
                              std::to_string(limits_.firstMessageTime.count()) + " s");
        else if (conn->role == Conn::Role::Looking && now - conn->since > limits_.lookingTime)
            refuse(*conn,
                   "looked sessions up for " + std::to_string(limits_.lookingTime.count()) + " s");
    }
    std::erase_if(findsOf_,
                  [&](const auto& f) { return now - f.second.first >= std::chrono::minutes(1); });
}

}  // namespace korv
