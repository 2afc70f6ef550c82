#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/journal/journal.h"
#include "hosts/journal/replay_backend.h"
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
    // Connects over `link` and says hello; returns once the host has let it in and the
    // journal so far has arrived. A FatalError when the host cannot be reached or refuses
    // (with its reason).
    SessionPeer(const NetAddress& address, NetRole role, Identity identity,
                std::function<void(const std::string&)> say, std::unique_ptr<LinkToHost> link);
    ~SessionPeer() override;
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    // The journal as it has arrived; its head is whole from the start.
    const Journal& journal() { return reader_.journal(); }
    NetRole role() const { return role_; }

    bool poll(std::chrono::milliseconds wait) override;
    bool catchingUp(std::size_t next) const override { return next < backlogEvents_; }
    std::string departure(std::int64_t turn, const char* what) const override;

    // The player's mouse moved by (dx, dy) and has `buttons`; sent at once. Nothing for a
    // watcher.
    void sendMouse(int dx, int dy, int buttons);
    // The player's answer `key` ('1' or '2') to the `question`-th question the top player was
    // asked; sent at once. Nothing for a watcher.
    void sendAnswer(std::uint16_t question, char key);
    // Whether the host said it ended the session.
    bool hostEnded() const { return ended_; }
    std::string status() const;
    // Leaves the session (the host hears it at once rather than at a time-out).
    void leave();

  private:
    // Waits up to `wait` for one event; false when none came.
    bool take(std::chrono::milliseconds wait);
    void handle(std::string_view bytes);
    void feed(std::string_view text);
    void askRoundTrip();
    [[noreturn]] void lost() const;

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
    int buttons_ = 0;
    // The round trip a page asks the host for, when its link measures none.
    Clock::time_point start_ = Clock::now();
    Clock::time_point pinged_{};
    std::optional<std::uint32_t> roundTrip_;  // none before the first answer
};

}  // namespace korv
