#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/drawing.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/random_source.h"
#include "platform/sprite_buffer.h"
#include "platform/text_block.h"
#include "platform/text_grid.h"

namespace korv {

// A text at a fixed place of the grid, as menus and dialogs print their lines.
struct PlacedText {
    int row;
    int column;
    std::string_view text;  // CP866
};

// The game's one way to screen, keyboard, timer, mouse and files. Calls are synchronous;
// every poll (key read, scan code, timer, mouse) gives the backend a turn.
class ScreenServices {
  public:
    ScreenServices(Backend& backend, std::filesystem::path workingDirectory);

    // --- Screen -------------------------------------------------------------------------
    // Blank screen, cursor home, text colour 15, palette entries 0-15 the standard colours.
    void setMode();
    // All pixels 0, cursor home, the text shadow emptied.
    void clearScreen();
    void locate(int row, int column) { text_.locate(row, column); }
    void setTextColour(int colour) { text_.setColour(colour); }
    int textColour() const { return text_.colour(); }
    void printText(std::string_view cp866, bool lineEnd = true);
    void printNumber(long value, bool lineEnd = true);
    void printAt(int row, int column, std::string_view cp866, bool lineEnd = true) {
        locate(row, column);
        printText(cp866, lineEnd);
    }
    void printAt(const PlacedText& placed, bool lineEnd = true) {
        printAt(placed.row, placed.column, placed.text, lineEnd);
    }
    void printZone() { text_.nextZone(); }
    void printBlock(const TextBlock& block) { text_.printBlock(block); }

    void pixel(int x, int y, int colour) { plotPixel(fb_, x, y, colour); }
    void line(int x1, int y1, int x2, int y2, int colour) { drawLine(fb_, x1, y1, x2, y2, colour); }
    void box(int x1, int y1, int x2, int y2, int colour) { drawBox(fb_, x1, y1, x2, y2, colour); }
    void filledBox(int x1, int y1, int x2, int y2, int colour) {
        fillBox(fb_, x1, y1, x2, y2, colour);
    }
    void circle(int cx, int cy, double radius, int colour) {
        drawCircle(fb_, cx, cy, radius, colour);
    }
    // Flood fill up to the border of the fill colour.
    void paint(int x, int y, int colour) { floodFill(fb_, x, y, colour, colour); }
    void capture(SpriteBuffer& sprite, int x1, int y1, int x2, int y2) {
        sprite.capture(fb_, x1, y1, x2, y2);
    }
    void put(const SpriteBuffer& sprite, int x, int y) { sprite.putXor(fb_, x, y); }
    // A put at (fromX, fromY), then one at (toX, toY).
    void move(const SpriteBuffer& sprite, int fromX, int fromY, int toX, int toY) {
        sprite.moveXor(fb_, fromX, fromY, toX, toY);
    }
    // Entry 0-255 to red, green, blue 0-63.
    void setPalette(int entry, int red, int green, int blue);

    // --- Keyboard -----------------------------------------------------------------------
    // "" when nothing is waiting, one CP866 character, or NUL + scan code.
    std::string readKey();
    // The scan code of the last key event.
    std::uint8_t scanCode();
    // Waits `seconds`, ended early by a key, which stays unread; 0 waits for a key.
    void pause(double seconds);
    // The duel's result screen waits for the top player's answer, a key of their own.
    void setTopPlayerAsked(bool asked) { backend_.setTopPlayerAsked(asked); }
    // Line input: prints the prompt (with "? " when asked), echoes, Backspace, Enter ends.
    std::string inputLine(std::string_view prompt, bool questionMark);
    // Numeric line input: text that is no number of the type prints "Redo from start" and
    // asks again on the next line.
    std::int16_t inputInt16(std::string_view prompt, bool questionMark);
    std::int32_t inputInt32(std::string_view prompt, bool questionMark);

    // --- Timer and random source --------------------------------------------------------
    // Seconds since midnight in steps of 1/18.2 s.
    float timer();
    void seedRandom(float seed) { random_.seed(seed); }
    // Seeds from the timer.
    void randomize() { random_.seed(timer()); }
    float rnd() { return random_.next(); }
    // random(k) = floor(rnd * k).
    int random(int k) { return random_.below(k); }

    // --- Mouse --------------------------------------------------------------------------
    void mouseReset();
    MouseState mouseRead();
    void setMouseCaptured(bool captured) { backend_.setMouseCaptured(captured); }
    // See Backend::betweenFightFrames.
    void betweenFightFrames() { backend_.betweenFightFrames(); }

    // --- Files --------------------------------------------------------------------------
    FileChannels& files() { return files_; }

    // --- For backends, start-up and tests ------------------------------------------------
    Framebuffer& framebuffer() { return fb_; }
    const TextGrid& textGrid() const { return text_; }
    Keyboard& keyboard() { return keyboard_; }
    Mouse& mouse() { return mouse_; }
    // One backend turn, as every poll takes.
    void poll();
    // What the game has drawn, typed and drawn from here (picture, text grid, keyboard, mouse,
    // random source), taken over from `other`, so that a copy of a game runs on from where
    // `other`'s stands. The backend, the files and the picture's count of changes stay this
    // one's: a display tells pictures apart by that count.
    void takeStateOf(const ScreenServices& other);

  private:
    std::int32_t inputInteger(std::string_view prompt, bool questionMark, long min, long max);

    Backend& backend_;
    Framebuffer fb_;
    TextGrid text_{fb_};
    Keyboard keyboard_;
    Mouse mouse_;
    RandomSource random_;
    FileChannels files_;
    std::uint64_t lastGeneration_ = ~std::uint64_t{0};
    int idleTurns_ = 0;
};

}  // namespace korv
