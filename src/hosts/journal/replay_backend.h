#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "hosts/journal/journal.h"
#include "platform/layered_backend.h"

namespace korv {

// A journal still being written elsewhere (a hosted session), whose events reach the replay
// as they come.
class JournalFeed {
  public:
    virtual ~JournalFeed() = default;
    // Waits at most `wait` for more of the journal (lines, or word that it is whole further
    // on); false once no more will come.
    virtual bool poll(std::chrono::milliseconds wait) = 0;
    // The last turn whose lines have all come: a replay there needs no later line to go on.
    virtual std::int64_t wholeThrough() const { return 0; }
    // Whether a replay standing at event `next` is still catching up with what had been
    // recorded before it joined; it shows no screen meanwhile (the feed may show how far it
    // has come).
    virtual bool catchingUp(std::size_t next) = 0;
    // What the game did wrong at `turn`, as a message: `what` says how it left the path.
    virtual std::string departure(std::int64_t turn, const char* what) const = 0;
    // The replay has played the events before `played`, and the head's files were restored
    // before its first turn: the feed may let go of them, all but the last event played.
    // Returns how many it dropped from the front of the events, which the replay's place
    // moves back by; a session of hours would otherwise keep every event it ever sent.
    virtual std::size_t letGo(std::size_t played) = 0;
};

// Plays a journal back into the game: on each turn the keys and mouse changes recorded for
// it, on each timer read the recorded step. Without a display it runs as fast as it goes;
// with one (a window) it shows the screens and keeps the recorded pace, and whatever the
// player types there is ignored. The replay ends where the journal ends; a game that polls
// at another moment than the recorded one, or whose screen and files differ from the
// recorded ones at a check, has left the journal's path, which is a FatalError naming the turn.
// Fed live (a network peer), it follows the journal as it grows at the pace it comes, and ends
// with the feed. Whatever it does not replay (a capture, the session's status and notes, a
// fatal error's screen, a sleep) goes to the display, if there is one.
class ReplayBackend : public LayeredBackend {
  public:
    // `directory` holds the game's changeable files, which the checks cover. `display` is null
    // for a replay without a window.
    ReplayBackend(const Journal& journal, Backend* display, std::filesystem::path directory,
                  JournalFeed* feed = nullptr);
    // The game ended by itself or on a fatal error, with `screen`: so must the recorded
    // session have, there. Nothing once the replay has said where it departed.
    void finish(const Framebuffer& screen);
    // Whether the replay has come to the recorded session's end: a quit, or the game's own end.
    bool reachedTheEnd() const {
        return !events_.empty() && next_ >= events_.size() &&
               (events_.back().kind == 'q' || events_.back().kind == 'e');
    }

    // The journal's clock and turns; the display's own are not the game's.
    double secondsSinceMidnight() override;
    void turn(HostView& view, bool idle) override;

  private:
    const JournalEvent* next() const { return next_ < events_.size() ? &events_[next_] : nullptr; }
    // The next event, waiting in a live replay for it to come; nothing at the journal's end.
    // An end check (a `c` line) is taken only with the line after it, which says whether it is
    // the session's last, unless `lineAfterCheck` is false.
    const JournalEvent* upcoming(bool lineAfterCheck = true);
    // Whether the next line is the check the recorder made right after this turn's timer step.
    bool checkFollows();
    // Whether the replay stands, with every line that has come used, in a turn the feed says
    // is whole: the turn has no line, and the game goes on without waiting.
    bool wholeHere() const {
        return feed_ && next_ >= events_.size() && feed_->wholeThrough() >= turns_;
    }
    // Whether what is left is the recorded session's own end: [a check and] an `e` line, which
    // wait for the game to end by itself.
    bool atTheEnd() const;
    void apply(const JournalEvent& event, HostView& view);
    void check(const JournalEvent& event, const Framebuffer& screen) const;
    [[noreturn]] void leftThePath(const char* what) const;
    // The journal's timer moved on by `steps`; in a window, waits for it.
    void advance(std::int64_t steps);
    // Waits, showing the screen, until as much time has passed as in the recorded session.
    void keepPace();
    // A display turn, at most every kDisplayInterval unless `force`d; `idle` while the game
    // only waits for a live journal.
    void showScreen(bool force, bool idle = false);

    static constexpr std::chrono::milliseconds kDisplayInterval{5};

    const std::vector<JournalEvent>& events_;
    std::string gameVersion_;
    JournalFeed* feed_;
    std::filesystem::path directory_;
    std::size_t next_ = 0;
    std::int64_t turns_ = 0;
    std::int64_t tick_ = 0;
    bool timerSeen_ = false;
    mutable bool departed_ = false;  // said so already
    bool paceStarted_ = false;
    std::chrono::steady_clock::time_point lastShown_;
    // The pace: the host time at which the first recorded step was read, and the steps since
    // (counted on through midnight, where the timer starts again from 0).
    std::chrono::steady_clock::time_point paceStart_;
    std::int64_t paceTicks_ = 0;
    // The recorder's count of steps towards its next check (kCheckSteps).
    std::int64_t stepsSinceCheck_ = 0;
    const Framebuffer* screen_ = nullptr;
    const TextGrid* text_ = nullptr;
    Keyboard ignoredKeys_;
    Mouse ignoredMouse_;
};

}  // namespace korv
