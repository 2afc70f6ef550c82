// The lobby's figures, on one core: a lobby (its rules over the ENet transport, as
// korvalidy-lobby runs them) in a thread of its own, and hosts and peers of this process
// around it on 127.0.0.1, the hosts as a session's host has them (LobbyRelay on the host's
// socket) and the peers as a window finds a session by code. Prints:
//   - the lobby's CPU with N sessions listed and idle (their links' keep-alive alone), and the
//     sessions one core would hold at that cost;
//   - its CPU while K relayed peers each get a duel's stream (a 100-byte piece of journal every
//     55 ms and the peer's 4 pings a second), and the relayed peers one core would hold;
//   - the bytes a second one session's relay carries at its host's pace;
//   - the round trip of a ping on the punched path and on the relayed one: the relay's delay.
//
//   build/benchmarks/net_lobby [SESSIONS [RELAYED]]   (default 200 and 48)

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/net/host/lobby_relay.h"
#include "hosts/net/lobby/lobby_server.h"
#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/transports/enet_peer_transport.h"
#include "hosts/net/protocol/transports/lobby_link_to_host.h"
#include "hosts/net/protocol/transports/system_random.h"

using namespace korv;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Everyone here comes from 127.0.0.1: the caps per address are lifted, the rest are the
// lobby's own.
LobbyLimits benchLimits() {
    LobbyLimits l;
    l.mostConnectionsPerAddress = l.mostConnections;
    l.mostSessionsPerAddress = l.mostSessions;
    l.mostFindsPerAddressPerMinute = 100000;
    return l;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The lobby in a thread, its CPU time read by the thread itself.
class LobbyThread {
  public:
    explicit LobbyThread(LobbyLimits limits = benchLimits()) {
        lobby_ = std::make_unique<LobbyServer>(
            limits, [](const std::string&) {}, systemRandomBytes());
        lobby_->listen(
            listenEnet({"127.0.0.1", 0}, limits.mostConnections, kLongestLobbyMessage, "--port"),
            false);
        port_ = lobby_->port(0);
        thread_ = std::thread([this] {
            while (!stop_) {
                lobby_->service(5ms);
                cpu_ = threadSeconds();
            }
        });
    }
    ~LobbyThread() {
        stop_ = true;
        thread_.join();
    }
    NetAddress address() const { return {"127.0.0.1", port_}; }
    double cpu() const { return cpu_; }

  private:
    std::unique_ptr<LobbyServer> lobby_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<double> cpu_{0};
    std::thread thread_;
};

// A session's host: its socket, its relay at the lobby, and a session of its own that answers
// pings and streams journal to each relayed peer when asked.
struct Host final : LinkToPeerEvents {
    explicit Host(const NetAddress& lobby)
        : socket(listenEnet({"127.0.0.1", 0}, 16, kLongestPeerMessage)),
          relay(
              *socket, LobbyRelay::Setup{lobby, Register{kLobbyProtocolVersion, "bench", 1}},
              [](const std::string&) {}, [] { return LobbyRelay::Seat{}; }) {}
    void connected(LinkToPeer& link) override { links.push_back(&link); }
    void received(LinkToPeer& link, std::string_view m) override {
        const auto d = decodeMessage(m);
        if (d.message)
            if (const auto* p = std::get_if<Ping>(&*d.message))
                link.send(encodeMessage(Pong{p->stamp}));
    }
    void tooLong(LinkToPeer&, std::size_t) override {}
    void disconnected(LinkToPeer& link, const Departure&) override { std::erase(links, &link); }
    void serve() {
        socket->service(*this);
        relay.service(*this);
    }
    std::unique_ptr<EnetSocket> socket;
    LobbyRelay relay;
    std::vector<LinkToPeer*> links;
};

void serveAll(std::vector<std::unique_ptr<Host>>& hosts, Clock::duration d) {
    const auto until = Clock::now() + d;
    while (Clock::now() < until) {
        for (auto& h : hosts) h->serve();
        std::this_thread::sleep_for(1ms);
    }
}

// Hosts listed a few at a time: the transport lets one address hold only a few handshakes at
// once, and here every host comes from 127.0.0.1.
std::vector<std::unique_ptr<Host>> listHosts(const LobbyThread& lobby, int n) {
    std::vector<std::unique_ptr<Host>> hosts;
    const auto listed = [&] {
        return std::all_of(hosts.begin(), hosts.end(), [](auto& h) { return h->relay.code(); });
    };
    for (int i = 0; i < n; ++i) {
        hosts.push_back(std::make_unique<Host>(lobby.address()));
        if (hosts.size() % 4 != 0 && i + 1 < n) continue;
        const auto until = Clock::now() + 10s;
        while (Clock::now() < until && !listed()) serveAll(hosts, 2ms);
    }
    if (!listed()) {
        std::fprintf(stderr, "net_lobby: not every session was listed\n");
        std::exit(1);
    }
    return hosts;
}

// A peer's link found by code while its host is served meanwhile (the host must answer the
// lobby's news as the peer connects).
std::unique_ptr<LinkToHost> joinServed(std::vector<std::unique_ptr<Host>>& hosts, Host& host,
                                       const NetAddress& lobby, bool relayed) {
    std::atomic<bool> done{false};
    std::thread serving([&] {
        while (!done) {
            for (auto& h : hosts) h->serve();
            std::this_thread::sleep_for(1ms);
        }
    });
    LobbyPath path = joinByCode(LobbyJoin{lobby, *host.relay.code(), false, "bench", 1, relayed},
                                "--watch", [](const std::string&) {});
    done = true;
    serving.join();
    std::string ignored;
    path.link->take(0ms, ignored);  // its Connected
    return std::move(path.link);
}

double lobbyShare(const LobbyThread& lobby, const std::function<void()>& during,
                  Clock::duration d) {
    const double before = lobby.cpu();
    const auto start = Clock::now();
    while (Clock::now() - start < d) during();
    return (lobby.cpu() - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Pings over `link` while the hosts are served; the median round trip in ms.
double roundTrip(std::vector<std::unique_ptr<Host>>& hosts, LinkToHost& link, int pings) {
    std::vector<double> trips;
    std::string m;
    for (int i = 0; i < pings; ++i) {
        const auto sent = Clock::now();
        link.send(encodeMessage(Ping{static_cast<std::uint32_t>(i)}));
        link.flush();
        bool answered = false;
        while (!answered && Clock::now() - sent < 2s) {
            for (auto& h : hosts) h->serve();
            while (link.take(0ms, m) == LinkToHost::Event::Message)
                if (auto d = decodeMessage(m);
                    d.message && std::holds_alternative<Pong>(*d.message))
                    answered = std::get<Pong>(*d.message).stamp == static_cast<std::uint32_t>(i);
        }
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        std::this_thread::sleep_for(20ms);
    }
    std::sort(trips.begin(), trips.end());
    return trips[trips.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 200;
    const int relayedPeers = argc > 2 ? std::atoi(argv[2]) : 48;
    {
        LobbyThread lobby;
        auto hosts = listHosts(lobby, sessions);
        const double share = lobbyShare(
            lobby, [&] { serveAll(hosts, 100ms); }, 5s);
        std::printf("%d sessions listed, idle: lobby CPU %.2f %% of a core\n", sessions,
                    share * 100);
    }
    {
        LobbyThread lobby;
        auto hosts = listHosts(lobby, relayedPeers);
        std::vector<std::unique_ptr<LinkToHost>> peers;
        for (auto& h : hosts) peers.push_back(joinServed(hosts, *h, lobby.address(), true));
        // A duel's stream to each: 100 bytes of journal every 55 ms, 4 pings a second back.
        auto beat = Clock::now();
        auto pinged = Clock::now();
        std::string m;
        std::size_t received = 0;
        const double share = lobbyShare(
            lobby,
            [&] {
                const auto now = Clock::now();
                if (now - beat >= 55ms) {
                    beat = now;
                    for (auto& h : hosts)
                        for (LinkToPeer* l : h->links)
                            l->send(encodeMessage(JournalText{std::string(100, 'j')}));
                }
                const bool ping = now - pinged >= 250ms;
                if (ping) pinged = now;
                for (auto& h : hosts) h->serve();
                for (auto& p : peers) {
                    if (ping) {
                        p->send(encodeMessage(Ping{1}));
                        p->flush();
                    }
                    while (p->take(0ms, m) == LinkToHost::Event::Message) received += m.size();
                }
                std::this_thread::sleep_for(1ms);
            },
            5s);
        std::printf(
            "%d relayed peers, a duel's stream each (%.1f KB/s): lobby CPU %.2f %% of a "
            "core, some %.0f relayed peers a core\n",
            relayedPeers, received / 5.0 / relayedPeers / 1000, share * 100,
            share > 0 ? relayedPeers / share : 0.0);
    }
    {
        LobbyThread lobby;
        auto hosts = listHosts(lobby, 1);
        auto punched = joinServed(hosts, *hosts[0], lobby.address(), false);
        auto relayed = joinServed(hosts, *hosts[0], lobby.address(), true);
        const double direct = roundTrip(hosts, *punched, 50);
        const double through = roundTrip(hosts, *relayed, 50);
        std::printf(
            "round trip on 127.0.0.1: punched %.2f ms, relayed %.2f ms: the relay adds "
            "%.2f ms\n",
            direct, through, through - direct);
        // As fast as the host's pace lets a backlog through: journal pieces of 32 KiB.
        std::string m;
        std::size_t bytes = 0;
        const auto start = Clock::now();
        while (Clock::now() - start < 8s) {
            Host& h = *hosts[0];
            for (LinkToPeer* l : h.links)
                if (l->name().find("via the lobby") != std::string::npos)
                    l->send(encodeMessage(JournalText{std::string(kLongestJournalPiece, 'j')}));
            for (int i = 0; i < 20; ++i) {
                h.serve();
                while (relayed->take(0ms, m) == LinkToHost::Event::Message) bytes += m.size();
                std::this_thread::sleep_for(1ms);
            }
        }
        std::printf(
            "one session's relay at its host's pace: %.0f KiB/s (the lobby's bound %zu "
            "KiB/s after a burst of %zu KiB)\n",
            bytes / 8.0 / 1024, LobbyLimits{}.relayBytesPerSecond / 1024,
            LobbyLimits{}.relayBurst / 1024);
    }
    return 0;
}
