#include "hosts/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "hosts/sdl/host_clock.h"
#include "hosts/sdl/sdl_key_map.h"
#include "hosts/sdl/sdl_pads.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/sdl/window_title.h"
#include "hosts/sdl/x11_window.h"
#include "hosts/shared/online_panel.h"
#include "hosts/shared/overlay_picture.h"
#include "hosts/shared/png_writer.h"
#include "platform/cp866.h"
#include "platform/fatal_error.h"
#include "platform/timer_clock.h"

namespace korv {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A busy game gets its host events taken at most this often, keeping its polls cheap.
constexpr auto kPumpInterval = 1ms;
// A game that never waits has its picture shown once a change is this old; a game that
// draws without polling (start-up's loading screen), once its last poll is this old.
constexpr auto kBusyPresentDelay = 4ms;
// How often a fatal error's screen looks for the key that ends it.
constexpr auto kFatalErrorPoll = 20ms;
constexpr std::string_view kPressAKey = "Нажмите клавишу, чтобы закрыть (press a key to close)";
constexpr std::string_view kPanelToo = "F9: игра по сети (online play)";

// Saves the picture under the first free name korvalidy-NNNN.png in `dir`, made if missing.
std::filesystem::path saveNewScreenshot(const Framebuffer& fb, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw FatalError("cannot make the screenshot directory " + dir.string() + ": " +
                         ec.message());
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "korvalidy-%04d.png", n);
        const std::filesystem::path path = dir / name;
        if (std::filesystem::exists(path, ec)) continue;
        writePng(fb, path);
        return path;
    }
    throw FatalError("no free screenshot name left in " + dir.string());
}

// Ends SDL once everything made with it is gone.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() { SDL_Quit(); }
};

