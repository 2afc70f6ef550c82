#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/backend.h"
#include "platform/journal.h"

namespace korv {

// Sits between the services and the real backend and writes down what the game observes from
// outside: each change of the timer's step as the game reads it, and each key and mouse
// change the backend hands to the game, with the turn it arrived in. Each line reaches the
// file at once, so a session that crashes still leaves its journal.
class RecordingBackend : public Backend {
  public:
    // Writes the head at once; `out` stays open until the recorder is gone.
    RecordingBackend(Backend& inner, std::FILE* out, const Journal& head);
    // A session the game ended by itself (or a fatal error) closes with an `e` line.
    ~RecordingBackend() override;

    double secondsSinceMidnight() override;
    void turn(HostView& view, bool idle) override;
    void setMouseCaptured(bool captured) override { inner_.setMouseCaptured(captured); }
    DrawWatch* drawWatch() override { return inner_.drawWatch(); }
    void showFatalError(HostView& view, std::string_view message) override {
        inner_.showFatalError(view, message);
    }

  private:
    // Hands what the backend typed into the recorder's keyboard on to the game's, and notes
    // every change the game will see.
    void forward(HostView& view, const MouseState& before);
    void write(const JournalEvent& event);
    // Notes the host's timer step before an event, for a replay at the recorded pace.
    void notePace(HostView& view);

    Backend& inner_;
    std::FILE* out_;
    Keyboard keys_;  // the backend types here; the game's keyboard gets it after the turn
    std::uint8_t latch_ = 0;
    std::int64_t turns_ = 0;
    std::int64_t lastLineTurn_ = 0;
    std::optional<std::int64_t> tick_;  // the last step written, by a `t` or a `p` line
    bool ended_ = false;
};

}  // namespace korv
