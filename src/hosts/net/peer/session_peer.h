#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/journal/journal.h"
#include "hosts/journal/replay_backend.h"
#include "hosts/net/peer/peer_overlay.h"
#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"
#include "hosts/net/protocol/net_messages.h"

namespace korv {

// A peer's side of an online session: joins the host as the player or a watcher, takes the
// journal from the session's start and then as the host writes it, and sends the player's
// mouse. The journal reaches a live replay through the JournalFeed. What carries the messages
// (ENet from a window, a WebSocket from a page) is the link below it.
class SessionPeer : public JournalFeed {
  public:
    using Clock = std::chrono::steady_clock;
    struct Identity {
        std::string gameVersion;
        std::uint64_t content = 0;
    };
    // Shows the display a stage while the game does not run yet or has not caught up (see
    // PeerLobby); called often, at the display's pace at most.
    using Lobby = std::function<void(const PeerStage&)>;
    // A host heard from for this long is given up: it gives up a silent peer after 7-11 s
    // (its ENet link's resends), and a peer that waits longer would only show a session that
    // is no longer there.
    static constexpr std::chrono::seconds kSilenceLimit{8};

    // Connects over `link` and says hello; returns once the host has let it in and the
    // journal so far has arrived. A FatalError when the host cannot be reached or refuses
    // (with its reason).
    SessionPeer(const NetAddress& address, NetRole role, Identity identity,
                std::function<void(const std::string&)> say, std::unique_ptr<LinkToHost> link,
                Lobby lobby = {});
    ~SessionPeer() override;
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    // The journal as it has arrived; its head is whole from the start.
    const Journal& journal() { return reader_.journal(); }
    NetRole role() const { return role_; }

    bool poll(std::chrono::milliseconds wait) override;
    bool catchingUp(std::size_t next) override;
    std::string departure(std::int64_t turn, const char* what) const override;

    // The player's mouse moved by (dx, dy) and has `buttons`; sent at once. Nothing for a
    // watcher.
    void sendMouse(int dx, int dy, int buttons);
    // Whether the host said it ended the session.
    bool hostEnded() const { return ended_; }
    // Whether the link to the host was lost (the host closed it, or fell silent too long).
    bool linkLost() const { return linkLost_; }
    std::string status() const;
    // Where the session stands now.
    PeerStage stage() const;
    // Leaves the session (the host hears it at once rather than at a time-out).
    void leave();

  private:
    // Waits up to `wait` for one event; false when none came.
    bool take(std::chrono::milliseconds wait);
    void handle(std::string_view bytes);
    void feed(std::string_view text);
    // Asks the host for an answer now and then: a page's round trip, and every peer's proof
    // that the host is there while its game writes nothing.
    void keepInTouch();
    // Notes a host not heard from for a while, on stderr and on screen, and gives it up at
    // kSilenceLimit.
    void mindTheSilence(Clock::time_point now);
    void showLobby(PeerStage::Kind kind);
    int catchUpPercent() const;
    [[noreturn]] void lost(const std::string& why = "");

    std::unique_ptr<LinkToHost> link_;
    NetAddress address_;
    NetRole role_;
    std::function<void(const std::string&)> say_;
    JournalReader reader_;
    bool welcomed_ = false;
    std::uint64_t backlog_ = 0;   // bytes of journal that were there when it joined
    std::uint64_t received_ = 0;  // bytes of journal received
    std::size_t backlogEvents_ = 0;
    std::size_t eventsSeen_ = 0;  // by poll()
    int peers_ = 0;
    bool ended_ = false;
    bool disconnected_ = false;
    bool linkLost_ = false;
    Lobby lobby_;
    Clock::time_point lobbyShown_{};
    std::size_t replayed_ = 0;                // the backlog's events the replay has come through
    Clock::time_point heard_ = Clock::now();  // the host's last message
    bool waitSaid_ = false;                   // the silence so far is on stderr
    int buttons_ = 0;
    // The round trip a page asks the host for, when its link measures none.
    Clock::time_point start_ = Clock::now();
    Clock::time_point pinged_{};
    std::optional<std::uint32_t> roundTrip_;  // none before the first answer
};

}  // namespace korv
