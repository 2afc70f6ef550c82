#include "hosts/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/key_map.h"
#include "hosts/shared/overlay_picture.h"
#include "hosts/shared/png_writer.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_keys.h"
#include "hosts/web/page_pads.h"
#include "hosts/web/page_picture.h"
#include "platform/timer_clock.h"

namespace korv {

namespace {

// A game that does not wait still hands the page its turn once per display frame, or the
// page would freeze: no picture, no events.
constexpr double kBusyYieldMs = 1000.0 / 60;
// Reading the page's clock is a call out of the game's code: a busy game looks at it only
// every this many turns (a battle frame at slowdown 0 polls twice in a few microseconds).
constexpr std::uint64_t kTurnsPerClockLook = 32;
// The Gamepad API has no events for buttons and sticks: the pads are polled, at most this
// often, and an idle game with a pad sleeps no longer than kLongestBlindSleep, so a press
// shows soon.
constexpr double kPadPollMs = 4;
static_assert(PagePads::kPolledFloats == 22, "korv_js_poll_pads writes 22 numbers a pad");
// A game that waits without looking at the clock (a menu reading keys) sees nothing new at the
// timer's next step: it sleeps until input wakes it, and this bounds the sleep only so that a
// page whose events could not wake it (none known) still answers now and then.
constexpr double kLongestQuietSleep = 1.0;

// The key events' flags, as page_input.js packs them.
enum KeyFlag { kCtrl = 2, kAlt = 4, kAltGr = 8, kNumLock = 16, kShift = 32 };
// What the page does with a key event, as page_input.js reads it.
enum KeyAnswer { kPreventDefault = 1, kToggleFullscreen = 2 };

// One piece of input for the game, taken at its next turn.
struct Input {
    enum Kind : std::uint8_t { Press, Release, ReleaseAll, Type, Move, Buttons } kind;
    std::uint8_t scanCode = 0;
    std::string typed;
    int dx = 0, dy = 0;
};

class PageBackend;
PageBackend* active = nullptr;  // the page's events reach the running game through it

PageTurnWatch* turnWatch = nullptr;  // a benchmark's, in its build of the page

// The key's code and text, written by the page before each key call.
char keyBuffer[96];

class PageBackend final : public Backend {
  public:
    explicit PageBackend(const PageOptions& options)
        : mouseSpeed_(options.mouseSpeed), pads_(options.padSpeed) {
        assert(options.mouseSpeed >= 1 && options.mouseSpeed <= 8);
        assert(options.padSpeed >= 1 && options.padSpeed <= 16);
        startOfDay_ = pageSecondsSinceMidnight(&startMs_);
        lastYieldMs_ = startMs_;
        active = this;
        pageListen();
    }
    ~PageBackend() override {
        pageLockPointer(false);
        if (active == this) active = nullptr;
    }

    double secondsSinceMidnight() override {
        clockRead_ = true;
        return clock();
    }
    void turn(HostView& view, bool idle) override;
    void setMouseCaptured(bool captured) override {
        captureWanted_ = captured;
        pageLockPointer(captured);
        if (!captured) releaseButtons();
    }
    // A page peer's role and round trip, on the page's line for them.
    void showSessionStatus(std::string_view status) override {
        if (status == sessionShown_) return;
        sessionShown_ = status;
        pageShowSession(status);
    }
    // Drawn into the canvas over each picture put there, and told the page's script.
    void showSessionOverlay(const SessionOverlay& overlay) override {
        if (overlay == overlayShown_) return;
        overlayShown_ = overlay;
        overlay_ = OverlayPicture(overlay);
        overlayChanged_ = true;
        std::string text;
        for (const std::string& line : overlay.lines) text += (text.empty() ? "" : "\n") + line;
        pageShowOverlay(text, overlay.tone == SessionOverlay::Tone::Trouble);
    }
    void showFatalError(HostView& view, std::string_view message) override {
        pageLockPointer(false);
        present(view.screen);
        error_ = message;
    }
    // None, and none may come: the drawing code that would tell it is linked without
    // Asyncify's instrumentation (never_waits.cmake), so nothing it calls may wait.
    DrawWatch* drawWatch() override { return nullptr; }
    bool limitIdleSleep(std::chrono::microseconds longest) override {
        idleSleepLimitMs_ = std::chrono::duration<double, std::milli>(longest).count();
        return true;
    }
    // A replay's wait for the recorded pace: the page draws and takes its events meanwhile.
    void sleepFor(std::chrono::nanoseconds duration) override {
        pageWait(std::chrono::duration<double, std::milli>(duration).count(), false);
        lastYieldMs_ = pageNowMs();
    }

