/*
 * Turns each poll's flat array of floats into connections, disconnections and readings for the
 * shared player table. The place a pad was given is remembered between polls, so a change shows as
 * a difference between that memory and the pad's presence flag. A pad is read only after it has
 * been given a place.
 */
#include "hosts/web/page_pads.h"

namespace korv {

namespace {

// Where the standard layout puts each button (https://w3c.github.io/gamepad/#remapping).
enum Standard {
    kA = 0,
    kB = 1,
    kX = 2,
    kY = 3,
    kLeftBumper = 4,
    kRightBumper = 5,
    kLeftTrigger = 6,
    kRightTrigger = 7,
    kBack = 8,
    kStart = 9,
    kUp = 12,
    kDown = 13,
    kLeft = 14,
    kRight = 15,
};

// A digital button reports 0 or 1; an analog one, past the half of its travel, counts.
bool pressed(float value) {
    return value >= 0.5f;
}

}  // namespace

PadReading readingOfStandardGamepad(const float* buttons, const float* axes) {
    PadReading r;
    using B = PadReading;
    r.buttons[B::South] = pressed(buttons[kA]);
    r.buttons[B::East] = pressed(buttons[kB]);
    r.buttons[B::West] = pressed(buttons[kX]);
    r.buttons[B::North] = pressed(buttons[kY]);
    r.buttons[B::LeftShoulder] = pressed(buttons[kLeftBumper]);
    r.buttons[B::RightShoulder] = pressed(buttons[kRightBumper]);
    r.buttons[B::Back] = pressed(buttons[kBack]);
    r.buttons[B::Start] = pressed(buttons[kStart]);
    r.buttons[B::DpadUp] = pressed(buttons[kUp]);
    r.buttons[B::DpadDown] = pressed(buttons[kDown]);
    r.buttons[B::DpadLeft] = pressed(buttons[kLeft]);
    r.buttons[B::DpadRight] = pressed(buttons[kRight]);
    // The triggers keep their travel: the shared table gives them their hysteresis.
    r.leftTrigger = buttons[kLeftTrigger];
    r.rightTrigger = buttons[kRightTrigger];
    r.leftX = axes[0];
    r.leftY = axes[1];
    return r;
}

std::vector<std::string> PagePads::take(const float* polled,
                                        const std::function<std::string(int)>& nameOf,
                                        Keyboard& keyboard) {
    std::vector<std::string> notes;
    for (int i = 0; i < kBrowserPads; ++i) {
        // Each pad takes 1 + 17 + 4 = 22 floats: pad 2 has its flag at 44, its buttons from 45 and
        // its axes from 62.
        const float* pad = polled + i * kPolledFloats;
        const bool there = pad[0] != 0;
        int& place = placeOf_[i];
        if (!there) {
            if (place != 0) {
                // The note needs the old place, so it is made before the place is cleared.
                notes.push_back(padNote(place, nameOf(i), false));
                players_.disconnect(place, keyboard);
                place = 0;
            }
            continue;
        }
        if (place == 0) {
            const std::optional<int> given = players_.connect();
            // With no place to give, the pad stays at 0 without a note, and the next poll asks
            // again.
            if (!given) continue;
            place = *given;
            notes.push_back(padNote(place, nameOf(i), true));
        }
        // Runs in the same poll that connected the pad, so its first input is not lost.
        players_.read(place, readingOfStandardGamepad(pad + 1, pad + 1 + kButtons));
    }
    return notes;
}

}  // namespace korv
