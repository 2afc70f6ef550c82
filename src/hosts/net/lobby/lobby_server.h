#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosts/net/lobby/byte_budget.h"
#include "hosts/net/lobby/lobby_limits.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/lobby/session_code.h"
#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/refusal_log.h"

namespace korv {

// The lobby: lists the sessions whose hosts register, hands each a code, tells a peer that
// asks for a code where its host is (and the host where the peer is, so that both send first
// and their routers let the other in), and relays a session's messages between its host and
// the peers that no direct path reaches. It keeps nothing but what is connected now.
//
// Whatever comes from outside is bounded (LobbyLimits) and a relayed peer's messages reach
// only its own session's host, the host's only its own relayed peers: the relay numbers are
// the session's, looked up in its own table.
class LobbyServer {
  public:
    using Clock = std::chrono::steady_clock;
    LobbyServer(LobbyLimits limits, std::function<void(const std::string&)> say,
                RandomBytes random);
    ~LobbyServer();
    LobbyServer(const LobbyServer&) = delete;
    LobbyServer& operator=(const LobbyServer&) = delete;

    // Serves what comes through `transport`; `pages` when its peers are pages (a WebSocket):
    // they neither host nor punch.
    void listen(std::unique_ptr<PeerTransport> transport, bool pages);
    // Takes what came on every transport and sends what is queued, waiting up to `wait` on
    // the first for something to happen.
    void service(std::chrono::milliseconds wait);
    // Lets every connection go, waiting a moment for them to hear it.
    void end();

    // The port of the `transport`-th listen() (the one the system chose for port 0).
    std::uint16_t port(std::size_t transport) const;
    int sessions() const { return static_cast<int>(sessions_.size()); }
    int connections() const { return static_cast<int>(conns_.size()); }
    int relayed() const { return relayed_; }
    // The log of connections turned away, which a transport's own refusals join.
    RefusalLog& refusals() { return refusals_; }

  private:
    struct Conn;
    struct Session;
    struct Door;
    void connected(LinkToPeer& link, bool pages);
    void received(LinkToPeer& link, std::string_view bytes);
    void tooLong(LinkToPeer& link, std::size_t bytes);
    void disconnected(LinkToPeer& link, const Departure& why);

    void handle(Conn& conn, const LobbyMessage& message, std::size_t bytes);
    void first(Conn& conn, const LobbyMessage& message);
    void registerHost(Conn& conn, const Register& r);
    void find(Conn& conn, const Find& f);
    void list(Conn& conn);
    void startRelay(Conn& conn);
    void fromHost(Conn& conn, const LobbyMessage& message);
    void fromRelayed(Conn& conn, const Relayed& r, std::size_t bytes);
    void refuse(Conn& conn, const std::string& reason);
    void closeSession(Session& session, const std::string& why);
    void sweep(Clock::time_point now);
    bool countMessage(Conn& conn, Clock::time_point now);
    bool findAllowed(const std::string& address, Clock::time_point now);

    LobbyLimits limits_;
    std::function<void(const std::string&)> say_;
    RefusalLog refusals_;
    CodeBook codes_;
    std::vector<std::unique_ptr<Door>> doors_;
    std::unordered_map<const LinkToPeer*, std::unique_ptr<Conn>> conns_;
    std::map<std::string, std::unique_ptr<Session>> sessions_;  // by code
    std::map<std::string, int> connectionsOf_;                  // by address
    std::map<std::string, int> sessionsOf_;
    std::map<std::string, std::pair<Clock::time_point, int>> findsOf_;  // the minute, its finds
    int relayed_ = 0;
    std::uint64_t registrations_ = 0;  // for the list's order: the newest first
    Clock::time_point swept_ = Clock::now();
};

}  // namespace korv