    // From the page's events.
    int key(bool down, int flags);
    void mouse(int dx, int dy, int buttons);
    void blurred() { inputs_.push_back({Input::ReleaseAll, 0, {}}); }
    void pointerLocked(bool locked) {
        if (!locked) releaseButtons();
    }
    void frame() {
        frameAsked_ = false;
        if (screen_ && presentPending(*screen_)) present(*screen_);
    }
    const std::uint32_t* picture() {
        if (screen_) picture_.convert(*screen_);
        return picture_.rgba();
    }
    std::string text() const { return text_ ? text_->dumpUtf8() : std::string(); }
    const std::string& error() const { return error_; }

  private:
    // The clock without noting a look at it: the backend's own reads.
    double clock() const { return timeOfDay(startOfDay_ + (pageNowMs() - startMs_) / 1000.0); }
    bool presentPending(const Framebuffer& fb) const {
        return overlayChanged_ || fb.generation != presentedGeneration_;
    }
    void take(HostView& view);
    void idleWait();
    void present(const Framebuffer& fb);
    void pollPads(HostView& view, double nowMs);
    void releaseButtons() {
        buttons_ = 0;
        inputs_.push_back({Input::Buttons, 0, {}});
    }

    int mouseSpeed_ = 1;
    double startOfDay_ = 0;
    double startMs_ = 0;
    double lastYieldMs_ = 0;
    double stepAtLastTurn_ = -1;
    // Whether the game or a layer above read the clock since the last idle sleep.
    bool clockRead_ = true;
    std::optional<double> idleSleepLimitMs_;  // an online session's, see limitIdleSleep
    std::uint64_t turns_ = 0;
    std::vector<Input> inputs_;
    int buttons_ = 0;
    bool captureWanted_ = false;
    bool frameAsked_ = false;
    const Framebuffer* screen_ = nullptr;
    const TextGrid* text_ = nullptr;
    std::uint64_t presentedGeneration_ = ~std::uint64_t{0};
    std::string error_;
    std::string sessionShown_;
    SessionOverlay overlayShown_;
    OverlayPicture overlay_;
    bool overlayChanged_ = false;  // since the last present
    PagePicture picture_;
    PagePads pads_;
    std::array<float, PagePads::kBrowserPads * PagePads::kPolledFloats> polled_{};
    double lastPadPollMs_ = -kPadPollMs;
};

void PageBackend::turn(HostView& view, bool idle) {
    ++turns_;
    if (turnWatch) turnWatch->turned(idle);
    screen_ = &view.screen;
    text_ = &view.text;
    // The page's clock is a call out of the game's code: looked at, as in every backend,
    // only while a tap waits.
    if (view.keyboard.needsTime()) view.keyboard.advanceTime(secondsSinceMidnight());
    if (!inputs_.empty()) take(view);
    // The picture is shown by the next animation frame, at most one present per frame.
    if (!frameAsked_ && presentPending(view.screen)) {
        frameAsked_ = true;
        pageRequestFrame();
    }
    if (idle) {
        pollPads(view, pageNowMs());
        if (inputs_.empty()) idleWait();
        if (!inputs_.empty()) take(view);
        return;
    }
    if (turns_ % kTurnsPerClockLook != 0) return;
    const double now = pageNowMs();
    pollPads(view, now);
    if (now - lastYieldMs_ < kBusyYieldMs) return;
    // A picture waiting for its frame is shown before the game goes on; otherwise the page
    // only runs its other tasks.
    pageWait(0, frameAsked_);
    lastYieldMs_ = pageNowMs();
    if (!inputs_.empty()) take(view);
}

void PageBackend::idleWait() {
    const double s = clock();
    // Nobody looked at the clock since the last sleep: the timer's next step changes nothing
    // the game sees, and only input can (a pad's too, which is read and not waited for).
    const bool quiet = !clockRead_;
    clockRead_ = false;
    const double longest = pads_.any() ? kLongestBlindSleep
                           : quiet     ? kLongestQuietSleep
                                       : kLongestIdleSleep;
    // A step that came since the last idle turn is seen at once, without a sleep.
    const std::optional<double> sleep =
        quiet ? std::optional<double>(longest) : idleSleepSeconds(s, stepAtLastTurn_, longest);
    if (!sleep) {
        stepAtLastTurn_ = timerStep(s);
        return;
    }
    const double ms = std::min(*sleep * 1000.0, idleSleepLimitMs_.value_or(*sleep * 1000.0));
    // A peer's page waits on its socket instead (which gives the browser its turn too).
    if (ms <= 0) {
        stepAtLastTurn_ = timerStep(s);
        return;
    }
    pageWait(ms, false);
    lastYieldMs_ = pageNowMs();
    stepAtLastTurn_ = timerStep(clock());
}

void PageBackend::take(HostView& view) {
    for (const Input& in : inputs_) {
        switch (in.kind) {
            case Input::Press:
                view.keyboard.press(in.scanCode, in.typed);
                break;
            case Input::Release:
                view.keyboard.release(in.scanCode);
                break;
            case Input::ReleaseAll:
                view.keyboard.releaseAll();
                break;
            case Input::Type:
                view.keyboard.type(in.typed[0]);
                break;
            case Input::Move:
                view.mouse.moveBy(in.dx * mouseSpeed_, in.dy * mouseSpeed_);
                break;
            case Input::Buttons:
                view.mouse.setButtons(buttons_ | pads_.mouseButtons());
                break;
        }
    }
    inputs_.clear();
}

void PageBackend::pollPads(HostView& view, double nowMs) {
    if (nowMs - lastPadPollMs_ < kPadPollMs) return;
    lastPadPollMs_ = nowMs;
    pagePollPads(polled_.data());
    for (const std::string& note : pads_.take(polled_.data(), pagePadName, view.keyboard))
        pageNote(note);
    const int before = pads_.mouseButtons();
    pads_.turn(view.keyboard, view.mouse, nowMs / 1000, captureWanted_);
    if (pads_.mouseButtons() != before) view.mouse.setButtons(buttons_ | pads_.mouseButtons());
}

int PageBackend::key(bool down, int flags) {
    KeyModifiers mod;
    mod.ctrl = (flags & kCtrl) != 0;
    mod.altGr = (flags & kAltGr) != 0;
    mod.alt = (flags & kAlt) != 0 && !mod.altGr;  // AltGr comes with Alt set on some hosts
    mod.numLock = (flags & kNumLock) != 0;
    const PageKey page = pageKeyOf(keyBuffer, keyBuffer + 32, mod, (flags & kShift) != 0, down);
    if (page.fullscreen) return kPreventDefault | kToggleFullscreen;
    // A repeat counts as a press: the latch shows the make code again and the key types again.
    if (page.key.scanCode != 0)
        inputs_.push_back(
            {down ? Input::Press : Input::Release, page.key.scanCode, page.key.typed});
    if (page.text >= 0)
        inputs_.push_back({Input::Type, 0, std::string(1, static_cast<char>(page.text))});
    return page.forGame ? kPreventDefault : 0;
}

void PageBackend::mouse(int dx, int dy, int buttons) {
    if (!captureWanted_) return;
    // Like a DOS driver, the game's pointer moves by the motion, not to the host's pointer.
    if (dx != 0 || dy != 0) inputs_.push_back({Input::Move, 0, {}, dx, dy});
    if (buttons != buttons_) {
        buttons_ = buttons;
        inputs_.push_back({Input::Buttons, 0, {}});
    }
}

void PageBackend::present(const Framebuffer& fb) {
    picture_.convert(fb);
    // Over the picture in the canvas only: what the page's script reads of the game's picture
    // stays the game's.
    std::uint32_t* rgba = picture_.rgba();
    for (int y = overlay_.y(); !overlay_.empty() && y < overlay_.y() + overlay_.height(); ++y)
        for (int x = overlay_.x(); x < overlay_.x() + overlay_.width(); ++x) {
            const auto& rgb = standardRgb()[overlay_.at(x, y)];
            rgba[y * kScreenWidth + x] = std::uint32_t{rgb[0]} | std::uint32_t{rgb[1]} << 8 |
                                         std::uint32_t{rgb[2]} << 16 | 0xFF000000u;
        }
    if (!overlay_.empty()) picture_.drawnOver(overlay_.y(), overlay_.y() + overlay_.height());
    // Only the rows that changed: the browser's work per present follows what it is given.
    const PagePicture::Rows rows = picture_.takeRowsToPut();
    if (!rows.empty()) pagePut(rgba, rows.top, rows.bottom);
    presentedGeneration_ = fb.generation;
    overlayChanged_ = false;
    if (turnWatch) turnWatch->presented();
}

// What the page's script asks of the game (see web/korvalidy-page.js): the live screen while
// it runs, its last one once it ended.
std::string textCopy;
std::string lastText;
std::vector<std::uint32_t> lastPicture(kScreenWidth* kScreenHeight, 0xFF000000u);
std::function<void()> journalMark;

}  // namespace

std::unique_ptr<Backend> makePageBackend(const PageOptions& options) {
    return std::make_unique<PageBackend>(options);
}

void savePageFiles() {
    pageSaveFiles();
}

void watchPageTurns(PageTurnWatch* watch) {
    turnWatch = watch;
}

void setPageJournalMark(std::function<void()> mark) {
    journalMark = std::move(mark);
}

void endPageRun(int status, std::string_view message) {
    std::string error(message);
    if (active) {
        if (error.empty()) error = active->error();
        lastText = active->text();
        const std::uint32_t* rgba = active->picture();
        lastPicture.assign(rgba, rgba + lastPicture.size());
        active->frame();  // the last picture stays on the page
    }
    pageEnded(status, error);
}

}  // namespace korv

