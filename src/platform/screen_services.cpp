#include "platform/screen_services.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/number_text.h"
#include "platform/timer_clock.h"

namespace korv {
namespace {

// A line input takes at most this many characters, like a classic line editor.
constexpr std::size_t kMaxInputLength = 255;

}  // namespace

ScreenServices::ScreenServices(Backend& backend, std::filesystem::path workingDirectory)
    : backend_(backend), files_(std::move(workingDirectory)) {
    fb_.watch = backend.drawWatch();
}

void ScreenServices::poll() {
    const bool typed = keyboard_.takeActivity();
    const bool drawn = fb_.generation != lastGeneration_;
    lastGeneration_ = fb_.generation;
    // A single quiet turn may sit between two frames of a busy loop; a couple in a row
    // means the game is only waiting.
    idleTurns_ = (typed || drawn) ? 0 : std::min(idleTurns_ + 1, 2);
    HostView view{fb_, text_, keyboard_, mouse_};
    backend_.turn(view, idleTurns_ >= 2);
}

void ScreenServices::takeStateOf(const ScreenServices& other) {
    fb_.pixels = other.fb_.pixels;
    fb_.palette = other.fb_.palette;
    fb_.changed();
    text_.takeStateOf(other.text_);
    keyboard_ = other.keyboard_;
    mouse_ = other.mouse_;
    random_ = other.random_;
}

// --- Screen -------------------------------------------------------------------------------

void ScreenServices::setMode() {
    const auto standard = standardColours();
    std::copy(standard.begin(), standard.end(), fb_.palette.begin());
    clearScreen();
    text_.setColour(15);
}

void ScreenServices::clearScreen() {
    fb_.pixels.fill(0);
    fb_.changed();
    text_.home();
}

void ScreenServices::printText(std::string_view cp866, bool lineEnd) {
    text_.print(cp866, lineEnd);
}

void ScreenServices::printNumber(long value, bool lineEnd) {
    text_.print(formatNumber(value), lineEnd);
}

void ScreenServices::setPalette(int entry, int red, int green, int blue) {
    if (entry < 0 || entry > 255) return;
    const auto level = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 63)); };
    fb_.palette[entry] = {level(red), level(green), level(blue)};
    // Every pixel of that colour changes on the screen.
    fb_.changed();
}

// --- Keyboard -----------------------------------------------------------------------------

std::string ScreenServices::readKey() {
    poll();
    return keyboard_.readKey();
}

std::uint8_t ScreenServices::scanCode() {
    poll();
    return keyboard_.readScanCode();
}

void ScreenServices::pause(double seconds) {
    const double start = timer();
    for (;;) {
        if (keyboard_.lookForKey()) return;  // the key stays for the next read
        if (seconds != 0) {
            // The pause may run through midnight.
            if (secondsSince(start, timer()) >= seconds) return;
        } else {
            poll();
        }
    }
}

std::string ScreenServices::inputLine(std::string_view prompt, bool questionMark) {
    text_.print(prompt, false);
    if (questionMark) text_.print("? ", false);
    std::string line;
    for (;;) {
        const std::string key = readKey();
        if (key.size() != 1) continue;  // nothing typed, or an extended key
        const char c = key[0];
        if (c == '\r') break;
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                text_.backspace();
            }
            continue;
        }
        if (static_cast<unsigned char>(c) < 32 || line.size() >= kMaxInputLength) continue;
        line += c;
        text_.print(key, false);
    }
    text_.newLine();
    return line;
}

std::int32_t ScreenServices::inputInteger(std::string_view prompt, bool questionMark, long min,
                                          long max) {
    for (;;) {
        if (const auto value = parseInputInteger(inputLine(prompt, questionMark), min, max))
            return static_cast<std::int32_t>(*value);
        text_.print("Redo from start", true);
    }
}

std::int16_t ScreenServices::inputInt16(std::string_view prompt, bool questionMark) {
    return static_cast<std::int16_t>(inputInteger(prompt, questionMark, INT16_MIN, INT16_MAX));
}

std::int32_t ScreenServices::inputInt32(std::string_view prompt, bool questionMark) {
    return inputInteger(prompt, questionMark, INT32_MIN, INT32_MAX);
}

// --- Timer --------------------------------------------------------------------------------

float ScreenServices::timer() {
    poll();
    // The clock the game knows ticks 18.2 times a second; between ticks it stands still.
    const double ticks = timerStep(timeOfDay(backend_.secondsSinceMidnight()));
    return static_cast<float>(ticks / kTimerStepsPerSecond);
}

// --- Mouse --------------------------------------------------------------------------------

void ScreenServices::mouseReset() {
    mouse_.reset();
}

MouseState ScreenServices::mouseRead() {
    poll();
    return mouse_.read();
}

}  // namespace korv
