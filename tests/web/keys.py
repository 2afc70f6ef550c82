"""Key presses as a browser delivers them, sent with Input.dispatchKeyEvent.

Each key carries what a real keyboard gives the page: `code` (the physical key, which the
game maps to its scan codes), `key` and the Windows virtual key code (which Chromium needs
to make the DOM event's keyCode), and for keys that type, their text (without it no
character reaches the page).
"""

import time

ALT = 1  # the modifiers bits of Input.dispatchKeyEvent
CTRL = 2

# name: (key, code, windowsVirtualKeyCode, text, location)
_KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38, None, 0),
    "Down": ("ArrowDown", "ArrowDown", 40, None, 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None, 0),
    "Right": ("ArrowRight", "ArrowRight", 39, None, 0),
    "Enter": ("Enter", "Enter", 13, "\r", 0),
    "Escape": ("Escape", "Escape", 27, None, 0),
    "Ctrl": ("Control", "ControlLeft", 17, None, 1),
    "P": ("p", "KeyP", 80, "p", 0),
    "Space": (" ", "Space", 32, " ", 0),
    "Tab": ("Tab", "Tab", 9, None, 0),
}
for _digit in "0123456789":
    _KEYS[_digit] = (_digit, "Digit" + _digit, ord(_digit), _digit, 0)


def _event(kind, name, modifiers=0, repeat=False):
    key, code, vk, text, location = _KEYS[name]
    event = {
        "type": kind,
        "key": key,
        "code": code,
        "windowsVirtualKeyCode": vk,
        "nativeVirtualKeyCode": vk,
        "modifiers": modifiers,
        "location": location,
        "autoRepeat": repeat,
    }
    if kind == "keyDown":
        event["text"] = event["unmodifiedText"] = text
    return event


def key_down(browser, name, modifiers=0, repeat=False):
    # A key that types goes down as keyDown with its text; the others as rawKeyDown, which
    # makes no keypress, as on a real keyboard.
    kind = "keyDown" if _KEYS[name][3] else "rawKeyDown"
    browser.call("Input.dispatchKeyEvent", _event(kind, name, modifiers, repeat))


def key_up(browser, name, modifiers=0):
    browser.call("Input.dispatchKeyEvent", _event("keyUp", name, modifiers))


def press(browser, name, count=1, pause=0.05, modifiers=0):
    """Presses and releases a key `count` times, a player's pace apart."""
    for _ in range(count):
        key_down(browser, name, modifiers)
        key_up(browser, name, modifiers)
        time.sleep(pause)


def type_text(browser, text):
    for ch in text:
        press(browser, ch)