class SdlBackend final : public Backend, private DrawWatch {
  public:
    explicit SdlBackend(const WindowOptions& options)
        : video_(options.fullscreen, options.scale),
          shotDir_(options.screenshotDirectory),
          mouseSpeed_(options.mouseSpeed),
          focusHold_(options.focusHold),
          pads_(options.padSpeed) {
        if ((panelServices_ = options.panel)) {
            panel_.emplace(*panelServices_);
            if (options.panelOpen) panel_->open();
            applyHold();
            showOverlay();
        }
        assert(options.mouseSpeed >= 1 && options.mouseSpeed <= 8);
        assert(options.padSpeed >= 1 && options.padSpeed <= 16);
        // The duel's ship turns on the sign and size of each motion, so the motion has to
        // arrive as the device gave it: not scaled to the window, not accelerated by the
        // desktop's pointer settings.
        SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
        SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SYSTEM_SCALE, "0");
        SDL_StartTextInput();
        // Pointer motion matters only while captured; uncaptured it would only wake idle turns.
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        eventWaitSleeps_ = x11WaitForInput(video_.window(), 0);
        // Slightly under the display's period, so that presents never miss a vertical blank.
        presentInterval_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / video_.refreshRate()) - 500us);
    }
    ~SdlBackend() override {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_StopTextInput();
    }

    double secondsSinceMidnight() override { return clock_.secondsSinceMidnight(); }
    void turn(HostView& view, bool idle) override;
    void setMouseCaptured(bool captured) override {
        captureWanted_ = captured;
        applyCapture();
    }
    DrawWatch* drawWatch() override { return this; }
    bool limitIdleSleep(std::chrono::microseconds longest) override {
        idleSleepLimit_ = longest;
        return true;
    }
    void showFatalError(HostView& view, std::string_view message) override;
    // One event while a fatal error's screen waits: true when it ends the wait.
    bool endsTheFatalError(const SDL_Event& e, HostView& view);
    void showSessionStatus(std::string_view status) override {
        title_.setSession(std::string(status));
        if (panel_) {
            panel_->showStatus(status);
            showOverlay();
        }
    }
    void showSessionInvitation(const SessionInvitation& invitation) override {
        if (!panel_) return;
        panel_->showInvitation(invitation);
        showOverlay();
    }
    void showSessionNote(std::string_view note) override {
        title_.note(std::string(note), Clock::now());
        showTitle();
    }
    void showSessionOverlay(const SessionOverlay& overlay) override {
        if (overlay == overlay_) return;
        overlay_ = overlay;
        overlayStale_ = true;
        showOverlay();
    }

  private:
    void drawn(const Framebuffer& fb) override;
    // Takes every waiting host event; true when one of them was input for the game.
    bool pumpEvents(HostView& view);
    bool handle(const SDL_Event& e, HostView& view);
    bool handleKey(const SDL_KeyboardEvent& e, HostView& view);
    void handleText(const char* utf8, HostView& view);
    void handleWindow(const SDL_WindowEvent& e);
    void presentIfDue(const Framebuffer& fb, Clock::time_point now, bool idle);
    void present(const Framebuffer& fb, Clock::time_point now);
    bool presentPending(const Framebuffer& fb) const {
        return exposed_ || overlayChanged_ || fb.generation != presentedGeneration_;
    }
    void sleepIdle(HostView& view, Clock::time_point now);
    void applyCapture();
    // The mouse's buttons as the game sees them: the pointer's and the top ship's pad's.
    void showButtons(HostView& view);
    void saveScreenshot(const Framebuffer& fb);
    // Shows the title as it stands now, when it changed.
    void showTitle();
    // Puts the open panel over the picture, else the session's overlay, when it changed.
    void showOverlay();
    // A key while the panel is open, or the key that opens and closes it: none for the game.
    void panelKey(const SDL_KeyboardEvent& e, HostView& view);
    void setPanelOpen(bool open, HostView& view);
    // A click at window pixel (x, y) while the panel is open.
    void panelClick(int x, int y);
    // What the open panel asked for: the run ends as on a quit, and the program starts it.
    void startAsked(const std::optional<std::vector<std::string>>& started);
    // The clock stands still while the focus is away, or while the panel is open in a game
    // that is held without focus: the player's attention is elsewhere either way.
    void applyHold();

    SdlSession session_;
    SdlVideo video_;
    HostClock clock_;
    std::filesystem::path shotDir_;
    int mouseSpeed_ = 1;
    bool focusHold_ = true;
    // Whether the window ever had focus: one that never got it is never held. Nor is one on
    // an X server without a window manager, where focus moves only as programs take it,
    // never at the player's choice.
    bool hadFocus_ = false;
    WindowTitle title_;
    std::string shownTitle_;
    Clock::duration presentInterval_{};
    std::optional<Clock::duration> idleSleepLimit_;  // an online session's, see limitIdleSleep
    Clock::time_point lastPresent_{};
    Clock::time_point changedSince_{};  // when the picture first differed from the shown one
    bool changeSeen_ = false;
    Clock::time_point lastPump_{};
    Clock::time_point lastTurn_{};
    std::uint64_t presentedGeneration_ = ~std::uint64_t{0};
    bool exposed_ = true;
    SessionOverlay overlay_;
    bool overlayChanged_ = false;  // since the last present
    std::shared_ptr<PanelServices> panelServices_;
    std::optional<OnlinePanel> panel_;
    OverlayPicture panelPicture_;  // as shown, for the clicks on it
    // What the video shows over the picture: the panel's rows of this generation, or (none)
    // the session's overlay, unless that has changed since.
    std::optional<std::uint64_t> panelShown_;
    bool overlayStale_ = true;
    std::bitset<SDL_NUM_SCANCODES> panelKeys_;  // pressed in the panel, released to nobody
    bool focusHeld_ = false;
    bool textBlocked_ = false;  // the last key went down with Ctrl or Alt held
    bool captureWanted_ = false;
    bool focused_ = true;
    bool captured_ = false;
    int buttons_ = 0;
    bool buttonsChanged_ = false;
    double stepAtLastTurn_ = -1;  // the timer step when the game last got control back
    bool eventWaitSleeps_ = false;
    SdlPads pads_;
    int shownButtons_ = 0;
};

void SdlBackend::turn(HostView& view, bool idle) {
    const Clock::time_point now = Clock::now();
    if (view.keyboard.needsTime()) view.keyboard.advanceTime(clock_.secondsSinceMidnight());
    bool input = false;
    if (idle || now - lastPump_ >= kPumpInterval) {
        lastPump_ = now;
        input = pumpEvents(view);
        pads_.turn(view.keyboard, view.mouse,
                   std::chrono::duration<double>(now.time_since_epoch()).count(), captureWanted_);
        showTitle();
    }
    if (buttonsChanged_ || (buttons_ | pads_.mouseButtons()) != shownButtons_) showButtons(view);
    presentIfDue(view.screen, now, idle);
    if (idle && !input) sleepIdle(view, now);
    stepAtLastTurn_ = timerStep(clock_.secondsSinceMidnight());
    lastTurn_ = Clock::now();
}

