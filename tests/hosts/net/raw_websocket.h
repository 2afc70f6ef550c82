#pragma once

// A WebSocket client that does only what a test tells it, right or wrong: the handshake with
// any path and origin, frames of any length (a header may promise more than follows), and
// the raw reading of what comes back. Loopback only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv::test {

class RawWebSocket {
  public:
    explicit RawWebSocket(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawWebSocket() { ::close(fd_); }
    RawWebSocket(const RawWebSocket&) = delete;
    RawWebSocket& operator=(const RawWebSocket&) = delete;

    bool connected() const { return connected_; }

    // Sends the upgrade request and returns the answer's status line ("" when none came).
    std::string handshake(std::string_view path, std::string_view origin) {
        std::string request = "GET " + std::string(path) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Key: "
                              "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        if (!origin.empty()) request += "Origin: " + std::string(origin) + "\r\n";
        request += "\r\n";
        sendRaw(request);
        std::string answer;
        while (answer.find("\r\n\r\n") == std::string::npos) {
            const auto byte = readBytes(1);
            if (!byte) break;
            answer += *byte;
        }
        return answer.substr(0, answer.find("\r\n"));
    }

    // A binary frame (masked, as a client's must be) whose header promises `promised`
    // bytes, of which `payload` is sent.
    void sendFrame(std::string_view payload, std::optional<std::uint64_t> promised = {},
                   char kind = '\x82') {
        const std::uint64_t length = promised.value_or(payload.size());
        std::string frame(1, kind);
        if (length < 126) {
            frame += static_cast<char>(0x80 | length);
        } else if (length < 65536) {
            frame += '\xFE';
            frame += static_cast<char>(length >> 8);
            frame += static_cast<char>(length & 0xFF);
        } else {
            frame += '\xFF';
            for (int i = 7; i >= 0; --i) frame += static_cast<char>((length >> (8 * i)) & 0xFF);
        }
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < payload.size(); ++i) frame += payload[i] ^ mask[i % 4];
        sendRaw(frame);
    }

    // A close frame with its code and reason, as a page's close() sends it.
    void sendClose(std::uint16_t code, std::string_view reason) {
        std::string payload = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        payload += reason;
        sendFrame(payload, std::nullopt, '\x88');
    }

    // "127.0.0.1:PORT", as the host names this peer.
    std::string name() const {
        sockaddr_in own{};
        socklen_t length = sizeof own;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&own), &length) != 0) return "?";
        return "127.0.0.1:" + std::to_string(ntohs(own.sin_port));
    }

    void sendRaw(std::string_view bytes) {
        // The host may have closed already: that is no failure of the test's own.
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }

    // The next frame's payload from the host (unmasked), or nothing at the end or a close.
    std::optional<std::string> readFrame() {
        const auto head = readBytes(2);
        if (!head) return std::nullopt;
        const int opcode = (*head)[0] & 0x0F;
        std::uint64_t length = static_cast<unsigned char>((*head)[1]) & 0x7F;
        const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
        if (extra) {
            const auto bytes = readBytes(extra);
            if (!bytes) return std::nullopt;
            length = 0;
            for (char c : *bytes) length = length << 8 | static_cast<unsigned char>(c);
        }
        auto payload = readBytes(static_cast<std::size_t>(length));
        if (!payload || opcode == 0x8) return std::nullopt;
        return payload;
    }

    // Sends `raw` as it is and returns all the host answers until it closes (5 s at most).
    std::string exchange(std::string_view raw) {
        sendRaw(raw);
        std::string answer;
        while (const auto byte = readBytes(1)) answer += *byte;
        return answer;
    }

    // Whether the host has closed the connection by now, without waiting (what it sent before
    // is read and dropped).
    bool closedNow() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    // Whether the host closed the connection within `wait` (what it sent before is read and
    // dropped).
    bool closedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
        }
        return false;
    }

  private:
    std::optional<std::string> readBytes(std::size_t n) {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (out.size() < n && std::chrono::steady_clock::now() < until) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0) return std::nullopt;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        if (out.size() < n) return std::nullopt;
        return out;
    }

    int fd_;
    bool connected_ = false;
};

}  // namespace korv::test
