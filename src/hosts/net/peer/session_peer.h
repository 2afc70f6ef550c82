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
    // A host not heard from for this long is given up: it gives up a silent peer after 7-11 s
    // (its ENet link's resends), and a peer that waits longer would only show a session that
    // is no longer there.
    static constexpr std::chrono::seconds kSilenceLimit{8};

    // Connects over `link` and says hello; returns once the host has let it in and the
    // journal's head has arrived: the replay catches up on the rest of the journal so far as
    // it comes. A FatalError when the host cannot be reached or refuses (with its reason).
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
    std::int64_t wholeThrough() const override { return whole_; }
    std::string departure(std::int64_t turn, const char* what) const override;
    std::size_t letGo(std::size_t played) override;

    // The player's mouse moved by (dx, dy) and has `buttons`; sent at once. Nothing for a
    // watcher.
    void sendMouse(int dx, int dy, int buttons);
    // The player's answer `key` ('1' or '2') to the `question`-th question the top player was
    // asked; sent at once. Nothing for a watcher.
    void sendAnswer(std::uint16_t question, char key);
    // Whether the host said it ended the session.
    bool hostEnded() const { return ended_; }
    // Whether the link to the host was lost (the host closed it, or fell silent too long).
    bool linkLost() const { return linkLost_; }
    std::string status() const;
    // Where the session stands now.
    PeerStage stage() const;
    // Leaves the session, telling the host why (out of step, where the replay said so): the
    // host hears it at once rather than at a time-out. A peer that goes without it (an error
    // before the game ran) leaves as Failed.
    void leave(Departure::Kind why);

    // What a host of this program never does, so that a hostile one cannot fill a peer's
    // memory or time. A session writes a few hundred bytes of journal a second (a fight in
    // which the player's mouse never rests some 2 KB; the recorder's ceiling, a mouse, a latch
    // and a key line every turn at the host's 1,000 turns a second, some 30 KB), and sends what
    // a link held back at once when it comes back: half a minute of the ceiling, under 1 MB.
    static constexpr std::uint64_t kMostLiveBytesPerSecond = 1 << 20;
    // Days of a session at a few hundred bytes a second, hours at the ceiling.
    static constexpr std::uint64_t kMostBacklog = std::uint64_t{256} << 20;
    // What is read ahead of the replay: what the host sends beyond it waits in the link, whose
    // window holds the host back, until the replay has played it down. Some 2.5 MB of events
    // at most, and turns the replay plays in some 12 ms (a third of a second in a fight, whose
    // replay draws every frame), so that the link, not served meanwhile, is answered in time.
    static constexpr std::size_t kMostEventsAhead = 1 << 16;
    static constexpr std::int64_t kMostTurnsAhead = 1'000'000;
    // The backlog comes as fast as the link carries it; a host that stops sending it while
    // its link lives is given up after this long.
    static constexpr std::chrono::seconds kBacklogStall{20};

  private:
    // Connects, says hello and waits for the welcome and the journal's head.
    void join(const Identity& identity);
    // Waits up to `wait` for one event; false when none came.
    bool take(std::chrono::milliseconds wait);
    void handle(std::string_view bytes);
    void feed(std::string_view text);
    void countLive(std::size_t bytes);
    bool backlogIn() const { return welcomed_ && received_ >= backlog_; }
    // Whether the replay can start: the head is whole once an event follows it.
    bool headIn() { return backlogIn() || !reader_.journal().events.empty(); }
    bool farEnoughAhead();
    // While the backlog comes: a line now and then on how far, and, when the replay waited
    // for it, the end of a host that stopped sending it.
    void watchBacklog(bool waited);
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
    // Events are counted from the session's start, those let go included.
    std::size_t released_ = 0;                      // let go from the front of the journal's events
    std::size_t backlogEvents_ = 0;                 // in the backlog, once it is in
    std::size_t eventsSeen_ = 0;                    // by poll()
    Clock::time_point lastArrival_ = Clock::now();  // of journal text
    Clock::time_point progressShown_ = Clock::now();
    Clock::time_point liveSecond_{};  // the start of the second live bytes are counted in
    std::uint64_t liveBytes_ = 0;
    std::int64_t whole_ = 0;      // see JournalWhole
    std::int64_t wholeSeen_ = 0;  // by poll()
    int peers_ = 0;
    bool ended_ = false;
    bool connected_ = false;
    bool disconnected_ = false;
    bool linkLost_ = false;
    Lobby lobby_;
    Clock::time_point lobbyShown_{};
    std::size_t replayed_ = 0;  // the events the replay has come to, from the session's start
    Clock::time_point heard_ = Clock::now();           // the host's last message
    bool waitSaid_ = false;                            // the silence so far is on stderr
    mutable std::optional<std::int64_t> outOfStepAt_;  // the turn departure() was asked for
    int buttons_ = 0;
    // The round trip this peer asks the host for (ENet's own is smoothed over its
    // acknowledgements, a page's socket measures none).
    Clock::time_point start_ = Clock::now();
    Clock::time_point pinged_{};
    std::optional<std::uint32_t> roundTrip_;  // none before the first answer
};

// Whether a host last heard from at `heard` (its last message) and, if the link can tell,
// `answered` (its last acknowledgement of anything) is to be given up at `now`.
bool hostGone(SessionPeer::Clock::time_point now, SessionPeer::Clock::time_point heard,
              std::optional<SessionPeer::Clock::time_point> answered);

}  // namespace korv
