/*
 * Keeps each pad's latest reading by place and, once a turn, feeds them to the game as key events
 * and mouse motion. A turn first settles whether a battle or a menu is on, then gives each place
 * its role, then translates its reading in that role. Key holds are counted across all places, so
 * each press handed on needs its matching release, also when a pad leaves or changes role.
 */
#include "hosts/shared/pad_players.h"

namespace korv {

PadPlayers::PadPlayers(int mouseGain) : mouseGain_(mouseGain) {}

std::optional<int> PadPlayers::connect() {
    for (int i = 0; i < kPlaces; ++i) {
        Place& p = places_[i];
        if (p.connected) continue;
        p = Place{};
        p.connected = true;
        // A fresh Place has a mouse with gain 1, so the real gain is put in here.
        p.mouse = PadMouse(mouseGain_);
        return i + 1;
    }
    return std::nullopt;
}

void PadPlayers::disconnect(int place, Keyboard& keyboard) {
    if (place < 1 || place > kPlaces) return;
    Place& p = places_[place - 1];
    // Has to come before the reset, which forgets the held keys and would leave their counts in
    // holders_ raised for good.
    leaveRole(p, keyboard);
    p = Place{};
}

bool PadPlayers::any() const {
    for (const Place& p : places_)
        if (p.connected) return true;
    return false;
}

void PadPlayers::read(int place, const PadReading& reading) {
    if (place >= 1 && place <= kPlaces) places_[place - 1].reading = reading;
}

void PadPlayers::turn(Keyboard& keyboard, Mouse& mouse, double seconds, bool duel) {
    // Comes first because a control going down this turn gets its key from the context.
    noteContext(keyboard, seconds);
    const double step = lastTurn_ ? seconds - *lastTurn_ : 0;
    lastTurn_ = seconds;
    PadMouse::Motion motion;
    int buttons = 0;
    for (int i = 0; i < kPlaces; ++i) {
        Place& p = places_[i];
        const Role role = roleOf(i, duel);
        // Happens when a duel starts or ends, or when the first pad goes and the second moves up
        // from mouse to keys. Keys are released while p.role still names the old role, since
        // leaveRole looks at it.
        if (role != p.role) {
            leaveRole(p, keyboard);
            p.role = role;
            p.mouse.rest();
        }
        if (role == Role::Keys) {
            hand(p.keys.update(p.reading, context()), keyboard);
        } else if (role == Role::Mouse) {
            const PadMouse::Motion m = p.mouse.move(p.reading, step);
            motion.dx += m.dx;
            motion.dy += m.dy;
            buttons |= p.mouse.buttons(p.reading);
        }
    }
    if (motion.dx != 0 || motion.dy != 0) mouse.moveBy(motion.dx, motion.dy);
    // Rebuilt from zero each turn, so the buttons let go once no pad has the mouse role.
    mouseButtons_ = buttons;
}

void PadPlayers::noteContext(Keyboard& keyboard, double seconds) {
    const bool latchRead = keyboard.takeLatchRead();
    const bool keyRead = keyboard.takeKeyRead();
    if (latchRead) {
        battle_ = true;
        lastLatchRead_ = seconds;
    } else if (keyRead && battle_ && seconds - lastLatchRead_ > kMenuAfter) {
        battle_ = false;
    }
}

PadPlayers::Role PadPlayers::roleOf(int index, bool duel) const {
    if (!places_[index].connected) return Role::None;
    if (!duel) return Role::Keys;
    // The first pad there is the bottom (keyboard) player's; the next one flies the top ship.
    // With one pad the mouse stays the top player's.
    int seen = 0;
    // Counts pads, not places: with places 1 and 3 taken, place 3 sees one before it and gets the
    // mouse. A third pad plays keys again.
    for (int i = 0; i < index; ++i) seen += places_[i].connected ? 1 : 0;
    return seen == 1 ? Role::Mouse : Role::Keys;
}

void PadPlayers::leaveRole(Place& p, Keyboard& keyboard) {
    if (p.role == Role::Keys) hand(p.keys.releaseAll(), keyboard);
}

void PadPlayers::hand(const std::vector<PadKeyEvent>& events, Keyboard& keyboard) {
    for (const PadKeyEvent& e : events) {
        // Seven bits keep the index inside the 128 counters.
        const std::uint8_t code = e.key.scanCode & 0x7F;
        if (e.down) {
            // A and the right trigger both hold code 29 in a battle: the count goes to 2, the
            // first release leaves 1 and passes nothing on, the second lets the key go.
            ++holders_[code];
            // A second holder's press is the key pressed again, as a typematic repeat is.
            keyboard.press(code, e.key.typed);
        } else if (holders_[code] > 0 && --holders_[code] == 0) {
            keyboard.release(code);
        }
    }
}

std::string padNote(int place, std::string_view name, bool connected) {
    std::string note =
        "геймпад " + std::to_string(place) + (connected ? " подключён" : " отключён");
    if (!name.empty()) note += ": " + std::string(name);
    return note;
}

}  // namespace korv
