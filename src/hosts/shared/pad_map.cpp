#include "hosts/shared/pad_map.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace korv {

namespace {

using Context = PadContext;
using Control = PadControl;

PcKey keyOfUsage(int usageId) {
    return pcKeyOfUsage(usageId, KeyModifiers{});
}

// A key that types a character through the host's text input on a keyboard.
PcKey textKey(int usageId, char typed) {
    PcKey key = keyOfUsage(usageId);
    key.typed = std::string(1, typed);
    return key;
}

constexpr int kLetterP = usage::kA + ('p' - 'a');

}  // namespace

bool AxisButton::update(float value) {
    if (down_) {
        down_ = value >= kReleaseAt;
    } else {
        down_ = value >= kPressAt;
    }
    return down_;
}

PcKey padKeyOf(Control control, Context context) {
    const bool battle = context == Context::Battle;
    switch (control) {
        // The arrows everywhere: a menu's choice, a battle's motion, stop and next weapon.
        case Control::Up:
            return keyOfUsage(usage::kUp);
        case Control::Down:
            return keyOfUsage(usage::kDown);
        case Control::Left:
            return keyOfUsage(usage::kLeft);
        case Control::Right:
            return keyOfUsage(usage::kRight);
        case Control::A:
            return keyOfUsage(battle ? usage::kLeftCtrl : usage::kEnter);
        case Control::RightTrigger:
            return battle ? keyOfUsage(usage::kLeftCtrl) : PcKey{};
        // B goes back in menus; in a battle it would throw the campaign away at a slip of
        // the thumb, so there only Back leaves.
        case Control::B:
            return battle ? PcKey{} : keyOfUsage(usage::kEscape);
        case Control::Back:
            return keyOfUsage(usage::kEscape);
        // P in menus too: the battle's pause reads keys as a menu does, and Start has to end
        // it.
        case Control::Start:
            return textKey(kLetterP, 'p');
        // The weapons by number. In menus digits choose things the player should choose on
        // the keyboard (the HQ's next battle, the shop's wares), so there they do nothing.
        case Control::X:
            return battle ? textKey(usage::k1, '1') : PcKey{};
        case Control::Y:
            return battle ? textKey(usage::k1 + 1, '2') : PcKey{};
        case Control::LeftShoulder:
            return battle ? textKey(usage::k1 + 2, '3') : PcKey{};
        case Control::RightShoulder:
            return battle ? textKey(usage::k1 + 3, '4') : PcKey{};
        case Control::LeftTrigger:
        case Control::kCount:
            break;
    }
    return {};
}

std::vector<PadKeyEvent> PadKeys::update(const PadReading& r, Context context) {
    using B = PadReading;
    const auto& b = r.buttons;
    // Both directions of an axis are read every time, so that a stick flicked from one side
    // to the other lets go of the first before it presses the second.
    const bool stickUp = stickUp_.update(-r.leftY);
    const bool stickDown = stickDown_.update(r.leftY);
    const bool stickLeft = stickLeft_.update(-r.leftX);
    const bool stickRight = stickRight_.update(r.leftX);
    std::vector<PadKeyEvent> out;
    set(Control::Up, b[B::DpadUp] || stickUp, context, out);
    set(Control::Down, b[B::DpadDown] || stickDown, context, out);
    set(Control::Left, b[B::DpadLeft] || stickLeft, context, out);
    set(Control::Right, b[B::DpadRight] || stickRight, context, out);
    set(Control::A, b[B::South], context, out);
    set(Control::B, b[B::East], context, out);
    set(Control::X, b[B::West], context, out);
    set(Control::Y, b[B::North], context, out);
    set(Control::LeftShoulder, b[B::LeftShoulder], context, out);
    set(Control::RightShoulder, b[B::RightShoulder], context, out);
    set(Control::LeftTrigger, leftTrigger_.update(r.leftTrigger), context, out);
    set(Control::RightTrigger, rightTrigger_.update(r.rightTrigger), context, out);
    set(Control::Back, b[B::Back], context, out);
    set(Control::Start, b[B::Start], context, out);
    return out;
}

void PadKeys::set(Control control, bool down, Context context, std::vector<PadKeyEvent>& out) {
    const auto i = static_cast<std::size_t>(control);
    if (down == down_[i]) return;
    down_[i] = down;
    if (down) {
        held_[i] = padKeyOf(control, context);
        if (held_[i].scanCode != 0) out.push_back({true, held_[i]});
    } else if (held_[i].scanCode != 0) {
        out.push_back({false, held_[i]});
        held_[i] = {};
    }
}

std::vector<PadKeyEvent> PadKeys::releaseAll() {
    std::vector<PadKeyEvent> out;
    for (PcKey& key : held_) {
        if (key.scanCode != 0) out.push_back({false, key});
        key = {};
    }
    return out;
}

double PadMouse::speedOf(float push) const {
    const float size = std::min(std::fabs(push), 1.0f);
    if (size <= kDeadZone) return 0;
    const double beyond = (size - kDeadZone) / (1 - kDeadZone);
    return std::copysign(beyond * gain_ * kPixelsPerSecondPerGain, push);
}

PadMouse::Motion PadMouse::move(const PadReading& r, double seconds) {
    seconds = std::clamp(seconds, 0.0, kLongestStep);
    restX_ += speedOf(r.leftX) * seconds;
    restY_ += speedOf(r.leftY) * seconds;
    const Motion m{static_cast<int>(std::trunc(restX_)), static_cast<int>(std::trunc(restY_))};
    restX_ -= m.dx;
    restY_ -= m.dy;
    return m;
}

int PadMouse::buttons(const PadReading& r) {
    using B = PadReading;
    const bool left = rightTrigger_.update(r.rightTrigger) || r.buttons[B::South];
    const bool right = leftTrigger_.update(r.leftTrigger) || r.buttons[B::East];
    return (left ? 1 : 0) | (right ? 2 : 0);
}

}  // namespace korv
