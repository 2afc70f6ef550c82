#pragma once

// ENet's datagrams made by hand, for what the library itself never sends: a CONNECT that is
// never followed by the acknowledgement of the host's answer, and a connection that starts
// messages and never finishes them. A UDP socket on 127.0.0.1, bounded waits.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace korv::test {

class RawEnetSocket {
  public:
    // From `ownAddress`, one of the loopback's (127.0.0.1 unless another is asked for: a
    // stranger apart from the test's other peers).
    explicit RawEnetSocket(std::uint16_t hostPort, std::uint32_t ownAddress = INADDR_LOOPBACK)
        : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        host_.sin_family = AF_INET;
        host_.sin_port = htons(hostPort);
        host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(ownAddress);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own);
    }
    ~RawEnetSocket() { ::close(fd_); }
    RawEnetSocket(const RawEnetSocket&) = delete;
    RawEnetSocket& operator=(const RawEnetSocket&) = delete;

    void send(std::string_view datagram) {
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&host_),
                 sizeof host_);
    }
    // The next datagram from the host within `wait`.
    std::optional<std::string> receive(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(n));
    }

  private:
    int fd_;
    sockaddr_in host_{};
};

// ENet's flags as plain numbers, to be or-ed with its commands.
constexpr int kSentTime = ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
constexpr int kAcknowledge = ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;

inline void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v >> 16));
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}
inline std::uint16_t get16(std::string_view in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) << 8 |
                                      static_cast<unsigned char>(in[at + 1]));
}

// The 52 bytes of a CONNECT, as ENet's enet_host_connect sends it for one channel.
inline std::string connectDatagram(std::uint32_t connectID) {
    std::string d;
    put16(d, kSentTime | ENET_PROTOCOL_MAXIMUM_PEER_ID);
    put16(d, 0);  // sent time
    d += static_cast<char>(ENET_PROTOCOL_COMMAND_CONNECT | kAcknowledge);
    d += '\xFF';  // no channel
    put16(d, 1);  // its reliable sequence number
    put16(d, 0);  // the peer id the host is to use for us
    d += '\xFF';  // sessions: the host chooses
    d += '\xFF';
    put32(d, 1400);   // mtu
    put32(d, 32768);  // window
    put32(d, 1);      // channels
    put32(d, 0);      // bandwidths: unlimited
    put32(d, 0);
    put32(d, 5000);  // throttle interval, acceleration, deceleration
    put32(d, 2);
    put32(d, 2);
    put32(d, connectID);
    put32(d, 0);  // data
    return d;
}

// Whether `datagram` from the host carries a VERIFY_CONNECT, the host's answer to a CONNECT.
inline bool answersConnect(std::string_view datagram) {
    const std::size_t at = get16(datagram, 0) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    for (std::size_t c = at; c + 4 <= datagram.size();) {
        const int command = datagram[c] & ENET_PROTOCOL_COMMAND_MASK;
        if (command == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT) return true;
        const std::size_t size = enet_protocol_command_size(static_cast<enet_uint8>(command));
        if (size == 0) break;
        c += size;
    }
    return false;
}

// A connection made by hand: it answers the host's VERIFY_CONNECT, then sends reliable
// commands on channel 0 as the test says, acknowledging nothing else.
class RawEnetConnection {
  public:
    // Its CONNECT goes again every half second until answered, as ENet's would: a host whose
    // receive buffer a flood has filled drops datagrams.
    RawEnetConnection(std::uint16_t hostPort, std::uint32_t connectID) : socket_(hostPort) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto again = std::chrono::steady_clock::now();
        while (!connected_ && std::chrono::steady_clock::now() < until) {
            if (std::chrono::steady_clock::now() >= again) {
                socket_.send(connectDatagram(connectID));
                again += std::chrono::milliseconds(500);
            }
            const auto d = socket_.receive(std::chrono::milliseconds(100));
            if (d) takeVerify(*d);
        }
    }
    bool connected() const { return connected_; }

    // One whole message, reliably.
    void sendMessage(std::string_view message) {
        std::string d = header();
        d += static_cast<char>(ENET_PROTOCOL_COMMAND_SEND_RELIABLE | kAcknowledge);
        d += '\0';
        put16(d, ++sequence_);
        put16(d, static_cast<std::uint16_t>(message.size()));
        d += message;
        socket_.send(d);
    }
    // The first fragment of a message of `total` bytes, of which only `piece` bytes come: the
    // rest never does. The next message's sequence numbers follow all of this one's.
    void startMessage(std::uint32_t total, std::uint16_t piece) {
        const std::uint32_t count = (total + piece - 1) / piece;
        std::string d = header();
        d += static_cast<char>(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT | kAcknowledge);
        d += '\0';
        const std::uint16_t start = ++sequence_;
        put16(d, start);
        put16(d, start);
        put16(d, piece);
        put32(d, count);
        put32(d, 0);  // fragment number
        put32(d, total);
        put32(d, 0);  // offset
        d += std::string(piece, 'F');
        socket_.send(d);
        sequence_ = static_cast<std::uint16_t>(start + count - 1);
    }

    // `count` copies of `message`, numbered after a gap of one that is never filled: ENet keeps
    // each until the one before it comes. Twenty to a datagram, as the window takes them.
    void sendAfterAGap(std::string_view message, int count) {
        ++sequence_;  // the one that never comes
        for (int sent = 0; sent < count;) {
            std::string d = header();
            for (int n = 0; n < 20 && sent < count; ++n, ++sent) {
                d += static_cast<char>(ENET_PROTOCOL_COMMAND_SEND_RELIABLE | kAcknowledge);
                d += '\0';
                put16(d, ++sequence_);
                put16(d, static_cast<std::uint16_t>(message.size()));
                d += message;
            }
            socket_.send(d);
        }
    }

  private:
    std::string header() const {
        std::string d;
        put16(d, static_cast<std::uint16_t>(
                     kSentTime | (session_ << ENET_PROTOCOL_HEADER_SESSION_SHIFT) | peerID_));
        put16(d, 0);
        return d;
    }
    void takeVerify(std::string_view d) {
        const bool sentTime = get16(d, 0) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
        const std::uint16_t sent = sentTime ? get16(d, 2) : 0;
        for (std::size_t c = sentTime ? 4 : 2; c + 4 <= d.size();) {
            const int command = d[c] & ENET_PROTOCOL_COMMAND_MASK;
            const std::size_t size = enet_protocol_command_size(static_cast<enet_uint8>(command));
            if (size == 0 || c + size > d.size()) return;
            if (command == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT) {
                ENetProtocolVerifyConnect v;
                std::memcpy(&v, d.data() + c, sizeof v);
                peerID_ = ntohs(v.outgoingPeerID);
                session_ = v.outgoingSessionID;
                std::string ack = header();
                ack += static_cast<char>(ENET_PROTOCOL_COMMAND_ACKNOWLEDGE);
                ack += static_cast<char>(v.header.channelID);
                put16(ack, ntohs(v.header.reliableSequenceNumber));
                put16(ack, ntohs(v.header.reliableSequenceNumber));
                put16(ack, sent);
                socket_.send(ack);
                connected_ = true;
            }
            c += size;
        }
    }

    RawEnetSocket socket_;
    std::uint16_t peerID_ = 0;
    std::uint8_t session_ = 0;
    std::uint16_t sequence_ = 0;  // the last reliable sequence number used on channel 0
    bool connected_ = false;
};

}  // namespace korv::test
