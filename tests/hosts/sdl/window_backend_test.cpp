// The window backend on SDL's offscreen video driver, fed with pushed SDL events as a player's
// keyboard, mouse and window manager would send them.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_backend.h"
#include "platform/fatal_error.h"

// Libraries that SDL loads and unloads at run time leave allocations behind that a leak
// checker cannot even name; the code of our own is leak-checked by the other test groups.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#include "support/host_view_parts.h"

namespace korv {
namespace {

using namespace std::string_literals;

// Tests push events into SDL's queue, call turn() so that the backend takes them, then read the
// outcome from keyboard_ and mouse_. Without the turn in between, the reads would show the state
// from before the push.
class WindowBackend : public ::testing::Test, protected test::HostViewParts {
  protected:
    void SetUp() override {
        // The last argument, 0, keeps a driver already named in the environment.
        // WindowBackendRelativeMode depends on this: it sets "dummy" and then calls this SetUp().
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::filesystem::create_directories(shots_);
        backend_ = makeSdlBackend(WindowOptions{false, 1, shots_});
    }
    void TearDown() override {
        backend_.reset();
        std::filesystem::remove_all(shots_);
    }

    // The modifiers come from the argument alone: a pushed event does not change SDL's own
    // modifier state, so a test names them with the key. A failed ASSERT ends this helper, not the
    // test that called it.
    static void pushKey(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE,
                        bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void pushMotion(int xrel, int yrel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // An idle turn always takes the waiting events.
    void turn() { backend_->turn(view_, true); }

    // The process id keeps test programs that run at the same time apart. Tests in one process
    // share the name, so TearDown() has to remove the directory: a picture left behind would spoil
    // a later check for korvalidy-0001.png.
    std::filesystem::path shots_ =
        std::filesystem::temp_directory_path() / ("korv_window_" + std::to_string(::getpid()));
    std::unique_ptr<Backend> backend_;
};

TEST_F(WindowBackend, KeyEventsReachTheLatchAndTheTypedBuffer) {
    struct Step {
        Uint32 type;
        SDL_Scancode code;
        Uint16 mod;
        bool repeat;
        // A press latches the key's scan code, a release the same code plus 128: Up gives 72, then
        // 200.
        int latch;
        // What readKey() returns after the step. Arrow and function keys type a zero byte and the
        // scan code (72 is 0x48); a literal without the s suffix would end at that zero.
        std::string typed;
    };
    const Step steps[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_UP, KMOD_NONE, false, 72, "\0\x48"s},
        {SDL_KEYUP, SDL_SCANCODE_UP, KMOD_NONE, false, 72 + 128, ""},
        {SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, 29, ""},
        {SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL, true, 29, ""},  // a repeat is a press
        {SDL_KEYUP, SDL_SCANCODE_RCTRL, KMOD_NONE, false, 29 + 128, ""},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_6, KMOD_NONE, false, 77, "\0\x4d"s},  // no Num Lock
        {SDL_KEYDOWN, SDL_SCANCODE_KP_6, KMOD_NUM, false, 77, ""},  // the digit comes as text
        {SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE, false, 28, "\r"},
        {SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE, false, 1, "\x1b"},
        {SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, 14, "\b"},
        {SDL_KEYDOWN, SDL_SCANCODE_TAB, KMOD_NONE, false, 15, "\t"},
        {SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_LCTRL, false, 25, "\x10"},  // Ctrl+P types 16
        {SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE, false, 57, ""},   // text input types it
        {SDL_KEYDOWN, SDL_SCANCODE_F1, KMOD_NONE, false, 59, "\0\x3b"s},
    };
    for (const Step& s : steps) {
        pushKey(s.type, s.code, s.mod, s.repeat);
        turn();
        // Read as a battle frame does; the keys from Keypad 6 on stay held.
        EXPECT_EQ(keyboard_.readScanCode(), s.latch) << SDL_GetScancodeName(s.code);
        EXPECT_EQ(keyboard_.readKey(), s.typed) << SDL_GetScancodeName(s.code);
        // A second read must find nothing: the key typed once, and the next step starts with an
        // empty buffer.
        EXPECT_EQ(keyboard_.readKey(), "");
    }
}

// A tap between two turns reaches the game's next read; unread, it is gone once a timer step
// of the host's clock has passed.
TEST_F(WindowBackend, ATapWaitsForTheGamesReadForTwoTimerStepsAtMost) {
    // Press and release come in the same turn, yet the game must see both: its first read gives
    // 29, the next one 157.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
    turn();
    EXPECT_EQ(keyboard_.readScanCode(), 29);
    EXPECT_EQ(keyboard_.readScanCode(), 29 + 128);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
    turn();
    turn();  // the wait starts at the first look at the clock after the tap
    // scanCode() does not count as the game's read, so the tap stays unread and can run out.
    EXPECT_EQ(keyboard_.scanCode(), 29);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 29 + 128);
}

TEST_F(WindowBackend, TextInputArrivesAsCodePage866) {
    // The P press latches 25 but types nothing, since its character would come as text. The
    // Cyrillic letters take two bytes in UTF-8 and one in the code page: з becomes A7, ж becomes
    // A6. One event may carry several characters, which readKey() gives one at a time.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_P);
    pushText("з");
    pushText("Aж€");  // the euro sign is not in the code page: it types nothing
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 25);
    EXPECT_EQ(keyboard_.readKey(), "\xA7");
    EXPECT_EQ(keyboard_.readKey(), "A");
    EXPECT_EQ(keyboard_.readKey(), "\xA6");
    EXPECT_EQ(keyboard_.readKey(), "");
}

