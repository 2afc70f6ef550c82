#include "platform/recording_backend.h"

#include "platform/fatal_error.h"
#include "platform/journal_clock.h"

namespace korv {

RecordingBackend::RecordingBackend(Backend& inner, std::FILE* out, const Journal& head)
    : inner_(inner), out_(out) {
    const std::string text = formatJournalHead(head);
    if (std::fputs(text.c_str(), out_) < 0 || std::fflush(out_) != 0)
        throw FatalError("--record: cannot write the journal");
}

RecordingBackend::~RecordingBackend() {
    if (!ended_) write({turns_, 'e'});
}

void RecordingBackend::write(const JournalEvent& event) {
    const std::string line = formatJournalEvent(event, lastLineTurn_);
    lastLineTurn_ = event.turn;
    // A full disk must not end the game; the journal then just stops short.
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

double RecordingBackend::secondsSinceMidnight() {
    const double seconds = inner_.secondsSinceMidnight();
    const std::int64_t tick = timerTick(seconds);
    if (tick != tick_) {
        write({turns_, 't', tick - tick_.value_or(0)});
        tick_ = tick;
    }
    return seconds;
}

void RecordingBackend::turn(HostView& view, bool idle) {
    ++turns_;
    // A press the game has read since the last turn no longer holds back what came after it.
    if (view.keyboard.takeLatchRead()) keys_.readScanCode();
    const MouseState before = view.mouse.read();
    HostView recorded{view.screen, view.text, keys_, view.mouse};
    try {
        inner_.turn(recorded, idle);
    } catch (const QuitRequest&) {
        forward(view, before);
        notePace(view);  // a replay in a window ends when the recorded session did
        write({turns_, 'q'});
        ended_ = true;
        throw;
    }
    forward(view, before);
}

void RecordingBackend::notePace(HostView&) {
    const std::int64_t tick = timerTick(inner_.secondsSinceMidnight());
    if (tick == tick_) return;
    write({turns_, 'p', tick - tick_.value_or(0)});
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
}

}  // namespace korv
