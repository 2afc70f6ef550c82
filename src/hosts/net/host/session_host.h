#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/net/host/answer_gate.h"
#include "hosts/net/host/lobby_relay.h"
#include "hosts/net/host/port_mapping.h"
#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"
#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/refusal_log.h"
#include "hosts/net/protocol/transports/enet_peer_transport.h"
#include "platform/backend.h"

namespace korv {

// The host's side of an online session: listens for peers, lets them in after their hello
// (one player, watchers up to kMostPeers), sends each the session's journal from its start and
// then as it is written, and takes the player's mouse. A peer that breaks the rules is dropped
// with a message; nothing a peer sends stops or stalls the host's game. Native peers come over
// ENet, page peers over a WebSocket when a web port is given: the same rules for both.
class SessionHost : private LinkToPeerEvents {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMostPeers = 16;
    // A peer sends its mouse at most once a display turn, a few hundred times a second.
    static constexpr int kMostMessagesPerSecond = 1000;
    // A peer that has not said who it is by then is dropped.
    static constexpr std::chrono::seconds kHelloTime{5};
    // How often the host asks the player for the round trip its title shows.
    static constexpr std::chrono::seconds kPingInterval{1};

    struct Identity {
        std::string gameVersion;
        std::uint64_t content = 0;
    };
    // Page peers: a WebSocket port on the same address (none: no page peers), and the
    // origins of the pages let in (none: any).
    struct WebListen {
        std::optional<std::uint16_t> port;
        std::vector<std::string> origins;
    };
    // Listens at `address`; a FatalError when it cannot. `say` gets one line for each peer
    // that comes, goes or is refused. `mapPorts` (none: no router is asked) has the home
    // router forward the ports listened on, unless they are the loopback's alone; what it
    // says is said too. `lobby` (none: no lobby) lists the session and relays its peers.
    SessionHost(const NetAddress& address, Identity identity,
                std::function<void(const std::string&)> say, const WebListen& web = {},
                const PortMappingFactory& mapPorts = {},
                const std::optional<NetAddress>& lobby = {});
    ~SessionHost();
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;

    // The journal's next lines, sent to every peer on the next service().
    void append(std::string_view text);
    // Every line of the turns up to `turn` is appended: the peers hear it after them, on the
    // next service().
    void markWhole(std::int64_t turn);
    // Called as a peer is let in, before its backlog is taken: the recorder marks the game's
    // present turn, so that the newcomer catches up to where the game is and not only to the
    // journal's last line, which a game waiting for a key may not follow for many seconds.
    void setJoinMark(std::function<void()> mark) { joinMark_ = std::move(mark); }
    // Sends what is waiting and takes what came, without waiting.
    void service();
    // Tells every peer that the session is over, after the journal's last lines, and lets
    // them go (waiting a moment for them to hear it); the router's forwarding goes after them.
    void end();

    bool playerJoined() const;
    // The player's mouse messages since the last call, in order.
    std::vector<MouseInput> takeMouse();
    bool mouseWaiting() const { return !mouse_.empty(); }
    // The player's answer to the duel's question, let in only while the game asks it.
    AnswerGate& answers() { return answers_; }
    // Whether a player joined or left since the last call (for the window's title).
    bool takeSeatChange();
    // The session as the window's title shows it (UTF-8).
    std::string status() const;
    // Where peers join: what the player gives them.
    SessionInvitation invitation() const;
    int peerCount() const;

  private:
    struct Peer;
    void connected(LinkToPeer& link) override;
    void received(LinkToPeer& link, std::string_view message) override;
    void tooLong(LinkToPeer& link, std::size_t bytes) override;
    void disconnected(LinkToPeer& link, const Departure& why) override;
    Peer* find(const LinkToPeer& link);
    void handleMessage(Peer& peer, std::string_view bytes);
    void handleHello(Peer& peer, std::string_view bytes);
    void welcome(Peer& peer, NetRole role);
    void refuse(Peer& peer, const std::string& reason, const char* verb);
    void dropSilent(Clock::time_point now);
    void pingPlayer(Clock::time_point now);
    // The host's clock in ms since the session began, as its pings carry it.
    std::uint32_t stampAt(Clock::time_point time) const;
    void broadcast(const std::string& message);
    void sendCount();
    void flushJournal();
    void takeMappingNews();

    void listAtLobby(const NetAddress& lobby, std::uint16_t webPort);
    // The session's port as the router forwards it (0: not forwarded), for the lobby.
    std::uint16_t mappedPort() const;

    // The peers' transports: ENet's socket first, the web port's, the lobby's relay last.
    std::vector<std::unique_ptr<PeerTransport>> transports_;
    EnetSocket* socket_ = nullptr;
    LobbyRelay* relay_ = nullptr;
    NetAddress address_;
    std::vector<std::string> joinAt_;       // the addresses peers can join at, best first
    std::optional<std::uint16_t> webPort_;  // the page peers' port, as it listens
    Identity identity_;
    std::function<void(const std::string&)> say_;
    RefusalLog refusals_;  // the lines for peers turned away, a few a second at most
    std::vector<std::unique_ptr<Peer>> peers_;
    std::string journal_;                     // the whole session so far, for peers that join late
    std::string unsent_;                      // what the peers have not been sent yet
    std::int64_t whole_ = 0, wholeSent_ = 0;  // turns, see markWhole
    std::vector<MouseInput> mouse_;
    bool seatChanged_ = false;
    Clock::time_point start_ = Clock::now();
    std::function<void()> joinMark_;
    bool ending_ = false;  // end() lets the peers go
    AnswerGate answers_;
    std::unique_ptr<PortMapping> mapping_;
    std::string outside_;  // where peers on the internet join, once the router forwards it
};

}  // namespace korv
