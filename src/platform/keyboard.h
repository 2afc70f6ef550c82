#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/scan_latch.h"

namespace korv {

// Scan codes (set 1) the game compares with.
namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kCtrl = 29;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kReleased = 128;  // added to the make code on release
}  // namespace scan

// The keyboard as the game sees it: a typed-key buffer that holds up to 15 keys like a PC's
// (one CP866 character, or NUL + scan code for an extended key), and the scan code latch
// (make code while a key is held, make + 128 once none is; see ScanLatch for the rules that
// keep held keys and short taps visible to the battle).
class Keyboard {
  public:
    // Host side. A press (or typematic repeat) goes to the latch; `typed` is what the press
    // puts into the buffer: "" for none, one CP866 character, or "\0" + scan code.
    void press(std::uint8_t scanCode, std::string_view typed);
    void release(std::uint8_t scanCode);
    // Lets go of every held key, for a host that lost the keyboard without its releases.
    void releaseAll() { latch_.releaseAll(); }
    // A typed character that comes without a key event of its own (host text input).
    void type(char cp866);
    void typeExtended(std::uint8_t scanCode);
    // The host's seconds since midnight, told at the start of a backend turn; needed only
    // while `needsTime()`.
    void advanceTime(double secondsSinceMidnight) { latch_.advanceTime(secondsSinceMidnight); }
    bool needsTime() const { return latch_.needsTime(); }
    // A journal's latch value, shown as it is.
    void setLatch(std::uint8_t value);

    // Game side. "" when nothing is waiting.
    std::string readKey();
    bool keyWaiting() const { return head_ != tail_; }
    // The game's look whether a key waits, which counts as a key read for takeKeyRead.
    bool lookForKey() {
        keyRead_ = true;
        return keyWaiting();
    }
    // The game's read of the latch: a fresh press shown now has then been seen.
    std::uint8_t readScanCode();
    // The latch as it stands, for hosts and tests: not a read.
    std::uint8_t scanCode() const { return latch_.value(); }
    // True once since the last call whenever the game read the latch.
    bool takeLatchRead();
    // True once since the last call whenever the game looked for a typed key, found or not.
    bool takeKeyRead();
    // True once since the last call whenever something was typed or a key event arrived.
    bool takeActivity();

  private:
    void push(char first, char second, bool extended);

    struct Entry {
        char first = 0;
        char second = 0;
        bool extended = false;
    };
    std::array<Entry, 16> ring_{};
    int head_ = 0;
    int tail_ = 0;
    ScanLatch latch_;
    bool activity_ = false;
    bool latchRead_ = false;
    bool keyRead_ = false;
};

}  // namespace korv
