#pragma once

// A peer made by the test itself over ENet, that sends whatever bytes it is given: what a
// peer of another make, or a broken or hostile one, could send a host.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/net/protocol/content_hash.h"
#include "hosts/net/protocol/net_messages.h"

namespace korv::test {

// The hello the built program would send from the test's game content.
inline Hello ownHello(NetRole role) {
    return Hello{kNetProtocolVersion, KORVALIDY_VERSION, contentHash(KORVALIDY_GAME_DIR), role};
}

class RawPeer {
  public:
    explicit RawPeer(std::uint16_t port) {
        static const bool started = [] {
            const bool ok = enet_initialize() == 0;
            if (ok) std::atexit(enet_deinitialize);
            return ok;
        }();
        if (!started) {
            ADD_FAILURE() << "ENet does not start";
            return;
        }
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        if (host_) peer_ = enet_host_connect(host_, &address, 1, 0);
        ENetEvent event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (peer_ && !connected_ && std::chrono::steady_clock::now() < until)
            connected_ =
                enet_host_service(host_, &event, 50) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        if (!connected_) ADD_FAILURE() << "no host answers on port " << port;
    }
    ~RawPeer() {
        if (host_) enet_host_destroy(host_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // "127.0.0.1:PORT", as the host names this peer.
    std::string name() const {
        ENetAddress own{};
        if (!host_ || enet_socket_get_address(host_->socket, &own) != 0) return "?";
        return "127.0.0.1:" + std::to_string(own.port);
    }

    void send(std::string_view bytes) {
        if (!connected_) return;
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, 0, packet);
        enet_host_flush(host_);
    }
    void send(const NetMessage& message) { send(encodeMessage(message)); }

    // Says goodbye with `data`, as ENet carries it, and waits a moment for the host's answer.
    void leave(std::uint32_t data) {
        if (!connected_) return;
        enet_peer_disconnect(peer_, data);
        ENetEvent event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (connected_ && std::chrono::steady_clock::now() < until)
            if (enet_host_service(host_, &event, 20) > 0 &&
                event.type == ENET_EVENT_TYPE_DISCONNECT)
                connected_ = false;
    }

    // Takes what the host sends until it lets this peer go or `limit` passes: the messages,
    // in order. A message this program cannot read fails the test.
    std::vector<NetMessage> receive(std::chrono::milliseconds limit) {
        std::vector<NetMessage> got;
        const auto until = std::chrono::steady_clock::now() + limit;
        ENetEvent event;
        while (connected_ && std::chrono::steady_clock::now() < until) {
            if (enet_host_service(host_, &event, 20) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) connected_ = false;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                         event.packet->dataLength);
            const DecodedMessage decoded = decodeMessage(bytes);
            EXPECT_TRUE(decoded.message) << decoded.error;
            if (decoded.message) got.push_back(*decoded.message);
            enet_packet_destroy(event.packet);
        }
        return got;
    }
    // Until the host has said hello back (true) or refused (false; its reason in `reason`).
    bool welcomed(std::string* reason = nullptr) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (connected_ && std::chrono::steady_clock::now() < until)
            for (const NetMessage& m : receive(std::chrono::milliseconds(50))) {
                if (std::holds_alternative<Welcome>(m)) return true;
                if (const auto* r = std::get_if<Refusal>(&m)) {
                    if (reason) *reason = r->reason;
                    return false;
                }
            }
        return false;
    }
    // The reason of the host's Refusal, once it has let this peer go; nothing when it sent
    // none or kept the peer for 5 s.
    std::optional<std::string> refusal() {
        std::optional<std::string> reason;
        for (const NetMessage& m : receive(std::chrono::seconds(5)))
            if (const auto* r = std::get_if<Refusal>(&m)) reason = r->reason;
        if (connected_) ADD_FAILURE() << "the host kept the peer " << name();
        return reason;
    }

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
};

}  // namespace korv::test