void SdlBackend::drawn(const Framebuffer& fb) {
    const Clock::time_point now = Clock::now();
    // A game that polls has its picture shown by its turns, whole, once it waits.
    if (now - lastTurn_ < kBusyPresentDelay) return;
    if (!presentPending(fb) || now - lastPresent_ < presentInterval_) return;
    present(fb, now);
}

void SdlBackend::showTitle() {
    std::string text = title_.text(Clock::now());
    if (text == shownTitle_) return;
    video_.setTitle(text);
    shownTitle_ = std::move(text);
}

void SdlBackend::showFatalError(HostView& view, std::string_view message) {
    title_.setStatus(std::string(message));
    title_.setHeld(false);
    // The last screen and what the session said over it: the panel starts nothing now.
    if (panel_ && panel_->isOpen()) {
        panel_->close();
        showOverlay();
    }
    showTitle();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    // Keys pressed before the error do not end it: only a key pressed on its screen does.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    // What the session said over the screen says too how to close it, and how to start
    // another session instead.
    if (overlay_.shown()) {
        overlay_.lines.emplace_back(kPressAKey);
        if (panel_) overlay_.lines.emplace_back(kPanelToo);
        overlayStale_ = true;
        showOverlay();
    }
    video_.present(view.screen, true);
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (endsTheFatalError(e, view)) return;
        if (!x11WaitForInput(video_.window(), static_cast<int>(kFatalErrorPoll.count())))
            std::this_thread::sleep_for(kFatalErrorPoll);
        showTitle();
    }
}

bool SdlBackend::endsTheFatalError(const SDL_Event& e, HostView& view) {
    if (e.type == SDL_QUIT) return true;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
        video_.present(view.screen, true);  // exposed, resized, shown again
    }
    // The panel opens over the last screen too: a join that failed is tried again from there.
    if (panel_ && panel_->isOpen() && e.type == SDL_TEXTINPUT) {
        panel_->type(e.text.text);
        showOverlay();
        video_.present(view.screen, true);
        return false;
    }
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keysym& k = e.key.keysym;
    if (k.scancode == SDL_SCANCODE_F12) {
        saveScreenshot(view.screen);
    } else if ((k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) &&
               (k.mod & KMOD_ALT)) {
        video_.toggleFullscreen();
    } else if (panel_ && (k.scancode == SDL_SCANCODE_F9 || panel_->isOpen())) {
        panelKey(e.key, view);
        video_.present(view.screen, true);
    } else if (pcKeyOf(k).scanCode != 0) {
        return true;
    }
    return false;
}

void SdlBackend::showOverlay() {
    const std::optional<std::uint64_t> wanted =
        panel_ && panel_->isOpen() ? std::optional(panel_->generation()) : std::nullopt;
    if (!overlayStale_ && panelShown_ == wanted) return;
    overlayStale_ = false;
    panelShown_ = wanted;
    panelPicture_ =
        wanted ? OverlayPicture(panel_->rows(), OnlinePanel::kColumns) : OverlayPicture();
    video_.setOverlay(wanted ? panelPicture_ : OverlayPicture(overlay_));
    overlayChanged_ = true;
}

void SdlBackend::panelKey(const SDL_KeyboardEvent& e, HostView& view) {
    const SDL_Scancode sc = e.keysym.scancode;
    if (e.type == SDL_KEYUP) {
        panelKeys_.reset(sc);
        return;
    }
    panelKeys_.set(sc);
    if (sc == SDL_SCANCODE_F9) {
        if (!e.repeat) setPanelOpen(!panel_->isOpen(), view);
        return;
    }
    std::optional<OnlinePanel::Key> key;
    switch (sc) {
        case SDL_SCANCODE_UP:
            key = OnlinePanel::Key::Up;
            break;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_TAB:
            key = OnlinePanel::Key::Down;
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            key = OnlinePanel::Key::Enter;
            break;
        case SDL_SCANCODE_ESCAPE:
            key = OnlinePanel::Key::Escape;
            break;
        case SDL_SCANCODE_BACKSPACE:
            key = OnlinePanel::Key::Backspace;
            break;
        default:
            break;
    }
    if (!key) return;
    const std::optional<std::vector<std::string>> started = panel_->press(*key);
    if (!panel_->isOpen()) setPanelOpen(false, view);
    startAsked(started);
}

