#include "hosts/net/host/lobby_relay.h"

#include <algorithm>
#include <deque>

#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/outside_text.h"

namespace korv {

// A relayed peer as the session sees it: what the session sends waits here for the next batch.
class LobbyRelay::Link final : public LinkToPeer {
  public:
    Link(std::uint16_t relay, std::string name) : relay(relay), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void send(std::string_view message) override {
        if (!closing) queue.emplace_back(message);
    }
    void closeLater() override { closing = true; }

    std::uint16_t relay;
    std::deque<std::string> queue;
    bool closing = false;

  private:
    std::string name_;
};

LobbyRelay::LobbyRelay(EnetSocket& socket, Setup setup, std::function<void(const std::string&)> say,
                       std::function<Seat()> seat)
    : socket_(socket), setup_(std::move(setup)), say_(std::move(say)), seat_(std::move(seat)) {
    lobby_ = socket_.dial(setup_.lobby, "--lobby");
}

// A connection still open is closed at once: the lobby lists the session no more.
LobbyRelay::~LobbyRelay() = default;

void LobbyRelay::leave() {
    leaving_ = true;
    if (!connected_ || lost_) {
        lobby_.reset();
        return;
    }
    lobby_->leave({Departure::Kind::Left});
}

void LobbyRelay::service(LinkToPeerEvents& events) {
    if (!lobby_) return;
    const auto now = Clock::now();
    std::string bytes;
    for (int n = 0; n < 1024 && !lost_; ++n) {
        const LinkToHost::Event event = lobby_->take(std::chrono::milliseconds(0), bytes);
        if (event == LinkToHost::Event::None) break;
        if (event == LinkToHost::Event::Connected) {
            connected_ = true;
            const Seat seat = seat_();
            Register r = setup_.session;
            r.seatFree = seat.free;
            r.peers = static_cast<std::uint16_t>(seat.peers);
            r.mappedPort = seat.mappedPort;
            told_ = seat;
            lobby_->send(encodeLobbyMessage(r));
        } else if (event == LinkToHost::Event::Message) {
            handle(events, bytes);
        } else {
            lost_ = true;
            if (!leaving_)
                say_(connected_ ? "the lobby at " + describe(setup_.lobby) +
                                      " is lost; peers who are joined play on"
                                : "the lobby at " + describe(setup_.lobby) +
                                      " cannot be reached; the session goes on without it");
            closeAll(events, {});
        }
    }
    if (!connected_ && !lost_ && !silenceSaid_ && now - since_ > kAnswerTime) {
        silenceSaid_ = true;
        say_("the lobby at " + describe(setup_.lobby) + " does not answer (in " +
             std::to_string(kAnswerTime.count()) + " s); the session goes on, trying it still");
    }
    if (lost_ || !connected_ || leaving_) return;
    if (const Seat seat = seat_(); code_ && told_ != seat) {
        told_ = seat;
        lobby_->send(encodeLobbyMessage(
            Update{seat.free, static_cast<std::uint16_t>(seat.peers), seat.mappedPort}));
    }
    punchNow(now);
    sendBatches(events, now);
}

void LobbyRelay::handle(LinkToPeerEvents& events, const std::string& bytes) {
    const DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    if (!decoded.message)
        return say_("the lobby sent what this host cannot read: " + decoded.error);
    const LobbyMessage& m = *decoded.message;
    if (const auto* r = std::get_if<Registered>(&m)) {
        code_ = r->code;
        say_("session code: " + r->code);
        say_("the lobby sees this host at " + describe(r->seen));
    } else if (const auto* c = std::get_if<PeerComing>(&m)) {
        if (punched_.size() >= kMostPunched) punched_.erase(punched_.begin());
        const auto now = Clock::now();
        punched_.push_back({c->peer, now + kPunchTime, now});
        punchNow(now);
    } else if (const auto* o = std::get_if<RelayOpen>(&m)) {
        if (links_.count(o->relay)) return;
        auto link = std::make_unique<Link>(
            o->relay, describe(o->peer) + (o->page ? " (a page) via the lobby" : " via the lobby"));
        Link& l = *link;
        links_[o->relay] = std::move(link);
        events.connected(l);
    } else if (const auto* r = std::get_if<Relayed>(&m)) {
        const auto it = links_.find(r->relay);
        if (it == links_.end() || it->second->closing) return;
        for (const std::string& message : r->messages) {
            if (message.size() > kLongestPeerMessage)
                return events.tooLong(*it->second, message.size());
            events.received(*it->second, message);
            if (!links_.count(r->relay) || it->second->closing) return;
        }
    } else if (const auto* x = std::get_if<RelayClosed>(&m)) {
        const auto it = links_.find(x->relay);
        if (it == links_.end()) return;
        const std::unique_ptr<Link> gone = std::move(it->second);
        links_.erase(it);
        events.disconnected(*gone, departureOfWord(x->departure));
    } else if (const auto* n = std::get_if<LobbyRefusal>(&m)) {
        say_("the lobby at " + describe(setup_.lobby) +
             " refused this session: " + shownOutsideText(n->reason, kLongestLobbyReason));
        lost_ = true;
        closeAll(events, {});
    }
}

void LobbyRelay::closeAll(LinkToPeerEvents& events, const Departure& why) {
    auto links = std::move(links_);
    links_.clear();
    for (auto& [relay, link] : links) events.disconnected(*link, why);
}

void LobbyRelay::punchNow(Clock::time_point now) {
    std::erase_if(punched_, [&](const Punched& p) { return now >= p.until; });
    for (Punched& p : punched_) {
        if (now < p.next) continue;
        p.next = now + kPunchInterval;
        socket_.punch(p.to);
    }
}

// Each relayed peer's queue goes out in batches, as the pace lets it; a closing peer's last
// batch is followed by the close, and the session hears it gone.
void LobbyRelay::sendBatches(LinkToPeerEvents& events, Clock::time_point now) {
    if (now - batched_ < kBatchInterval) return;
    batched_ = now;
    std::vector<std::uint16_t> closed;
    for (auto& [relay, link] : links_) {
        while (!link->queue.empty()) {
            Relayed batch{relay, {}};
            std::size_t bytes = 0;
            while (!link->queue.empty() && batch.messages.size() < kMostRelayedMessages &&
                   bytes + link->queue.front().size() <= kLongestRelayedBytes) {
                bytes += link->queue.front().size() + 2;
                batch.messages.push_back(std::move(link->queue.front()));
                link->queue.pop_front();
            }
            // No session message is longer than a batch holds; one that were would stop the
            // queue, so it goes.
            if (batch.messages.empty()) {
                link->queue.pop_front();
                continue;
            }
            if (!pace_.take(bytes, now)) {
                for (auto m = batch.messages.rbegin(); m != batch.messages.rend(); ++m)
                    link->queue.push_front(std::move(*m));
                break;
            }
            lobby_->send(encodeLobbyMessage(batch));
        }
        if (link->closing && link->queue.empty()) {
            lobby_->send(encodeLobbyMessage(RelayClose{relay}));
            closed.push_back(relay);
        }
    }
    for (std::uint16_t relay : closed) {
        const std::unique_ptr<Link> gone = std::move(links_[relay]);
        links_.erase(relay);
        events.disconnected(*gone, {Departure::Kind::Left});
    }
}

}  // namespace korv
