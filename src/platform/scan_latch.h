#pragma once

#include <array>
#include <cstdint>

namespace korv {

// The raw scan code byte the battle samples once a frame: the make code while a key is held,
// make + 128 once no key is held any more.
//
// Mend: two things a plain "last key event" byte gets wrong for a player
// (tests: Keyboard.LatchShowsHeldKeysAndKeepsTapsForTheGame, HeldKeys.CountAsThePlayerMeantThem):
// - Released keys fall back to the keys still held. Letting go of an arrow while Ctrl is
//   held shows Ctrl's make code again (the most recently pressed key still held wins), so
//   fire goes on through any number of arrow taps.
// - A fresh press waits for the game. Its make code stays shown until the game has read the
//   latch once, or for two timer steps at most, so a tap shorter than a frame still counts,
//   while a tap made where nothing reads the latch (a menu) is gone before a battle looks.
//   What arrives meanwhile waits behind it.
//
// Time comes from the backend at the start of its turns; a protected value's step starts at
// the first such look after it was shown, so a backend that looks at its clock only while
// `needsTime()` behaves exactly like one that looks on every turn.
class ScanLatch {
  public:
    // A press of a key already held is a typematic repeat: it shows the make code again
    // but, unlike a fresh press, is not held back for the game.
    void press(std::uint8_t makeCode);
    void release(std::uint8_t makeCode);
    // The host lost the keyboard (its window lost the focus) and will not tell of the
    // releases: every held key is let go, or one held then would stay held for good.
    void releaseAll();
    // Shows `value` as it is and forgets held keys and waiting values: a journal's latch.
    void set(std::uint8_t value);

    void advanceTime(double secondsSinceMidnight);
    bool needsTime() const { return protected_; }

    // The value shown now, without counting as the game's read.
    std::uint8_t value() const { return shown_; }
    // The game's read: a press shown now has then been seen.
    std::uint8_t read();

  private:
    struct Pending {
        std::uint8_t value = 0;
        bool press = false;
    };

    void offer(std::uint8_t value, bool press);
    void show(const Pending& p);
    // The shown press has been seen or has timed out: the values waiting take its place.
    void settle();
    bool held(std::uint8_t makeCode) const;
    void drop(std::uint8_t makeCode);

    // Held keys by make code, oldest press first; 128 codes at most.
    std::array<std::uint8_t, 128> held_{};
    int heldCount_ = 0;
    // Values waiting behind a protected press. Eight taps inside one frame is more than
    // hands make; past that the newest value takes the last place.
    std::array<Pending, 8> waiting_{};
    int waitingCount_ = 0;
    std::uint8_t shown_ = 0;
    bool protected_ = false;
    bool stamped_ = false;  // the protected value's step has started, at shownAt_
    double shownAt_ = 0;
};

}  // namespace korv
