#pragma once

// A host made by the test itself over ENet, that sends the peer joined to it whatever journal
// it is given: what a broken or hostile host could send the built program.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/net/protocol/net_messages.h"

namespace korv::test {

class RawHost {
  public:
    using Clock = std::chrono::steady_clock;

    RawHost() {
        static const bool started = [] {
            const bool ok = enet_initialize() == 0;
            if (ok) std::atexit(enet_deinitialize);
            return ok;
        }();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        if (started) host_ = enet_host_create(&address, 1, 1, 0, 0);
        if (!host_) ADD_FAILURE() << "cannot listen on 127.0.0.1";
    }
    ~RawHost() {
        if (host_) enet_host_destroy(host_);
    }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    std::uint16_t port() const {
        ENetAddress own{};
        if (!host_ || enet_socket_get_address(host_->socket, &own) != 0) return 0;
        return own.port;
    }

    // Serves the link for `time`: false once the peer is gone (or never came).
    bool service(std::chrono::milliseconds time) {
        const auto until = Clock::now() + time;
        ENetEvent event;
        while (host_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() < 0) break;
            if (enet_host_service(host_, &event, static_cast<enet_uint32>(left.count())) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                peer_ = event.peer;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                             event.packet->dataLength);
                if (const DecodedMessage m = decodeMessage(bytes);
                    m.message && std::holds_alternative<Hello>(*m.message))
                    hello_ = std::get<Hello>(*m.message);
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                departure_ = event.data;
                peer_ = nullptr;
                gone_ = true;
            }
        }
        return peer_ != nullptr;
    }

    // Until a peer has said hello: its hello, or nothing after `limit`.
    std::optional<Hello> hello(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (!hello_ && !gone_ && Clock::now() < until) service(std::chrono::milliseconds(20));
        return hello_;
    }

    void send(const NetMessage& message) {
        if (!peer_) return;
        const std::string bytes = encodeMessage(message);
        enet_peer_send(peer_, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }

    // Sends `text` in the pieces a host sends, holding no more than a few of them queued, so
    // that a flood the peer does not take fills no memory here either. False once the peer is
    // gone.
    bool sendJournal(std::string_view text) {
        for (std::size_t at = 0; at < text.size(); at += kLongestJournalPiece) {
            while (peer_ && enet_list_size(&peer_->outgoingCommands) > kMostQueued)
                service(std::chrono::milliseconds(1));
            if (!peer_) return false;
            send(JournalText{std::string(text.substr(at, kLongestJournalPiece))});
        }
        return service(std::chrono::milliseconds(0));
    }

    // The data of the peer's goodbye; nothing while it is there or when it never came.
    std::optional<std::uint32_t> departure() const { return departure_; }
    bool peerGone() const { return gone_; }

  private:
    static constexpr std::size_t kMostQueued = 32;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    std::optional<Hello> hello_;
    std::optional<std::uint32_t> departure_;
    bool gone_ = false;
};

// The head of a journal of this program's: no changeable files, no battle.
inline std::string journalHead() {
    return "korvalidy journal 2\ngame " KORVALIDY_VERSION "\nbattle 0\n";
}

// `n` journal lines of one turn each, in which only the host's timer is noted.
inline std::string quietTurns(std::size_t n) {
    std::string text;
    text.reserve(n * 6);
    for (std::size_t i = 0; i < n; ++i) text += "1 p 0\n";
    return text;
}

}  // namespace korv::test