void SdlBackend::panelClick(int x, int y) {
    const SDL_Rect pic = video_.pictureRect();
    if (pic.w <= 0 || pic.h <= 0 || x < pic.x || y < pic.y) return;
    const int px = (x - pic.x) * kScreenWidth / pic.w, py = (y - pic.y) * kScreenHeight / pic.h;
    if (!panelPicture_.covers(px, py)) return;
    if (const auto row = panelPicture_.rowAt(py)) startAsked(panel_->click(*row));
}

void SdlBackend::startAsked(const std::optional<std::vector<std::string>>& started) {
    showOverlay();
    if (started) throw SessionChange(*started);
}

void SdlBackend::setPanelOpen(bool open, HostView& view) {
    if (open) {
        panel_->open();
        // The game sees every held key let go: none stays down behind the panel.
        view.keyboard.releaseAll();
    } else {
        panel_->close();
    }
    applyHold();
    applyCapture();
    showOverlay();
}

void SdlBackend::applyHold() {
    const bool hold = focusHeld_ || (focusHold_ && panel_ && panel_->isOpen());
    if (hold == clock_.held()) return;
    if (hold)
        clock_.hold();
    else
        clock_.letGo();
}

bool SdlBackend::pumpEvents(HostView& view) {
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input |= handle(e, view);
    return input;
}

bool SdlBackend::handle(const SDL_Event& e, HostView& view) {
    switch (e.type) {
        case SDL_QUIT:
            throw QuitRequest();
        case SDL_WINDOWEVENT:
            handleWindow(e.window);
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return handleKey(e.key, view);
        case SDL_TEXTINPUT:
            if (textBlocked_) return false;
            if (panel_ && panel_->isOpen()) {
                panel_->type(e.text.text);
                showOverlay();
                return false;
            }
            handleText(e.text.text, view);
            return true;
        case SDL_MOUSEMOTION:
            if (!captured_) return false;
            // Like a DOS driver, the game's pointer moves by the motion, not to the host's
            // pointer, so it goes on working when the host's pointer is at a screen edge.
            view.mouse.moveBy(e.motion.xrel * mouseSpeed_, e.motion.yrel * mouseSpeed_);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (panel_ && panel_->isOpen()) {
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT)
                    panelClick(e.button.x, e.button.y);
                return false;
            }
            if (!captured_) return false;
            const int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                            : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                                  : 0;
            buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit);
            showButtons(view);
            return true;
        }
        default: {
            std::string note;
            const bool pad = pads_.handle(e, view.keyboard, note);
            if (!note.empty()) title_.note(note, Clock::now());
            return pad;
        }
    }
}

bool SdlBackend::handleKey(const SDL_KeyboardEvent& e, HostView& view) {
    const SDL_Scancode sc = e.keysym.scancode;
    const bool down = e.type == SDL_KEYDOWN;
    // The window's own keys never reach the game.
    if (sc == SDL_SCANCODE_F12) {
        if (down && !e.repeat) saveScreenshot(view.screen);
        return false;
    }
    if (down && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
        (e.keysym.mod & KMOD_ALT)) {
        if (!e.repeat) video_.toggleFullscreen();
        return false;
    }
    if (panel_ && (sc == SDL_SCANCODE_F9 || panel_->isOpen() || panelKeys_[sc])) {
        if (down) textBlocked_ = textInputBlockedBy(e.keysym.mod);
        panelKey(e, view);
        return false;
    }
    const PcKey key = pcKeyOf(e.keysym);
    if (down) textBlocked_ = textInputBlockedBy(e.keysym.mod);
    if (key.scanCode == 0) return false;
    // A repeat counts as a press: the latch shows the make code again and the key types again.
    if (down) {
        view.keyboard.press(key.scanCode, key.typed);
    } else {
        view.keyboard.release(key.scanCode);
    }
    return true;
}

void SdlBackend::handleText(const char* utf8, HostView& view) {
    const std::string_view text(utf8);
    for (std::size_t i = 0; i < text.size();) {
        const int code = unicodeToCp866(decodeUtf8(text, i));
        // Characters the code page lacks, and control characters, type nothing.
        if (code >= 32 && code != 127) view.keyboard.type(static_cast<char>(code));
    }
}

