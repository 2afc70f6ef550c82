#include "hosts/journal/recording_backend.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/journal/journal_check.h"
#include "hosts/journal/journal_clock.h"
#include "platform/fatal_error.h"

namespace korv {

RecordingBackend::RecordingBackend(Backend& inner, Output out, const Journal& head)
    : LayeredBackend(inner), out_(std::move(out)) {
    writeText(formatJournalHead(head));
}

void RecordingBackend::finish(const Framebuffer& screen) {
    if (ended_) return;
    writeCheck(screen);
    write({turns_, 'e'});
    ended_ = true;
}

RecordingBackend::~RecordingBackend() {
    if (!ended_) write({turns_, 'e'});
}

void RecordingBackend::write(const JournalEvent& event) {
    writeText(formatJournalEvent(event, lastLineTurn_));
    lastLineTurn_ = event.turn;
}

// Straight to the descriptor, past the stream's buffer: a line either reaches the file now or
// the recording ends, and nothing is left behind to be written later after a cut.
void RecordingBackend::writeText(const std::string& text) {
    if (out_.stream) out_.stream(text);
    if (failed_ || !out_.file) return;
    const int fd = ::fileno(out_.file);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            out_.report("--record: cannot write the journal " + out_.name + ": " +
                        std::strerror(n < 0 ? errno : ENOSPC) +
                        "; the recording stops here, the game goes on");
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void RecordingBackend::writeCheck(const Framebuffer& screen) {
    if (failed_ && !out_.stream) return;
    try {
        write({turns_, 'c', 0, 0, 0, sessionCheck(screen, out_.directory)});
    } catch (const FatalError& e) {
        // A check left out would not be noticed by a reader; a journal without the rest is.
        if (!failed_)
            out_.report(std::string("--record: ") + e.what() + "; the recording stops here");
        failed_ = true;
    }
    stepsSinceCheck_ = 0;
}

double RecordingBackend::secondsSinceMidnight() {
    const double seconds = below()->secondsSinceMidnight();
    const std::int64_t tick = timerTick(seconds);
    if (tick != tick_) {
        const std::int64_t difference = tick - tick_.value_or(0);
        write({turns_, 't', difference});
        if (tick_) stepsSinceCheck_ += stepsMovedOn(difference);
        tick_ = tick;
        if (stepsSinceCheck_ >= kCheckSteps && screen_) writeCheck(*screen_);
    }
    return seconds;
}

void RecordingBackend::turn(HostView& view, bool idle) {
    ++turns_;
    // The turns before this one are done with: their timer reads came before this poll.
    if (idle && !idle_ && out_.whole) out_.whole(turns_ - 1);
    idle_ = idle;
    screen_ = &view.screen;
    // A press the game has read since the last turn no longer holds back what came after it.
    if (view.keyboard.takeLatchRead()) keys_.readScanCode();
    // The backend may ask what the game looked at (a pad's buttons mean other keys in a
    // battle); the recorder's keyboard, empty between turns, tells it the same.
    if (view.keyboard.takeKeyRead()) keys_.readKey();
    const MouseState before = view.mouse.read();
    HostView recorded{view.screen, view.text, keys_, view.mouse};
    try {
        below()->turn(recorded, idle);
    } catch (const QuitRequest&) {
        forward(view, before);
        notePace(view);  // a replay in a window ends when the recorded session did
        writeCheck(view.screen);
        write({turns_, 'q'});
        ended_ = true;
        throw;
    }
    forward(view, before);
    breakTheQuiet();
}

void RecordingBackend::notePace(HostView&) {
    const std::int64_t tick = timerTick(below()->secondsSinceMidnight());
    if (tick != tick_) writePace(tick);
}

void RecordingBackend::breakTheQuiet() {
    if (turns_ - lastLineTurn_ >= kQuietTurns)
        writePace(timerTick(below()->secondsSinceMidnight()));
}

// The game does not see this step, but its next `t` line counts from it.
void RecordingBackend::writePace(std::int64_t tick) {
    const std::int64_t difference = tick - tick_.value_or(0);
    write({turns_, 'p', difference});
    if (tick_) stepsSinceCheck_ += stepsMovedOn(difference);
    tick_ = tick;
}

void RecordingBackend::forward(HostView& view, const MouseState& before) {
    const MouseState after = view.mouse.read();
    const bool moved =
        after.buttons != before.buttons || after.x != before.x || after.y != before.y;
    if (keys_.keyWaiting() || keys_.scanCode() != latch_ || moved) notePace(view);
    for (std::string key = keys_.readKey(); !key.empty(); key = keys_.readKey()) {
        if (key.size() == 2) {
            const auto scanCode = static_cast<std::uint8_t>(key[1]);
            view.keyboard.typeExtended(scanCode);
            write({turns_, 'x', scanCode});
        } else {
            view.keyboard.type(key[0]);
            write({turns_, 'k', static_cast<std::uint8_t>(key[0])});
        }
    }
    // Only the latch's value between turns reaches the game, as the recorder's keyboard has
    // worked it out from the host's key events and the game's reads.
    if (keys_.scanCode() != latch_) {
        latch_ = keys_.scanCode();
        view.keyboard.setLatch(latch_);
        write({turns_, 's', latch_});
    }
    if (moved) write({turns_, 'm', after.buttons, after.x, after.y});
    // The recorder's own reads above are none of the game's.
    keys_.takeKeyRead();
}

}  // namespace korv