TEST_F(WindowBackend, TextInputIsDroppedWhileCtrlOrAltIsHeld) {
    // A text event has no field for modifiers, so the key pushed just before it has to tell what
    // is held. Ctrl+P types 0x10 and its "p" is dropped, Alt+X types nothing, and after the right
    // Alt the "@" gets through.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_LCTRL);
    pushText("p");
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT);
    pushText("x");
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_RALT);  // AltGr types through text input
    pushText("@");
    turn();
    EXPECT_EQ(keyboard_.readKey(), "\x10");
    EXPECT_EQ(keyboard_.readKey(), "@");
    EXPECT_EQ(keyboard_.readKey(), "");
}

TEST_F(WindowBackend, TheWindowsOwnKeysDoNotReachTheGame) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
    pushKey(SDL_KEYUP, SDL_SCANCODE_F12);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    turn();
    // The latch still holds its starting 0. The picture checked below shows that F12 was acted on
    // and not merely lost.
    EXPECT_EQ(keyboard_.scanCode(), 0);
    EXPECT_EQ(keyboard_.readKey(), "");
    EXPECT_TRUE(std::filesystem::exists(shots_ / "korvalidy-0001.png"));
}

TEST_F(WindowBackend, ClosingTheWindowEndsTheRunCleanly) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (SDL_Event& e : {std::ref(close), std::ref(quit)}) {
        // Reset first: a plain assignment would make the new backend while the old one still
        // exists. The second event also gets a backend that has not thrown yet.
        backend_.reset();
        backend_ = makeSdlBackend(WindowOptions{false, 1, shots_});
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        EXPECT_THROW(turn(), QuitRequest) << e.type;
    }
}

TEST_F(WindowBackend, TheCapturedMouseMovesLikeADriverAndLetsGoOnFocusLoss) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 25;
    motion.motion.yrel = -40;
    // SDL copies the event into its queue, so the same struct can be changed and pushed again
    // below.
    SDL_PushEvent(&motion);
    turn();
    EXPECT_EQ(mouse_.read().x, 320);  // not captured: the game's mouse stays put

    backend_->setMouseCaptured(true);
    SDL_PushEvent(&motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&button);
    turn();
    // 320 + 25 = 345 across, and 40 up to 200. The right button is number 3 in SDL but bit 1 of
    // the game's mask, hence 2.
    EXPECT_EQ(mouse_.read().x, 345);
    EXPECT_EQ(mouse_.read().y, 200);
    EXPECT_EQ(mouse_.read().buttons, 2);

    motion.motion.xrel = 1000;
    SDL_PushEvent(&motion);
    turn();
    EXPECT_EQ(mouse_.read().x, 639);

    // No release was pushed for the right button: the loss of focus itself has to let go of it, or
    // the game would see it held.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    turn();
    EXPECT_EQ(mouse_.read().buttons, 0);
}

TEST_F(WindowBackend, TheMouseSpeedMultipliesTheMotionAndTheEdgesStillLetGo) {
    struct Case {
        int speed;
        int xrel;
        int x;  // the game's pointer after the motion, from 320
    };
    // The motion is multiplied before the edge cuts it: 320 + 3 * -2 = 314, while 320 + 8 * 50 =
    // 720 becomes 639. The speed 8 case has to stay last, as the check after the loop goes on from
    // its backend and pointer.
    const Case cases[] = {{1, 1, 321}, {1, -2, 318}, {3, 1, 323}, {3, -2, 314}, {8, 50, 639}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", motion " << c.xrel);
        backend_.reset();
        backend_ = makeSdlBackend(WindowOptions{false, 1, shots_, c.speed});
        // mouse_ belongs to the fixture and outlives the backend, so it is put back to 320 by
        // hand.
        mouse_.reset();
        backend_->setMouseCaptured(true);
        pushMotion(c.xrel, 0);
        turn();
        EXPECT_EQ(mouse_.read().x, c.x);
    }
    // Held against the right edge, the first motion back moves the game's pointer at once.
    pushMotion(-1, 0);
    turn();
    // What the edge cut off is forgotten: 639 - 8 = 631. Had 720 been kept, 720 - 8 = 712 would
    // still read as 639.
    EXPECT_EQ(mouse_.read().x, 639 - 8);
}

