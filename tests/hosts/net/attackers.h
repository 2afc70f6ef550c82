#pragma once

// Strangers of every kind against one host at once, each kind on a thread of its own that
// repeats a round of its attack until told to stop, and counts what it sent. A round's pace
// is one that a single machine on the other end sustains with ease, yet bounded so that the
// test's own machine still runs a duel beside them.
//
//     Attackers attackers({halfOpenHandshakes(port), idleWebConnections(webPort, 200)});
//     ...
//     attackers.stop();
//     std::cout << attackers.counts();

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/net/raw_enet.h"
#include "hosts/net/raw_peer.h"
#include "hosts/net/raw_websocket.h"

namespace korv::test {

// Set when the attackers are to stop: a round that holds something for long lets go early.
using Stopping = std::atomic<bool>;

// One kind: `round` runs every `every` (or at once after a longer one) and says how many of
// `unit` it sent; none when the host would not have it (no free slot, no welcome).
struct Attack {
    std::string what;
    std::string unit;
    std::chrono::milliseconds every;
    std::function<long(const Stopping&)> round;
};

// Waits `time`, or less when the attackers stop.
inline void hold(std::chrono::milliseconds time, const Stopping& stopping) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class Attackers {
  public:
    explicit Attackers(std::vector<Attack> attacks)
        : attacks_(std::move(attacks)), sent_(attacks_.size()), turnedAway_(attacks_.size()) {
        for (std::size_t i = 0; i < attacks_.size(); ++i)
            threads_.emplace_back([this, i] { run(i); });
    }
    ~Attackers() { stop(); }
    Attackers(const Attackers&) = delete;
    Attackers& operator=(const Attackers&) = delete;

    // Lets each kind finish its round, then waits for them all.
    void stop() {
        stopping_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }

    // What each kind sent, a line each: "  idle web connections: 2400 connections", and how
    // many of its rounds the host turned away.
    std::string counts() const {
        std::string text;
        for (std::size_t i = 0; i < attacks_.size(); ++i) {
            text += "  " + attacks_[i].what + ": " + std::to_string(sent_[i].load()) + " " +
                    attacks_[i].unit;
            if (turnedAway_[i])
                text += " (" + std::to_string(turnedAway_[i]) + " rounds turned away)";
            text += "\n";
        }
        return text;
    }

  private:
    void run(std::size_t i) {
        const Attack& attack = attacks_[i];
        auto next = std::chrono::steady_clock::now();
        while (!stopping_) {
            const long sent = attack.round(stopping_);
            sent_[i] += sent;
            turnedAway_[i] += sent == 0;
            const auto now = std::chrono::steady_clock::now();
            next = std::max(next + attack.every, now);
            hold(std::chrono::duration_cast<std::chrono::milliseconds>(next - now), stopping_);
        }
    }

    std::vector<Attack> attacks_;
    std::vector<std::atomic<long>> sent_;
    std::vector<std::atomic<long>> turnedAway_;  // rounds
    Stopping stopping_ = false;
    std::vector<std::thread> threads_;
};

// Every second 80 CONNECTs that never finish their handshake, from four addresses of the
// loopback's other than the peers' (127.0.0.2-5): more than the host's slots, again and again,
// as the half-open flood that once shut the door for good. A round the host answered none of
// took no slot: it counts as turned away.
inline Attack halfOpenHandshakes(std::uint16_t port) {
    auto sockets = std::make_shared<std::vector<std::unique_ptr<RawEnetSocket>>>();
    for (std::uint32_t i = 2; i <= 5; ++i)
        sockets->push_back(std::make_unique<RawEnetSocket>(port, INADDR_LOOPBACK - 1 + i));
    auto id = std::make_shared<std::uint32_t>(0x50000000);
    return {"half-open ENet handshakes", "CONNECTs", std::chrono::seconds(1), [=](const auto&) {
                for (auto& s : *sockets)
                    for (int n = 0; n < 20; ++n) s->send(connectDatagram((*id)++));
                bool answered = false;
                for (auto& s : *sockets)
                    while (const auto d = s->receive(std::chrono::milliseconds(50)))
                        answered = answered || answersConnect(*d);
                return answered ? 80L : 0L;
            }};
}

// A connection that says a good hello, then starts 200 messages of 64 KiB and sends only the
// first fragment of each; it never acknowledges the host. One every 2 s.
inline Attack unfinishedFragments(std::uint16_t port) {
    auto id = std::make_shared<std::uint32_t>(0x60000000);
    return {"ENet peers sending unfinished fragments", "first fragments of 64 KiB",
            std::chrono::seconds(2), [=](const auto&) {
                RawEnetConnection c(port, (*id)++);
                if (!c.connected()) return 0L;
                c.sendMessage(encodeMessage(ownHello(NetRole::Watcher)));
                for (int n = 0; n < 200; ++n) {
                    c.startMessage(64 * 1024, 1200);
                    // A pace the host's receive buffer takes: what it drops would only be sent
                    // again by an attacker who meant it.
                    if (n % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return 200L;
            }};
}

// A connection that says a good hello, then sends 28000 messages of a peer's longest after a
// gap never filled, as many as ENet's window holds, which it would keep waiting for the gap.
// One every 4 s.
inline Attack messagesHeldBack(std::uint16_t port) {
    auto id = std::make_shared<std::uint32_t>(0x70000000);
    return {"ENet peers sending messages that never come in order", "messages",
            std::chrono::seconds(4), [=](const auto&) {
                RawEnetConnection c(port, (*id)++);
                if (!c.connected()) return 0L;
                c.sendMessage(encodeMessage(ownHello(NetRole::Watcher)));
                for (int burst = 0; burst < 28; ++burst) {
                    c.sendAfterAGap(std::string(kLongestPeerMessage, 'G'), 1000);
                    // Within the host's receive buffer.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return 28000L;
            }};
}

// A watcher that, welcomed, sends a message of 1000 bytes; every second.
inline Attack tooLongMessages(std::uint16_t port) {
    return {"too-long messages", "messages of 1000 bytes", std::chrono::seconds(1),
            [=](const auto&) {
                RawPeer peer(port);
                peer.send(ownHello(NetRole::Watcher));
                if (!peer.welcomed()) return 0L;
                peer.send(std::string(1000, 'L'));
                EXPECT_EQ(peer.refusal(), "a message of 1000 bytes (at most 64)") << peer.name();
                return 1L;
            }};
}

// A watcher that, welcomed, sends 1500 pings at once, beyond the 1000 a second a peer may
// send; every 2 s.
inline Attack messageFloods(std::uint16_t port) {
    return {"message floods", "pings", std::chrono::seconds(2), [=](const auto&) {
                RawPeer peer(port);
                peer.send(ownHello(NetRole::Watcher));
                if (!peer.welcomed()) return 0L;
                for (std::uint32_t n = 0; n < 1500; ++n) peer.send(Ping{n});
                EXPECT_EQ(peer.refusal(), "more than 1000 messages in a second") << peer.name();
                return 1500L;
            }};
}

// A hello the host refuses (another protocol, another game, other content), or none; one a
// second, each kind in turn.
inline Attack refusedHellos(std::uint16_t port) {
    auto turn = std::make_shared<int>(0);
    return {"refused hellos", "hellos", std::chrono::seconds(1), [=](const auto&) {
                Hello hello = ownHello(NetRole::Watcher);
                std::string bytes;
                const int kind = (*turn)++ % 4;
                switch (kind) {
                    case 0:
                        hello.protocol += 1;
                        break;
                    case 1:
                        hello.gameVersion = "0.9";
                        break;
                    case 2:
                        hello.content += 1;
                        break;
                    default:
                        bytes = encodeMessage(Ping{1});
                }
                RawPeer peer(port);
                peer.send(bytes.empty() ? encodeMessage(hello) : bytes);
                EXPECT_TRUE(peer.refusal().has_value())
                    << "hello " << kind << " of " << peer.name();
                return 1L;
            }};
}

// `count` TCP connections to the web port that never send a byte, held 4 s (beyond the
// host's handshake time), then closed; every 5 s.
inline Attack idleWebConnections(std::uint16_t webPort, int count) {
    return {"idle web connections", "connections", std::chrono::seconds(5),
            [=](const Stopping& stopping) {
                std::vector<std::unique_ptr<RawWebSocket>> idle;
                for (int i = 0; i < count; ++i)
                    idle.push_back(std::make_unique<RawWebSocket>(webPort));
                hold(std::chrono::seconds(4), stopping);
                return static_cast<long>(count);
            }};
}

// What no browser sends, in turn: an upgrade of version 99, of another path, with a key of
// 3 bytes, and an unmasked frame after a good handshake. Four a second.
inline Attack badWebSockets(std::uint16_t webPort) {
    auto turn = std::make_shared<int>(0);
    return {"bad WebSocket handshakes and frames", "connections", std::chrono::milliseconds(250),
            [=](const auto&) {
                const auto upgrade = [](const std::string& path, const std::string& version,
                                        const std::string& key) {
                    return "GET " + path +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Version: " +
                           version + "\r\nSec-WebSocket-Key: " + key + "\r\n\r\n";
                };
                const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
                RawWebSocket ws(webPort);
                switch ((*turn)++ % 4) {
                    case 0:
                        ws.exchange(upgrade("/", "99", key));
                        break;
                    case 1:
                        ws.exchange(upgrade("/x", "13", key));
                        break;
                    case 2:
                        ws.exchange(upgrade("/", "13", "abc"));
                        break;
                    default:
                        if (ws.handshake("/", "").find(" 101 ") != std::string::npos)
                            ws.exchange("\x82\x01M");
                }
                return 1L;
            }};
}

// A plain HTTP request for a file of the game's, four a second.
inline Attack plainHttpRequests(std::uint16_t webPort) {
    return {"plain HTTP requests", "requests", std::chrono::milliseconds(250), [=](const auto&) {
                RawWebSocket ws(webPort);
                ws.exchange("GET /td.dat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                return 1L;
            }};
}

}  // namespace korv::test
