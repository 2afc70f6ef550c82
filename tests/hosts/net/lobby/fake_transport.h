#pragma once

// A transport of the test's own for the lobby's rules: the test connects links, hands them
// messages and closes them, and reads what the lobby sent each.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_peer.h"

namespace korv::test {

class FakeLink final : public LinkToPeer {
  public:
    explicit FakeLink(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void send(std::string_view message) override { sent.emplace_back(message); }
    void closeLater() override { closing = true; }

    // What the lobby sent, read as lobby messages.
    std::vector<LobbyMessage> messages() const {
        std::vector<LobbyMessage> out;
        for (const std::string& s : sent)
            if (auto d = decodeLobbyMessage(s); d.message) out.push_back(*d.message);
        return out;
    }
    template <class M>
    std::vector<M> all() const {
        std::vector<M> out;
        for (const LobbyMessage& m : messages())
            if (const auto* x = std::get_if<M>(&m)) out.push_back(*x);
        return out;
    }
    std::vector<std::string> sent;
    bool closing = false;

  private:
    std::string name_;
};

class FakeTransport final : public PeerTransport {
  public:
    FakeLink& connect(const std::string& name) {
        links_.push_back(std::make_unique<FakeLink>(name));
        FakeLink& link = *links_.back();
        pending_.push_back([&link](LinkToPeerEvents& e) { e.connected(link); });
        return link;
    }
    void receive(FakeLink& link, const LobbyMessage& m) {
        receiveBytes(link, encodeLobbyMessage(m));
    }
    void receiveBytes(FakeLink& link, std::string bytes) {
        pending_.push_back([&link, bytes](LinkToPeerEvents& e) { e.received(link, bytes); });
    }
    void close(FakeLink& link, Departure why = {}) {
        pending_.push_back([&link, why](LinkToPeerEvents& e) { e.disconnected(link, why); });
    }
    void service(LinkToPeerEvents& events) override {
        auto now = std::move(pending_);
        pending_.clear();
        for (auto& f : now) f(events);
    }
    void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds) override {
        service(events);
    }
    std::uint16_t port() const override { return 1; }

  private:
    std::vector<std::unique_ptr<FakeLink>> links_;
    std::vector<std::function<void(LinkToPeerEvents&)>> pending_;
};

}  // namespace korv::test
