#include "hosts/sdl/window_title.h"

namespace korv {

namespace {
// No dash or other sign outside the Cyrillic and Latin sets: the title also goes to X's
// WM_NAME, whose encodings have none of them.
constexpr const char* kName = "Корвалиды";
constexpr const char* kHeld = "пауза, пока окно не в фокусе";
}  // namespace

void WindowTitle::note(std::string note, Clock::time_point now) {
    note_ = std::move(note);
    noteUntil_ = now + kNoteTime;
}

std::string WindowTitle::text(Clock::time_point now) const {
    const std::string name = kName;
    if (!note_.empty() && now < noteUntil_) return name + ": " + note_;
    if (held_) return name + ": " + kHeld;
    if (!status_.empty()) return name + ": " + status_;
    if (!session_.empty()) return name + ": " + session_;
    return name;
}

}  // namespace korv
