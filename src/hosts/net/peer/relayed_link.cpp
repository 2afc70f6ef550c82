#include "hosts/net/peer/relayed_link.h"

#include <variant>

#include "hosts/net/protocol/net_messages.h"

namespace korv {

bool RelayedLink::popWaiting(std::string& message) {
    if (waiting_.empty()) return false;
    message = std::move(waiting_.front());
    waiting_.pop_front();
    return true;
}

LinkToHost::Event RelayedLink::take(std::chrono::milliseconds wait, std::string& message) {
    // The lobby said RelayReady: for the session the link is connected.
    if (!connectedSaid_) {
        connectedSaid_ = true;
        return Event::Connected;
    }
    if (popWaiting(message)) return Event::Message;
    if (closed_) return Event::None;
    std::string bytes;
    switch (lobby_->take(wait, bytes)) {
        case Event::None:
        case Event::Connected:
            return Event::None;
        case Event::Closed:
            closed_ = true;
            return Event::Closed;
        case Event::Message:
            break;
    }
    arrival_ = lobby_->arrival();
    DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    auto* relayed = decoded.message ? std::get_if<Relayed>(&*decoded.message) : nullptr;
    if (!relayed) {
        closed_ = true;
        lobby_->leave({Departure::Kind::Failed});
        return Event::Closed;
    }
    for (std::string& m : relayed->messages) waiting_.push_back(std::move(m));
    return popWaiting(message) ? Event::Message : Event::None;
}

void RelayedLink::send(std::string_view message) {
    if (closed_) return;
    if (batchBytes_ + message.size() > kLongestPeerBatch ||
        batch_.messages.size() == kMostRelayedMessages)
        flush();
    batch_.messages.emplace_back(message);
    batchBytes_ += message.size() + 2;
}

void RelayedLink::flush() {
    if (!batch_.messages.empty() && !closed_) lobby_->send(encodeLobbyMessage(batch_));
    batch_.messages.clear();
    batchBytes_ = 0;
    lobby_->flush();
}

void RelayedLink::leave(const Departure& why) {
    flush();
    if (closed_) return;
    closed_ = true;
    // The lobby tells the host the departure its goodbye carries.
    lobby_->leave(why);
}

std::optional<std::string> answerRelayedPings(std::string& bytes) {
    DecodedLobbyMessage decoded = decodeLobbyMessage(bytes);
    auto* relayed = decoded.message ? std::get_if<Relayed>(&*decoded.message) : nullptr;
    if (!relayed) return std::nullopt;
    Relayed pongs{0, {}};
    Relayed rest{0, {}};
    for (std::string& m : relayed->messages) {
        const DecodedMessage session = decodeMessage(m);
        const auto* ping = session.message ? std::get_if<Ping>(&*session.message) : nullptr;
        if (ping)
            pongs.messages.push_back(encodeMessage(Pong{ping->stamp}));
        else
            rest.messages.push_back(std::move(m));
    }
    if (pongs.messages.empty()) return std::nullopt;
    bytes = rest.messages.empty() ? std::string() : encodeLobbyMessage(rest);
    return encodeLobbyMessage(pongs);
}

}  // namespace korv
