#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/net/lobby/byte_budget.h"
#include "hosts/net/lobby/lobby_limits.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"
#include "hosts/net/protocol/transports/enet_peer_transport.h"

namespace korv {

// A session's host at a lobby: registers the session over a connection from the host's own
// socket, which it keeps open while the session lasts, says the code the lobby hands back,
// keeps the lobby told of the seat and the peers, sends toward each peer the lobby says is
// coming, and serves the peers the lobby relays. To the session those are peers like any
// other: this is one more transport, each relayed peer one more LinkToPeer.
class LobbyRelay final : public PeerTransport {
  public:
    using Clock = std::chrono::steady_clock;
    // What the lobby is kept told of: the seat, the peers, and the port the router forwards
    // to the host's (0: none).
    struct Seat {
        bool free = true;
        int peers = 0;
        std::uint16_t mappedPort = 0;
        bool operator==(const Seat&) const = default;
    };
    struct Setup {
        NetAddress lobby;
        Register session;  // the version, content and ports the lobby lists
    };
    // A lobby that does not answer by then is said to, once; the session goes on.
    static constexpr std::chrono::seconds kAnswerTime{5};
    // How long the host sends toward a coming peer, and how often: the peer connects within
    // the first of them, and gives up its direct path after some 2 s.
    static constexpr std::chrono::milliseconds kPunchTime{3000};
    static constexpr std::chrono::milliseconds kPunchInterval{100};
    static constexpr std::size_t kMostPunched = 64;
    // A relayed peer's messages go out in batches at most this often: a lobby message a few
    // milliseconds instead of one for every message of every turn.
    static constexpr std::chrono::milliseconds kBatchInterval{4};

    LobbyRelay(EnetSocket& socket, Setup setup, std::function<void(const std::string&)> say,
               std::function<Seat()> seat);
    ~LobbyRelay() override;

    void service(LinkToPeerEvents& events) override;
    void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds) override {
        service(events);
    }
    std::uint16_t port() const override { return 0; }
    // Leaves the lobby once what is queued for it is through: the session leaves its list.
    void leave();
    // Whether the connection to the lobby is over.
    bool gone() const { return lost_ || !lobby_; }
    // The session's code, once the lobby has handed it out.
    const std::optional<std::string>& code() const { return code_; }

  private:
    class Link;
    void handle(LinkToPeerEvents& events, const std::string& bytes);
    void closeAll(LinkToPeerEvents& events, const Departure& why);
    void punchNow(Clock::time_point now);
    void sendBatches(LinkToPeerEvents& events, Clock::time_point now);

    EnetSocket& socket_;
    Setup setup_;
    std::function<void(const std::string&)> say_;
    std::function<Seat()> seat_;
    std::unique_ptr<LinkToHost> lobby_;
    bool connected_ = false, lost_ = false, silenceSaid_ = false, leaving_ = false;
    Clock::time_point since_ = Clock::now();
    std::optional<std::string> code_;
    std::optional<Seat> told_;
    struct Punched {
        Endpoint to;
        Clock::time_point until, next;
    };
    std::vector<Punched> punched_;
    std::map<std::uint16_t, std::unique_ptr<Link>> links_;
    // Half the lobby's bound for the session's relay: the lobby's own never cuts it.
    ByteBudget pace_{LobbyLimits{}.relayBytesPerSecond / 2, LobbyLimits{}.relayBurst / 2};
    Clock::time_point batched_{};
};

}  // namespace korv
