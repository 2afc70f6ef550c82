#include "hosts/net/peer/lobby_find.h"

#include <variant>

#include "hosts/net/peer/relayed_link.h"
#include "hosts/net/protocol/outside_text.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

using Clock = std::chrono::steady_clock;
// A take's slice: the page gives the browser its turn meanwhile.
constexpr std::chrono::milliseconds kSlice{50};

// Waits for `link` to connect within `time`; false when it closed or did not.
bool connects(LinkToHost& link, std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    std::string ignored;
    while (Clock::now() < until) {
        switch (link.take(kSlice, ignored)) {
            case LinkToHost::Event::Connected:
                return true;
            case LinkToHost::Event::Closed:
                return false;
            default:
                break;
        }
    }
    return false;
}

// A direct link whose Connected the path's search took: the peer hears it again.
class DirectLink final : public LinkToHost {
  public:
    explicit DirectLink(std::unique_ptr<LinkToHost> link) : link_(std::move(link)) {}
    Event take(std::chrono::milliseconds wait, std::string& message) override {
        if (!connectedSaid_) {
            connectedSaid_ = true;
            return Event::Connected;
        }
        return link_->take(wait, message);
    }
    void send(std::string_view message) override { link_->send(message); }
    void flush() override { link_->flush(); }
    std::chrono::steady_clock::time_point arrival() const override { return link_->arrival(); }
    std::optional<std::chrono::steady_clock::time_point> answered() const override {
        return link_->answered();
    }
    void leave(const Departure& why) override { link_->leave(why); }
    std::string_view path() const override { return "direct"; }

  private:
    std::unique_ptr<LinkToHost> link_;
    bool connectedSaid_ = false;
};

// The lobby's side of the search: its connection and its answers.
class LobbyQuestions {
  public:
    LobbyQuestions(const LobbyJoin& join, const char* option, const ConnectLink& connect)
        : where_(std::string(option) + ": the lobby at " + describe(join.lobby)),
          link_(connect(join.lobby)) {
        if (!connects(*link_, kLobbyAnswerTime))
            throw FatalError(where_ + " does not answer (in " +
                             std::to_string(kLobbyAnswerTime.count()) + " s)");
    }
    LobbyMessage ask(const LobbyMessage& question) {
        link_->send(encodeLobbyMessage(question));
        link_->flush();
        const auto until = Clock::now() + kLobbyAnswerTime;
        std::string bytes;
        while (Clock::now() < until) {
            const auto event = link_->take(kSlice, bytes);
            if (event == LinkToHost::Event::Closed) break;
            if (event == LinkToHost::Event::Message) return read(bytes);
        }
        throw FatalError(where_ + " did not answer");
    }
    const std::string& where() const { return where_; }
    std::unique_ptr<LinkToHost> release() { return std::move(link_); }
    void leave() { link_->leave({Departure::Kind::Left}); }

  private:
    LobbyMessage read(const std::string& bytes) const {
        DecodedLobbyMessage d = decodeLobbyMessage(bytes);
        if (!d.message)
            throw FatalError(where_ + " sent what this program cannot read: " + d.error);
        if (const auto* n = std::get_if<LobbyRefusal>(&*d.message))
            throw FatalError(where_ + " says: " + shownOutsideText(n->reason, kLongestLobbyReason));
        return std::move(*d.message);
    }

    std::string where_;
    std::unique_ptr<LinkToHost> link_;
};

void checkSame(const Found& found, const LobbyJoin& join, const char* option) {
    const std::string session = std::string(option) + ": the session " + found.code;
    if (found.gameVersion != join.gameVersion)
        throw FatalError(session + " runs another version of the game (the host runs " +
                         shownOutsideText(found.gameVersion, kLongestLobbyVersion) +
                         ", this program " + join.gameVersion + ")");
    if (found.content != join.content)
        throw FatalError(session +
                         " has other content (td.dat or the ship pictures differ from the host's)");
}

}  // namespace

std::string ipText(const Endpoint& e) {
    const std::string name = describe(e);
    return name.substr(0, name.rfind(':'));
}

LobbyPath findThroughLobby(const LobbyJoin& join, const char* option,
                           const std::function<void(const std::string&)>& say,
                           const ConnectLink& connect) {
    LobbyQuestions lobby(join, option, connect);
    const LobbyMessage answer = lobby.ask(Find{kLobbyProtocolVersion, join.code});
    const auto* found = std::get_if<Found>(&answer);
    if (!found) throw FatalError(lobby.where() + " answered with something else than the session");
    checkSame(*found, join, option);
    if (found->webPort && !join.relayOnly) {
        const NetAddress web{ipText(found->host), found->webPort};
        std::unique_ptr<LinkToHost> direct = connect(web);
        if (connects(*direct, kDirectPathTime)) {
            lobby.leave();
            say("path to the host of " + found->code + ": direct (its web port " + describe(web) +
                ")");
            return {std::make_unique<DirectLink>(std::move(direct)), web};
        }
        // Unheard, the host counts nothing of this attempt.
        direct->leave({Departure::Kind::Left});
    }
    const LobbyMessage ready = lobby.ask(RelayAsk{});
    if (!std::holds_alternative<RelayReady>(ready))
        throw FatalError(lobby.where() + " did not start the relay");
    say("path to the host of " + found->code + ": relayed (through " + describe(join.lobby) + ")");
    return {std::make_unique<RelayedLink>(lobby.release()),
            NetAddress{ipText(found->host), found->host.port}};
}

}  // namespace korv
