#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "hosts/net/peer/echo_delay.h"
#include "hosts/net/peer/fight_fork.h"
#include "hosts/net/peer/frame_beat.h"
#include "hosts/net/peer/sent_mouse.h"
#include "platform/layered_backend.h"

namespace korv {

// What the joined player is shown of the duel's fights: not the confirmed game (the replay of
// the host's journal, which lags the player's mouse by the way there and back) but a fork of
// it run on to the present, with the player's mouse as sent and the host's keys as last seen.
// Each frame the journal confirms replaces the fork, so a wrong guess (the host's keys
// changed, the mouse came in a frame later) lasts only until the truth is in. The confirmed
// game and its checks never see the fork; outside fights the player sees the confirmed game.
//
// Time is cut into the host's frames from the confirmed one: a frame made at time c (on the
// beat of the host's timer) has in its game's mouse what the player sent before c - d (d the
// echo delay), and each frame after it reads the next 1/18.2 s of what was sent. The fork
// runs on to the frame that reads what the player has sent up to now, so a move shows in the
// very next picture.
class PredictingBackend : public LayeredBackend {
  public:
    using Clock = std::chrono::steady_clock;

    // `now` is the clock the player's moves and the confirmed frames are timed by.
    PredictingBackend(Backend& display, FightFork& fork,
                      std::function<Clock::time_point()> now = &Clock::now);

    // Shows the fork during fights and notes what the player's mouse did on the display.
    void turn(HostView& view, bool idle) override;
    // A frame of the fight has been confirmed: the fork starts again from it.
    void betweenFightFrames() override;
    // The fight ended (the capture ends with it): the confirmed game is shown again.
    void setMouseCaptured(bool captured) override;

  private:
    // The frames that take in what was sent, more when a stalled host lets the present run
    // far past its last confirmed frame: the fork then rests on its guess.
    static constexpr int kFramesPastTheEcho = 4;
    static constexpr int kMostFrames = 40;
    // Moves older than this have long been confirmed.
    static constexpr auto kMovesKept = std::chrono::seconds(3);

    void runAhead(Clock::time_point now);
    // The end of the stretch of the player's input that the fork's frame `frame` takes in
    // (0: the confirmed frame's own).
    Clock::time_point cut(int frame) const;

    FightFork& fork_;
    std::function<Clock::time_point()> now_;
    SentMouse sent_;
    EchoDelay echo_;
    FrameBeat beat_;
    bool fighting_ = false;  // a frame of this fight has been confirmed
    bool paced_ = false;     // and the last one waited for its timer step
    std::int64_t step_ = 0;  // the host's timer step the last one waited for
    bool restart_ = false;   // since the fork last started from it
    bool forkRuns_ = false;  // the fork's own fight goes on
    int frames_ = 0;         // run on the fork since it started
    Clock::time_point confirmedAt_{};
    std::uint64_t movesRun_ = 0;  // the player's moves the fork's frames have taken in
    Clock::duration delay_{};     // the echo delay the fork's frames were cut by
};

}  // namespace korv