void SdlBackend::handleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            throw QuitRequest();
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            applyCapture();
            // The player is elsewhere: the game waits for them, its timer standing still,
            // and goes on from the same moment when they come back.
            if (focusHold_ && hadFocus_ && x11WindowManagerRuns(video_.window()).value_or(true)) {
                focusHeld_ = true;
                applyHold();
                title_.setHeld(true);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            hadFocus_ = true;
            applyCapture();
            focusHeld_ = false;
            applyHold();
            title_.setHeld(false);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            exposed_ = true;
            break;
        default:
            break;
    }
}

void SdlBackend::presentIfDue(const Framebuffer& fb, Clock::time_point now, bool idle) {
    if (!presentPending(fb)) return;
    if (!changeSeen_) {
        changeSeen_ = true;
        changedSince_ = now;
    }
    if (now - lastPresent_ < presentInterval_) return;
    // A game still drawing (a battle frame between its polls) is shown once it waits, whole;
    // one that never waits (no frame pacing) is shown when its picture has aged a little.
    if (!idle && now - changedSince_ < kBusyPresentDelay) return;
    present(fb, now);
}

void SdlBackend::present(const Framebuffer& fb, Clock::time_point now) {
    video_.present(fb, exposed_);
    presentedGeneration_ = fb.generation;
    exposed_ = false;
    overlayChanged_ = false;
    lastPresent_ = now;
    changeSeen_ = false;
}

void SdlBackend::sleepIdle(HostView& view, Clock::time_point now) {
    // Pads are read, not waited for: with one there the wait is the short, blind one.
    const bool waitOnX = eventWaitSleeps_ && !pads_.any();
    // A held timer brings no next step: only an event (focus back) ends the wait.
    const std::optional<double> sleep =
        idleSleepSeconds(clock_.secondsSinceMidnight(), stepAtLastTurn_,
                         waitOnX ? kLongestIdleSleep : kLongestBlindSleep, clock_.held());
    if (!sleep) return;
    Clock::time_point wake =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*sleep));
    if (presentPending(view.screen)) wake = std::min(wake, lastPresent_ + presentInterval_);
    if (idleSleepLimit_) wake = std::min(wake, now + *idleSleepLimit_);

    // The coarse part waits for input on the X connection in whole milliseconds, stopping
    // short of the wake-up time; the rest is a plain sleep, so a waiting game sees the next
    // timer step within a fraction of a millisecond. Elsewhere the whole time is a plain
    // sleep (SDL's own wait would poll every millisecond, and on X11 it wakes itself in a
    // way that can end the program when the window is closed).
    while (waitOnX) {
        const auto coarse =
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
        if (coarse < 2ms) break;
        x11WaitForInput(video_.window(), static_cast<int>(coarse.count() - 1));
        if (pumpEvents(view)) return;
    }
    std::this_thread::sleep_until(wake);
}

void SdlBackend::applyCapture() {
    // The open panel has the pointer: the duel's ship does not move under it.
    const bool capture = captureWanted_ && focused_ && !(panel_ && panel_->isOpen());
    if (capture == captured_) return;
    // A driver without relative mode still reports relative motion beside the pointer's
    // position, so the game's mouse moves either way.
    SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
    SDL_EventState(SDL_MOUSEMOTION, capture ? SDL_ENABLE : SDL_IGNORE);
    captured_ = capture;
    // Released, the pointer is the host's again and the game's driver sees no buttons.
    if (!capture) {
        buttons_ = 0;
        buttonsChanged_ = true;
    }
}

void SdlBackend::showButtons(HostView& view) {
    shownButtons_ = buttons_ | pads_.mouseButtons();
    view.mouse.setButtons(shownButtons_);
    buttonsChanged_ = false;
}

void SdlBackend::saveScreenshot(const Framebuffer& fb) {
    // A failed screenshot must not end the game: the player is told, and plays on.
    std::string said;
    try {
        const std::string path = saveNewScreenshot(fb, shotDir_).string();
        std::fprintf(stderr, "korvalidy: screenshot saved as %s\n", path.c_str());
        said = "снимок сохранён: " + path;
    } catch (const FatalError& e) {
        std::fprintf(stderr, "korvalidy: %s\n", e.what());
        said = std::string("снимок не сохранён: ") + e.what();
    }
    title_.note(said, Clock::now());
    showTitle();
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

}  // namespace korv
