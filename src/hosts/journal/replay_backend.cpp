#include "hosts/journal/replay_backend.h"

#include <algorithm>

#include "hosts/journal/journal_check.h"
#include "hosts/journal/journal_clock.h"
#include "platform/fatal_error.h"
#include "platform/shown_text.h"

namespace korv {

ReplayBackend::ReplayBackend(const Journal& journal, Backend* display,
                             std::filesystem::path directory, JournalFeed* feed)
    : LayeredBackend(display),
      events_(journal.events),
      // Only a message shows it, and the journal may come from anywhere.
      gameVersion_(shownText(journal.gameVersion, 80)),
      feed_(feed),
      directory_(std::move(directory)) {
    // A live journal's feed waits for the host's lines itself; a display that slept besides
    // would hold up both the lines and the player's input.
    if (feed_ && display) display->limitIdleSleep(std::chrono::microseconds(0));
}

const JournalEvent* ReplayBackend::upcoming(bool lineAfterCheck) {
    const auto wanted = [&] {
        if (next_ >= events_.size()) return !wholeHere();
        return lineAfterCheck && events_[next_].kind == 'c' && next_ + 1 >= events_.size();
    };
    while (feed_ && wanted()) {
        next_ -= feed_->letGo(next_);
        // The game waits for the host: its picture is whole, and shown now, not once it aged.
        showScreen(true, true);
        // The display's turn took what had come meanwhile, which may be all that was wanted.
        if (!wanted()) break;
        if (!feed_->poll(kDisplayInterval)) break;
    }
    return next();
}

bool ReplayBackend::atTheEnd() const {
    std::size_t i = next_;
    if (i < events_.size() && events_[i].kind == 'c') ++i;
    return i + 1 == events_.size() && events_[i].kind == 'e';
}

void ReplayBackend::check(const JournalEvent& e, const Framebuffer& screen) const {
    std::uint64_t now = 0;
    try {
        now = sessionCheck(screen, directory_);
    } catch (const FatalError& error) {
        throw FatalError(std::string("replay: ") + error.what());
    }
    if (now != e.hash) leftThePath("shows other screens or files than the recorded session did");
}

void ReplayBackend::finish(const Framebuffer& screen) {
    // Past the end of a journal cut short nothing is known.
    if (departed_ || !upcoming()) return;
    if (!atTheEnd()) leftThePath("stopped where the recorded session went on");
    if (next()->kind == 'c') check(*next(), screen);
    next_ = events_.size();
}

void ReplayBackend::leftThePath(const char* what) const {
    departed_ = true;
    if (feed_) throw FatalError(feed_->departure(turns_, what));
    throw FatalError("replay: at turn " + std::to_string(turns_) + " the game " + what +
                     ": the journal was changed, or belongs to other content or another "
                     "version of the game (it was recorded by " +
                     gameVersion_ + ")");
}

void ReplayBackend::apply(const JournalEvent& e, HostView& view) {
    switch (e.kind) {
        case 'k':
            view.keyboard.type(static_cast<char>(e.value));
            break;
        case 'x':
            view.keyboard.typeExtended(static_cast<std::uint8_t>(e.value));
            break;
        case 's':
            view.keyboard.setLatch(static_cast<std::uint8_t>(e.value));
            break;
        case 'm':
            applyMouse(view.mouse, static_cast<int>(e.value), e.x, e.y);
            break;
        case 'p':
            // The recorder counts the game's next reading from here: a reading of the same
            // step (a key in the first turn, before the game looked) writes no `t` line.
            advance(e.value);
            timerSeen_ = true;
            break;
        case 'c':
            check(e, view.screen);
            stepsSinceCheck_ = 0;
            break;
        case 'q':
            throw QuitRequest();
        default:  // 'e' waits in atTheEnd() for the game to end by itself
            break;
    }
}

void ReplayBackend::turn(HostView& view, bool) {
    ++turns_;
    screen_ = &view.screen;
    text_ = &view.text;
    showScreen(false);
    // The journal is used up: the recorded session ended here (or was cut off).
    if (!upcoming() && !wholeHere()) throw QuitRequest();
    while (upcoming() && next()->turn == turns_ && next()->kind != 't' && !atTheEnd())
        apply(JournalEvent(events_[next_++]), view);
    if (next() && next()->turn < turns_)
        leftThePath(atTheEnd() ? "went on where the recorded session ended"
                               : "did not read the timer where the recorded session did");
}

double ReplayBackend::secondsSinceMidnight() {
    const JournalEvent* e = upcoming();
    if (e && e->kind == 't' && e->turn == turns_) {
        const std::int64_t steps = e->value;
        ++next_;
        advance(steps);
        timerSeen_ = true;
        if (checkFollows()) {
            check(events_[next_++], *screen_);
            stepsSinceCheck_ = 0;
        }
    } else if (!timerSeen_) {
        leftThePath("read the timer where the recorded session did not");
    }
    return tickSeconds(tick_);
}

// The recorder checks right after the step that completed the checks' interval. In a file
// every line is there to look at. A live journal's next line may not have come yet, and
// waiting for it would hold the game inside this timer read until the host writes again.
// Mend: a peer whose host idles (a title menu waiting for a key) shows what the game drew up
// to its next poll, not a screen half drawn at the last timer step: a live replay counts the
// steps as the recorder does, so a check it owes comes with this step's line, and is one of
// the interval's whatever follows it; a check it does not owe can only be the session's end
// check, which finish() takes (test: LiveReplay.AtTheLastStepItGoesOnWithoutWaitingForTheHost).
bool ReplayBackend::checkFollows() {
    if (!screen_) return false;
    if (!feed_) return upcoming() && next()->kind == 'c' && next()->turn == turns_ && !atTheEnd();
    if (stepsSinceCheck_ < kCheckSteps) return false;
    const JournalEvent* e = upcoming(false);
    return e && e->kind == 'c' && e->turn == turns_;
}

void ReplayBackend::advance(std::int64_t steps) {
    tick_ += steps;
    if (!paceStarted_) {
        paceStart_ = std::chrono::steady_clock::now();
        paceStarted_ = true;
    } else {
        paceTicks_ += stepsMovedOn(steps);
        stepsSinceCheck_ += stepsMovedOn(steps);
    }
    // A live journal comes at its own pace.
    if (below() && !feed_) keepPace();
}

void ReplayBackend::showScreen(bool force, bool idle) {
    if (!below() || !screen_) return;
    // The game polls far more often than a window needs a turn; the pace comes from the
    // journal, so the window never sleeps on the game's idleness.
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastShown_ < kDisplayInterval) return;
    lastShown_ = now;
    if (feed_) {
        // A live journal's link wants an answer now and then, even while the replay runs on
        // what has come; while it catches up the screens are not worth showing.
        feed_->poll(std::chrono::milliseconds(0));
        if (feed_->catchingUp(next_)) return;
    }
    HostView shown{*screen_, *text_, ignoredKeys_, ignoredMouse_};
    below()->turn(shown, idle);
}

void ReplayBackend::keepPace() {
    using Clock = std::chrono::steady_clock;
    const auto due =
        paceStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                         static_cast<double>(paceTicks_) / kTimerStepsPerSecond));
    for (auto now = Clock::now(); now < due; now = Clock::now()) {
        // Short sleeps between display turns keep the window answering.
        below()->sleepFor(std::min<Clock::duration>(due - now, kDisplayInterval));
        showScreen(true);
    }
}

}  // namespace korv