extern "C" {

EMSCRIPTEN_KEEPALIVE char* korv_web_key_buffer() {
    return korv::keyBuffer;
}
// What the page does with the event: bit 0 keep it from the browser, bit 1 toggle fullscreen.
EMSCRIPTEN_KEEPALIVE int korv_web_key(int down, int flags) {
    return korv::active ? korv::active->key(down != 0, flags) : 0;
}
EMSCRIPTEN_KEEPALIVE void korv_web_mouse(int dx, int dy, int buttons) {
    if (korv::active) korv::active->mouse(dx, dy, buttons);
}
EMSCRIPTEN_KEEPALIVE void korv_web_blur() {
    if (korv::active) korv::active->blurred();
}
EMSCRIPTEN_KEEPALIVE void korv_web_pointer_locked(int locked) {
    if (korv::active) korv::active->pointerLocked(locked != 0);
}
EMSCRIPTEN_KEEPALIVE void korv_web_frame() {
    if (korv::active) korv::active->frame();
}
// 640x480 RGBA bytes of the picture as it stands.
EMSCRIPTEN_KEEPALIVE const void* korv_web_picture() {
    return korv::active ? korv::active->picture() : korv::lastPicture.data();
}
// The text rows as the headless text command writes them, NUL-terminated UTF-8.
EMSCRIPTEN_KEEPALIVE const char* korv_web_text() {
    korv::textCopy = korv::active ? korv::active->text() : korv::lastText;
    return korv::textCopy.c_str();
}
// Before the page reads the journal of a session still running.
EMSCRIPTEN_KEEPALIVE void korv_web_journal_now() {
    if (korv::journalMark) korv::journalMark();
}
}  // extern "C"
