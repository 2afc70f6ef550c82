#pragma once

#include <chrono>
#include <string>

namespace korv {

// What the window's title says (UTF-8): the game's name, why the game stands still, and for a
// few seconds where a screenshot went. The title is where a player looks when the game seems
// to ignore them, and the one place a screenshot can be reported without drawing over the
// game's own screen.
class WindowTitle {
  public:
    using Clock = std::chrono::steady_clock;
    // Long enough to read a path, short enough not to linger over the game.
    static constexpr std::chrono::seconds kNoteTime{4};

    // What stands beside the name for good (a fatal error's message); empty: nothing.
    void setStatus(std::string status) { status_ = std::move(status); }
    void setHeld(bool held) { held_ = held; }
    // An online session's state, shown when nothing more pressing is.
    void setSession(std::string session) { session_ = std::move(session); }
    // Shows `note` from `now` for kNoteTime.
    void note(std::string note, Clock::time_point now);
    std::string text(Clock::time_point now) const;

  private:
    std::string status_;
    std::string session_;
    std::string note_;
    Clock::time_point noteUntil_{};
    bool held_ = false;
};

}  // namespace korv