// Relative mode needs a driver that has it: SDL's dummy driver does, the offscreen one not.
class WindowBackendRelativeMode : public WindowBackend {
  protected:
    void SetUp() override {
        const char* before = std::getenv("SDL_VIDEODRIVER");
        // Copied before setenv(), which may invalidate the pointer from getenv(). An empty string
        // makes TearDown() unset the variable.
        driverBefore_ = before ? before : "";
        // Has to come before the base SetUp(), which makes the backend.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        WindowBackend::SetUp();
    }
    void TearDown() override {
        WindowBackend::TearDown();
        if (driverBefore_.empty()) {
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("SDL_VIDEODRIVER", driverBefore_.c_str(), 1);
        }
    }
    std::string driverBefore_;
};

TEST_F(WindowBackendRelativeMode, IsOnOnlyWhileTheDuelWantsItAndTheWindowHasFocus) {
    struct Step {
        const char* what;
        std::function<void(Backend&)> act;
        bool relative;
    };
    // The steps build on each other with one backend. The wish set by setMouseCaptured() outlives
    // a loss of focus, so focus alone brings relative mode back; once the result screen withdraws
    // the wish, focus alone must not.
    const Step steps[] = {
        {"the menus", [](Backend&) {}, false},
        {"a duel fight", [](Backend& b) { b.setMouseCaptured(true); }, true},
        {"focus lost", [](Backend&) { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, false},
        {"focus back", [](Backend&) { pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
        {"the result screen", [](Backend& b) { b.setMouseCaptured(false); }, false},
        {"focus back outside a fight",
         [](Backend&) {
             pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
             pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         },
         false},
        {"the rematch", [](Backend& b) { b.setMouseCaptured(true); }, true},
    };
    for (const Step& s : steps) {
        s.act(*backend_);
        turn();
        EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, s.relative) << s.what;
    }
}

// The title of the backend's window (the one window the test has).
std::string windowTitle() {
    // A backend made anew may get a higher window id, so a range is tried; an id from 64 on would
    // not be found.
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(w);
    return "(no window)";
}

TEST_F(WindowBackend, TheTimerStandsStillWithoutFocusOnceTheWindowHadIt) {
    struct Step {
        const char* what;
        std::vector<Uint8> events;
        bool held;  // with the hold on
    };
    // The order matters, as the hold needs an earlier focus: the first loss stops nothing, the
    // second one does. Two events in one turn count by where they end.
    const Step steps[] = {
        {"a window that never had focus loses it", {SDL_WINDOWEVENT_FOCUS_LOST}, false},
        {"focus", {SDL_WINDOWEVENT_FOCUS_GAINED}, false},
        {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, true},
        {"shown again without focus", {SDL_WINDOWEVENT_EXPOSED}, true},
        {"focus back", {SDL_WINDOWEVENT_FOCUS_GAINED}, false},
        {"lost and back in one turn",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
         false},
        {"lost again", {SDL_WINDOWEVENT_FOCUS_LOST}, true},
    };
    for (const bool hold : {true, false}) {
        // A new backend for each setting, because the first step needs a window that never had the
        // focus.
        backend_.reset();
        backend_ = makeSdlBackend(WindowOptions{false, 1, shots_, 1, hold});
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.what << (hold ? "" : ", with the hold off"));
            for (const Uint8 e : s.events) pushWindowEvent(e);
            turn();
            // Read after the turn that took the events. The turn 30 ms later must not move a held
            // clock, so both readings have to be exactly equal.
            const double before = backend_->secondsSinceMidnight();
            SDL_Delay(30);
            turn();
            const double after = backend_->secondsSinceMidnight();
            if (s.held && hold) {
                EXPECT_EQ(after, before);
                EXPECT_EQ(windowTitle(), "Корвалиды: пауза, пока окно не в фокусе");
            } else {
                EXPECT_GT(after, before);
                EXPECT_EQ(windowTitle(), "Корвалиды");
            }
        }
    }
}

TEST_F(WindowBackend, F12SaysInTheTitleWhereThePictureWent) {
    std::filesystem::create_directories(shots_);
    // A plain file where a directory is needed makes the second case fail even for a user who may
    // write everywhere.
    std::ofstream(shots_ / "a-file") << "not a directory";
    struct Case {
        std::filesystem::path dir;
        std::string title;  // its beginning
    };
    const Case cases[] = {
        {shots_ / "new" / "dir",
         "Корвалиды: снимок сохранён: " + (shots_ / "new" / "dir" / "korvalidy-0001.png").string()},
        {shots_ / "a-file" / "dir", "Корвалиды: снимок не сохранён: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        backend_.reset();
        backend_ = makeSdlBackend(WindowOptions{false, 1, c.dir});
        pushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
        turn();
        // Just the beginning is compared, so the text after the failure note is left open.
        EXPECT_TRUE(windowTitle().starts_with(c.title)) << windowTitle();
    }
    EXPECT_TRUE(std::filesystem::exists(shots_ / "new" / "dir" / "korvalidy-0001.png"));
}

TEST_F(WindowBackend, TheTimerIsRealSecondsSinceMidnight) {
    const double a = backend_->secondsSinceMidnight();
    SDL_Delay(20);
    const double b = backend_->secondsSinceMidnight();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 86400);
    EXPECT_GT(b, a);
}

}  // namespace
}  // namespace korv
