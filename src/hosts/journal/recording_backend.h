#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "hosts/journal/journal.h"
#include "hosts/journal/journal_clock.h"
#include "platform/layered_backend.h"

namespace korv {

// Sits between the services and the real backend and writes down what the game observes from
// outside: each change of the timer's step as the game reads it, and each key and mouse
// change the backend hands to the game, with the turn it arrived in, and every few seconds of
// game time a check of the screen and files. Each line reaches the file at once, so a session
// that crashes still leaves its journal. A write that fails (a full disk) is reported at once
// and ends the recording, never the game. What the game does not observe (a capture, a
// session's status, a fatal error's screen, a sleep) goes to the backend below unrecorded.
class RecordingBackend : public LayeredBackend {
  public:
    struct Output {
        std::FILE* file;                                 // stays open until the recorder is gone;
                                                         // none: only the stream
        std::string name;                                // for messages
        std::filesystem::path directory;                 // where the changeable files are
        std::function<void(const std::string&)> report;  // a failed write, at once
        // Gets every line as it is written (a hosted session's peers); a file that fails does
        // not stop it.
        std::function<void(std::string_view)> stream = {};
        // Told as the game starts to wait (an idle turn after a busy one) the last turn whose
        // lines are all written: a hosted session's peers may run the game on to there.
        std::function<void(std::int64_t)> whole = {};
    };
    // Writes the head at once.
    RecordingBackend(Backend& inner, Output out, const Journal& head);
    // A session the game ended by itself (or a fatal error) closes with a check and an `e`
    // line; `screen` is the game's, as it ended.
    void finish(const Framebuffer& screen);
    // Without finish() the `e` line comes here, without a check.
    ~RecordingBackend() override;
    // Whether every line reached the file.
    bool complete() const { return !failed_; }
    // A journal taken in the middle of its session (a page offers it for download at any
    // time) ends with this turn's `p` line, so that it replays as far as the session has come.
    void markNow() { writePace(timerTick(below()->secondsSinceMidnight())); }

    // The timer steps the game reads, and the input it gets on each turn, are written down.
    double secondsSinceMidnight() override;
    void turn(HostView& view, bool idle) override;

  private:
    // Hands what the backend typed into the recorder's keyboard on to the game's, and notes
    // every change the game will see.
    void forward(HostView& view, const MouseState& before);
    void write(const JournalEvent& event);
    void writeText(const std::string& text);
    void writeCheck(const Framebuffer& screen);
    // Notes the host's timer step before an event, for a replay at the recorded pace.
    void notePace(HostView& view);
    // Writes a `p` line when kQuietTurns have gone by without a line, which bounds the turns
    // a replay may be asked to run between two lines.
    void breakTheQuiet();
    void writePace(std::int64_t tick);

    Output out_;
    bool failed_ = false;
    const Framebuffer* screen_ = nullptr;  // the game's, seen on every turn
    std::int64_t stepsSinceCheck_ = 0;
    Keyboard keys_;  // the backend types here; the game's keyboard gets it after the turn
    std::uint8_t latch_ = 0;
    std::int64_t turns_ = 0;
    std::int64_t lastLineTurn_ = 0;
    bool idle_ = false;                 // the last turn's
    std::optional<std::int64_t> tick_;  // the last step written, by a `t` or a `p` line
    bool ended_ = false;
};

}  // namespace korv
