// What the window's title says as the game is held, a screenshot is saved and a fatal error
// stands: a screenshot's note goes away by itself and leaves what was there before.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "hosts/sdl/window_title.h"

namespace korv {
namespace {

using namespace std::chrono_literals;

TEST(WindowTitle, ShowsTheNoteForAWhileThenWhatStandsUnderIt) {
    struct Step {
        const char* what;
        std::function<void(WindowTitle&, WindowTitle::Clock::time_point)> act;
        std::chrono::milliseconds then;  // after the act, when the title is read
        const char* title;
    };
    const Step steps[] = {
        {"at the start", [](auto&, auto) {}, 0ms, "Корвалиды"},
        {"held", [](WindowTitle& t, auto) { t.setHeld(true); }, 0ms,
         "Корвалиды: пауза, пока окно не в фокусе"},
        {"a screenshot while held",
         [](WindowTitle& t, auto now) { t.note("снимок сохранён: /p/korvalidy-0001.png", now); },
         3900ms, "Корвалиды: снимок сохранён: /p/korvalidy-0001.png"},
        {"the note gone", [](auto&, auto) {}, 100ms, "Корвалиды: пауза, пока окно не в фокусе"},
        {"let go", [](WindowTitle& t, auto) { t.setHeld(false); }, 0ms, "Корвалиды"},
        {"a second note", [](WindowTitle& t, auto now) { t.note("первая", now); }, 2s,
         "Корвалиды: первая"},
        {"a third one starts its own time", [](WindowTitle& t, auto now) { t.note("вторая", now); },
         3s, "Корвалиды: вторая"},
        {"a fatal error", [](WindowTitle& t, auto) { t.setStatus("cannot read td.dat"); }, 2s,
         "Корвалиды: cannot read td.dat"},
    };
    WindowTitle title;
    WindowTitle::Clock::time_point now{};
    for (const Step& s : steps) {
        s.act(title, now);
        now += s.then;
        EXPECT_EQ(title.text(now), s.title) << s.what;
    }
}

}  // namespace
}  // namespace korv
