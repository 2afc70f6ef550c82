#!/usr/bin/env python3
"""The WebAssembly build in a real browser: headless Chromium plays the built page.

  browser_test.py --page-dir build-web --program build/korvalidy --game-dir build/game \
      --journal-maker build/tests/hosts_journal_tests

Checks, each against what the native program shows and writes for the same keys:
  title       the title menu's text rows, and the canvas equal to the game's picture
  layout      the picture as large as the viewport lets it at 4:3, sharp (a whole scale
              within a few per cent, else nearest-neighbour pixels), the panel beside, below
              or folded over it, every control in the viewport, clickable and in the tab
              order; at twelve viewports and in six states of the page; the whole-scales
              choice, kept over a reload, a damaged stored choice giving the default
  battle      at 1920x1080, Ctrl held in a practice battle fires the lasers with no click
              first, and the keys stay with the game
  taps        a Ctrl tap shorter than a frame fires; Ctrl held fires on through an arrow tap,
              but not after the page lost the focus; a tap during a pause is gone after it
  settings    at 1366x768, the settings screen's two answers reach setup.ini, which a reload
              keeps
  fullscreen  Alt+Enter toggles fullscreen, and the game keeps the keys after it
  exit        the exit entry ends the run with status 0 and its farewell, out of fullscreen; the
              restart button of a scrolled page plays again from the page's top, keys reaching
              the game
  options     options a page has no use for, and unknown ones, end the run with status 2
  no simd     a browser without WebAssembly SIMD is told so in the page's end line
  gamepad     the page leaves the Gamepad API alone until its choice turns the pads on;
              then a stub of the API plugs a pad in, which the page names; its d-pad and A
              walk the title menu and the intro into a battle (the HQ's digit on the
              keyboard), where its held trigger fires until the pad is pulled out
  native journals   journals the native program recorded (a campaign's first battle won, the
              campaign saved and loaded; a duel) replay in the page as ?replay=URL to the
              native last text rows and picture, the page's keys ignored, the player's files
              untouched
  refusals    ?replay= of another site, of a missing or a damaged journal ends with its message
  picked      a journal picked with the page's button, or dropped on the page, replays as one
              fetched does
  page journal  the page's own journal, taken at the title menu and downloaded at the end,
              replays natively (--headless --replay) to the page's screen then
  peer-duel,  the page as a peer of a native host on 127.0.0.1 (see page_peers.py): it wins a
  peer-watch, duel as the player, is refused the taken seat, and watches to the host's end,
  peer-overlays, its journal the host's; the session's stages drawn over its picture, from
  peer-answer  connecting to a lost host; it loses a duel and answers the rematch question
              with its own 2
  lobby-list, the page and a lobby on 127.0.0.1 (see page_lobby.py): its list of the open
  lobby-relay  sessions, watched with a key; joined by code through the lobby's relay

$KORVALIDY_WEB_DIR, when set, names another built page. Exits 77 (skipped) when Emscripten,
Chromium or the built page is missing.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import traceback
import urllib.parse

import devtools
import journal_checks
import journals
import keys
import layout
import native_reference
import page_lobby
import page_peers
import page_server
import pictures
from page import KEY_RECORDER, Page, text_difference

SKIPPED = 77

STANDARD_COLOURS = {
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
}  # fmt: skip

# The keys the game uses that a browser would act on itself (scrolling, activating).
GUARDED_KEYS = {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Enter", "Control"}


def missing_tools(page_dir):
    reasons = []
    if not shutil.which("emcc"):
        reasons.append("Emscripten (emcc) is not installed")
    if not devtools.find_chromium():
        reasons.append("no Chromium (neither chromium on PATH nor $KORVALIDY_CHROMIUM)")
    if not os.path.isfile(os.path.join(page_dir, "korvalidy.wasm")):
        reasons.append("no built page: %s/korvalidy.wasm is missing (run ./web.sh)" % page_dir)
    return reasons


# --- the checks ---------------------------------------------------------------------------


def check_title(page, reference):
    page.start()
    page.wait_screen(reference.title, "the title menu's text rows", timeout=60)
    # The canvas shows the framebuffer at the next present after a drawing; the menu draws
    # nothing more while it waits, so the two agree within a few frames.
    difference = None
    for _ in range(20):
        difference = page.canvas_difference()
        if difference.get("differing") == 0:
            break
        page.browser.evaluate("new Promise(r => setTimeout(r, 100))")
    if difference.get("problem"):
        raise AssertionError(difference["problem"])
    if difference["differing"]:
        raise AssertionError(
            "the canvas differs from korvalidy.picture() in %d bytes; first at pixel (%d, %d): "
            "canvas RGBA %s, picture RGBA %s"
            % (
                difference["differing"],
                difference["pixel"] % 640,
                difference["pixel"] // 640,
                difference["canvas"],
                difference["picture"],
            )
        )
    check_title_picture(page.picture())


def check_title_picture(picture):
    """The title's two white rules, and nothing outside the 16 colours, fully opaque: what a
    wrong widening of the 6-bit palette levels or a lost alpha would show."""
    for y in (65, 460):
        wrong = [x for x in range(640) if picture.rgb(x, y) != pictures.WHITE]
        if wrong:
            raise AssertionError(
                "picture(): the rule at y %d should be white (255,255,255) across; at x %d it "
                "is %s" % (y, wrong[0], picture.rgb(wrong[0], y))
            )
    data = picture.data
    for o in range(0, len(data), 4):
        colour = tuple(data[o : o + 3])
        if colour not in STANDARD_COLOURS or data[o + 3] != 255:
            p = o // 4
            raise AssertionError(
                "picture(): pixel (%d, %d) is RGBA %s, none of the 16 opaque standard colours"
                % (p % 640, p // 640, tuple(data[o : o + 4]))
            )


# A player's screens: the viewports that 1920x1080, 1366x768 and 1280x720 windows leave
# below the browser's bars, the same screens without them (fullscreen browsers, kiosks), the
# first and the last at 1.25 and 1.5 device pixels per CSS pixel (a 1920x1080 screen at those
# densities), one too narrow for the panel beside the picture, one too small for 1:1 and a
# tall one. Each differs in size from the one before it (a change of density alone fires no
# resize event in headless Chromium).
VIEWPORTS = {
    "a 1920x1080 window": (1920, 937, 1),
    "a 1366x768 window": (1366, 625, 1),
    "a 1280x720 window": (1280, 577, 1),
    "1920x1080": (1920, 1080, 1),
    "1366x768": (1366, 768, 1),
    "1280x720": (1280, 720, 1),
    "a 1920x1080 window at 1.25x": (1536, 754, 1.25),
    "a 1920x1080 window at 1.5x": (1280, 610, 1.5),
    "1366x768 at 1.5x": (1366, 768, 1.5),
    "1024x700": (1024, 700, 1),
    "600x400": (600, 400, 1),
    "600x900": (600, 900, 1),
}
ENDED = ["ended-text", "restart"]
# The viewport a picture must fill at least 90 % of, whichever dimension binds.
LARGE_WINDOW = "a 1920x1080 window"


def play_exit_entry(page, reference):
    page.wait_screen(reference.title, "the title menu", timeout=60)
    keys.press(page.browser, "Down", 6)
    keys.press(page.browser, "Enter")


# How the layout check brings the page into a state; each may return what lets it go on.


def open_loading(page, reference, query):
    """The page before its module arrives, the download held back."""
    page.browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*korvalidy.wasm*"}]})
    page.browser.navigate(page.server.url("index.html" + query), 120)
    held = page.browser.wait_event("Fetch.requestPaused", 60)["requestId"]

    def go_on():
        page.browser.call("Fetch.continueRequest", {"requestId": held})
        page.browser.call("Fetch.disable")

    return go_on


def open_running(page, reference, query):
    page.start(query)


def open_ended(page, reference, query):
    page.browser.navigate(page.server.url("index.html" + query), 120)
    page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                      lambda s: s == "ended", 60, "the end of the run of %s" % query)


def open_exit(page, reference, query):
    page.start(query)
    play_exit_entry(page, reference)
    page.browser.poll("korvalidy.state()", lambda s: s == "ended", 30, "the game's end")


# States of the page: how it is opened and the parts it shows besides the picture, the
# controls and the buttons (where its panel is not folded).
LAYOUTS = [
    ("the page loading", open_loading, "", ["status"]),
    ("the title menu", open_running, "", []),
    ("the end after the exit entry", open_exit, "", ENDED),
    ("an option error", open_ended, "?arg=--last-shot&arg=korvalidy.png", ENDED),
    ("the help, its box scrolling", open_ended, "?arg=--help", ENDED),
    ("a replay, its status line", open_running, "?replay=/journals/title-long.journal",
     ["status"]),
]  # fmt: skip


def check_layout(page, reference):
    for what, opener, query, required in LAYOUTS:
        # Each state is reached at a viewport of its own, so that what the page shows on the
        # way there must not stay fitted.
        layout.set_viewport(page.browser, 1000, 800)
        go_on = opener(page, reference, query)
        try:
            for name, viewport in VIEWPORTS.items():
                found = layout.wait_fit(page.browser, viewport, required)
                if found:
                    raise AssertionError("%s at %s: %s" % (what, name, "; ".join(found)))
        finally:
            if go_on:
                go_on()
    check_large_window(page)
    check_sharp_pixels(page, reference)
    check_tab_order(page)
    check_whole_scales(page, reference)


def check_large_window(page):
    """The picture takes at least 90 % of the binding dimension of a 1920x1080 window."""
    width, height, ratio = VIEWPORTS[LARGE_WINDOW]
    layout.wait_fit(page.browser, VIEWPORTS[LARGE_WINDOW], [])
    left, top, right, bottom = layout.measure(page.browser)["parts"]["screen"]
    binding = min(width / 640, height / 480)
    if right - left < 0.9 * 640 * binding:
        raise AssertionError("in %s the picture is %gx%g, less than 90 %% of %gx%g"
                             % (LARGE_WINDOW, right - left, bottom - top, 640 * binding,
                                480 * binding))


def check_sharp_pixels(page, reference):
    """At a fractional scale, at one and at 1.25 device pixels per CSS pixel, the browser
    shows the picture's own colours only: smoothed, its white rules and letters on black
    would bring greys between them."""
    page.start()
    page.wait_screen(reference.title, "the title menu", timeout=60)
    for name in (LARGE_WINDOW, "a 1920x1080 window at 1.25x"):
        layout.set_viewport(page.browser, *VIEWPORTS[name])
        found = layout.wait_fit(page.browser, VIEWPORTS[name], [])
        if found:
            raise AssertionError("%s: %s" % (name, "; ".join(found)))
        colours = layout.shown_colours(page.browser)
        foreign = colours - STANDARD_COLOURS
        if foreign:
            raise AssertionError("at %s the picture is smoothed: it shows %d colours outside "
                                 "the game's 16, such as %s" % (name, len(foreign),
                                                                sorted(foreign)[:4]))
        if pictures.WHITE not in colours:
            raise AssertionError("at %s the screenshot shows no white title: %s"
                                 % (name, sorted(colours)))


# Every control a player may need, in the tab order before the canvas.
TABBED = ["fullscreen", "journal-save", "journal-replay", "summary", "whole-scales"]


def check_tab_order(page):
    """Tab from the browser's bar reaches every control before the canvas, whose Tab is the
    game's: beside the picture and folded behind the menu button."""
    for name in ("a 1366x768 window", "1024x700"):
        layout.set_viewport(page.browser, *VIEWPORTS[name])
        layout.wait_fit(page.browser, VIEWPORTS[name], [])
        visited = layout.tab_order(page.browser)
        missing = [c for c in TABBED if c not in visited]
        if missing or visited[-1] != "screen":
            raise AssertionError("at %s Tab visits %s: not %s, or not the canvas last"
                                 % (name, visited, ", ".join(missing) or "-"))
        # Escape on a control gives the keys back to the game.
        page.browser.evaluate("document.getElementById('fullscreen').focus()")
        keys.press(page.browser, "Escape")
        active = page.browser.evaluate("document.activeElement.id")
        if active != "screen":
            raise AssertionError("at %s Escape on a button left the focus on %r, not on the "
                                 "canvas" % (name, active))
    page.browser.evaluate("document.getElementById('screen').focus()")


# The page's storage of the choice: a test's damaged value, and how the page clears it.
SCALING_KEY = "korvalidy.scaling"


def check_whole_scales(page, reference):
    """The whole-scales choice, clicked: the largest whole scale, the focus back on the
    canvas, kept over a reload; a damaged stored choice gives the default."""
    viewport = VIEWPORTS[LARGE_WINDOW]
    layout.set_viewport(page.browser, *viewport)
    try:
        page.start()
        layout.click(page.browser, "whole-scales-choice")
        found = layout.wait_fit(page.browser, viewport, [], whole_only=True)
        if found:
            raise AssertionError("after a click on whole scales only: %s" % "; ".join(found))
        active = page.browser.evaluate("document.activeElement.id")
        if active != "screen":
            raise AssertionError("after the click the focus is on %r, not the canvas" % active)
        page.reload()
        found = layout.wait_fit(page.browser, viewport, [], whole_only=True)
        if found:
            raise AssertionError("after a reload the choice is forgotten: %s" % "; ".join(found))
        for damaged in ("Whole", "1", "", "whole "):
            page.browser.evaluate("localStorage.setItem(%r, %r)" % (SCALING_KEY, damaged))
            page.reload()
            found = layout.wait_fit(page.browser, viewport, [])
            if found:
                raise AssertionError("with %r stored for the choice: %s"
                                     % (damaged, "; ".join(found)))
        layout.click(page.browser, "whole-scales-choice")
        layout.click(page.browser, "whole-scales-choice")
        if page.browser.evaluate("localStorage.getItem(%r)" % SCALING_KEY) != "fill":
            raise AssertionError("a second click did not store the default back")
    finally:
        page.browser.evaluate("localStorage.removeItem(%r)" % SCALING_KEY)


def check_battle(page, reference):
    layout.set_viewport(page.browser, 1920, 1080)
    page.start("?arg=--battle&arg=1")
    page.wait_text(
        lambda t: all(label in t for label in ("Вы:", "Враг:", "Лазер:")),
        "the practice battle's status panel (Вы:, Враг:, Лазер:)",
        timeout=60,
    )
    before = page.focus()
    if before["active"] != "screen":
        raise AssertionError(
            "before any key the focus is on %r, not on the canvas #screen" % before["active"]
        )
    calm = pictures.beam_columns(page.picture())
    if calm != reference.beams_calm:
        raise AssertionError("before Ctrl, beams already rise in columns %s" % calm)

    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    try:
        seen = []
        for _ in range(100):
            seen = pictures.beam_columns(page.picture())
            if seen == reference.beams_firing:
                break
            keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL, repeat=True)
        if seen != reference.beams_firing:
            raise AssertionError(
                "with Ctrl held no beams rose in columns %s (as natively) above the ship; "
                "last seen: %s" % (reference.beams_firing, seen or "none")
            )
    finally:
        keys.key_up(page.browser, "Ctrl")

    after = page.focus()
    if after["href"] != before["href"]:
        raise AssertionError("the keys made the page go from %s to %s" % (before, after))
    if after["active"] != "screen" or not after["focused"]:
        raise AssertionError("after Ctrl the page lost its focus: %s" % after)
    if after["state"] != "running":
        raise AssertionError("after Ctrl the game is %r: %s" % (after["state"], page.ended_report()))
    check_keys_kept(page, ["Control"])


def wait_beams(page, accept, tries=100):
    """Looks at the picture until its beam columns are accepted; returns the last seen."""
    seen = []
    for _ in range(tries):
        seen = pictures.beam_columns(page.picture())
        if accept(seen):
            break
    return seen


def fired_from(columns):
    """Whether a picture's beam columns hold one of the ship's own: the enemy's ship and its
    hits may leave white runs above the ship too."""
    return lambda seen: any(x in seen for x in columns)


def check_taps(page, reference):
    page.start("?arg=--battle&arg=1")
    page.wait_text(
        lambda t: all(label in t for label in ("Вы:", "Враг:", "Лазер:")),
        "the practice battle's status panel (Вы:, Враг:, Лазер:)",
        timeout=60,
    )
    # A tap while the battle is paused, where nothing reads Ctrl, is gone when it goes on.
    keys.press(page.browser, "P")
    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    keys.key_up(page.browser, "Ctrl")
    time.sleep(0.3)
    keys.press(page.browser, "P")
    seen = wait_beams(page, fired_from(reference.beams_firing), tries=30)
    if fired_from(reference.beams_firing)(seen):
        raise AssertionError("a Ctrl tap made during the pause fired after it: %s" % seen)

    # Down and up at once, far inside one frame.
    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    keys.key_up(page.browser, "Ctrl")
    seen = wait_beams(page, lambda b: b == reference.beams_firing)
    if seen != reference.beams_firing:
        raise AssertionError(
            "a Ctrl tap raised no beams in columns %s; last seen: %s"
            % (reference.beams_firing, seen or "none")
        )
    seen = wait_beams(page, lambda b: not fired_from(reference.beams_firing)(b), tries=400)
    if fired_from(reference.beams_firing)(seen):
        raise AssertionError("the tapped beam never ended: %s" % seen)

    # Ctrl held, Left tapped: the ship flies the two steps to its left bound, whatever the
    # page's pace, and goes on firing from there.
    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    try:
        seen = wait_beams(page, lambda b: b == reference.beams_firing)
        if seen != reference.beams_firing:
            raise AssertionError("with Ctrl held no beams rose in columns %s; last seen: %s"
                                 % (reference.beams_firing, seen or "none"))
        keys.key_down(page.browser, "Left", modifiers=keys.CTRL)
        keys.key_up(page.browser, "Left", modifiers=keys.CTRL)
        # From x 122 instead of 130.
        moved = [x - 8 for x in reference.beams_firing]
        seen = wait_beams(page, lambda b: b == moved, tries=400)
        if seen != moved:
            raise AssertionError(
                "after a Left tap, Ctrl still held, no beams rose in columns %s; last seen: %s"
                % (moved, seen or "none")
            )
    finally:
        keys.key_up(page.browser, "Ctrl")
    check_keys_kept(page, ["Control", "ArrowLeft"])

    # Ctrl held as the canvas loses the focus: its release goes elsewhere, the fire stops.
    firing = fired_from(moved)
    wait_beams(page, lambda b: not firing(b), tries=400)
    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    try:
        if not firing(wait_beams(page, firing)):
            raise AssertionError("with Ctrl held again no beams rose in columns %s" % moved)
        page.browser.evaluate("document.getElementById('screen').blur()")
        page.browser.evaluate("document.getElementById('screen').focus()")
        wait_beams(page, lambda b: not firing(b), tries=400)
        seen = wait_beams(page, firing, tries=60)
        if firing(seen):
            raise AssertionError("Ctrl went on firing after the page lost the focus: %s" % seen)
    finally:
        keys.key_up(page.browser, "Ctrl")


def check_keys_kept(page, pressed):
    """The keys `pressed` reached the page, and every key the game uses with its default
    action prevented."""
    events = [e for e in page.keys_seen() if e["type"] == "keydown"]
    for key in pressed:
        if not any(e["key"] == key for e in events):
            raise AssertionError("no keydown of %s reached the window: %s" % (key, events[:10]))
    loose = [e for e in events if e["key"] in GUARDED_KEYS and not e["prevented"]]
    if loose:
        raise AssertionError(
            "keydown events left to the browser (no preventDefault): %s" % loose[:5]
        )


def check_settings(page, reference):
    layout.set_viewport(page.browser, 1366, 768)
    page.start()
    page.wait_screen(reference.title, "the title menu", timeout=60)
    first = page.read_file("setup.ini")
    if first != reference.default_setup:
        raise AssertionError(
            "at the first start setup.ini should hold the defaults %r; readFile gave %r"
            % (cp866(reference.default_setup), cp866(first))
        )

    keys.press(page.browser, "Down", 4)
    keys.press(page.browser, "Enter")
    page.wait_screen(reference.stars_question, "the settings screen's star count question")
    keys.type_text(page.browser, native_reference.STARS)
    page.wait_screen(reference.stars_typed, "the typed star count " + native_reference.STARS)
    keys.press(page.browser, "Enter")
    page.wait_screen(reference.slowdown_question, "the slowdown question")
    keys.type_text(page.browser, native_reference.SLOWDOWN)
    keys.press(page.browser, "Enter")
    page.wait_screen(reference.back_to_title, "the title menu after the settings")
    check_keys_kept(page, ["ArrowDown", "Enter"])

    written = page.read_file("setup.ini")
    if written != reference.setup:
        raise AssertionError(
            "after the settings setup.ini should hold %r; readFile gave %r"
            % (cp866(reference.setup), cp866(written))
        )
    wait_stored(page, "setup.ini", reference.setup)

    page.reload()
    page.wait_screen(reference.back_to_title, "the title menu after a reload", timeout=60)
    kept = page.read_file("setup.ini")
    if kept != reference.setup:
        raise AssertionError(
            "after a reload setup.ini should still hold %r; readFile gave %r"
            % (cp866(reference.setup), cp866(kept))
        )


def wait_stored(page, name, expected):
    """Waits until the browser's storage holds the file, so that the reload tests what the
    page kept and not how fast it writes. Where the storage is not the one this knows, a
    player's pause of two seconds before the reload has to do."""
    for _ in range(100):
        stored = page.stored_file(name)
        if stored is None:
            page.browser.evaluate("new Promise(r => setTimeout(r, 2000))")
            return
        if bytes(stored) == expected:
            return
        page.browser.evaluate("new Promise(r => setTimeout(r, 100))")
    raise AssertionError(
        "after 10 s IndexedDB still holds %r for /data/%s, not %r"
        % (cp866(bytes(stored)), name, cp866(expected))
    )


def print_log_tail(path):
    # Chromium complains of the missing system bus at every start; the rest may matter.
    with open(path, errors="replace") as f:
        lines = [l for l in f if "dbus" not in l and l.strip()]
    print("Chromium's log (%s), last lines:" % path)
    print("".join(lines[-30:]) or "(nothing but system bus complaints)")


def check_fullscreen(page, reference):
    """Alt+Enter shows the stage full screen, the picture as large as the screen lets it, and
    back, kept from the browser; the keys then still reach the game. (That the
    game never sees the press is the native page key tests' part: it types nothing there.)"""
    layout.set_viewport(page.browser, *VIEWPORTS["1366x768"])
    page.start()
    page.wait_screen(reference.title, "the title menu", timeout=60)
    keys.press(page.browser, "Enter", modifiers=keys.ALT)
    page.browser.poll(FULLSCREEN, fills_screen, 10,
                      "the stage full screen after Alt+Enter, the picture filling the screen")
    keys.press(page.browser, "Enter", modifiers=keys.ALT)
    page.browser.poll(FULLSCREEN, lambda s: s is None, 10, "fullscreen left at Alt+Enter")
    keys.press(page.browser, "Down", 4)
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Звезд будет:" in t, "the settings screen after Down 4 and Enter")
    check_keys_kept(page, ["Enter"])


# The element shown full screen, the room it gives and the picture's size in CSS pixels, the
# density; null out of fullscreen.
FULLSCREEN = """(() => {
  const full = document.fullscreenElement;
  if (!full) return null;
  const r = document.getElementById('screen').getBoundingClientRect();
  return {id: full.id, room: [full.clientWidth, full.clientHeight],
          picture: [r.width, r.height], ratio: devicePixelRatio};
})()"""


def fills_screen(seen):
    """Whether the stage is full screen with the picture as large as the page's rule says."""
    return bool(seen) and seen["id"] == "stage" and not layout.scale_problem(
        seen["picture"][0], seen["picture"][1], seen["room"], seen["ratio"], False)


def check_exit(page, reference):
    """The exit entry, chosen full screen, ends the game with status 0, its farewell left on
    the page out of fullscreen beside the ended line; the restart button starts it again, the
    page scrolled to its top and the keys with the game before any click on it."""
    layout.set_viewport(page.browser, *VIEWPORTS["1366x768"])
    open_running(page, reference, "")
    keys.press(page.browser, "Enter", modifiers=keys.ALT)
    page.browser.poll(FULLSCREEN, lambda s: s and s["id"] == "stage", 10, "fullscreen")
    play_exit_entry(page, reference)
    page.browser.poll("korvalidy.state()", lambda s: s == "ended", 30, "the game's end")
    page.browser.poll(FULLSCREEN, lambda s: s is None, 10,
                      "the page out of fullscreen at the end, its ended line in view")
    status = page.browser.evaluate("korvalidy.exitStatus()")
    if status != 0:
        raise AssertionError("the exit entry ended the game with %r, not 0: %s"
                             % (status, page.ended_report()))
    seen = page.text()
    if seen != reference.farewell:
        raise AssertionError("after the end the page should keep the farewell screen\n"
                             + text_difference(reference.farewell, seen))
    # Too small for its lines, the page scrolls; a player scrolls the restart button up.
    layout.set_viewport(page.browser, 400, 250)
    scrolled = page.browser.evaluate(
        "document.getElementById('restart').scrollIntoView({block: 'start'}), scrollY")
    if not scrolled:
        raise AssertionError("at 400x250 the ended page should scroll; it does not")
    page.browser.forget_events()
    layout.click(page.browser, "restart")
    page.browser.wait_event("Page.loadEventFired", 120)
    page.wait_running(120)
    page.wait_screen(reference.title, "the title menu after the restart button", timeout=60)
    after = page.browser.evaluate(
        "({y: scrollY, active: document.activeElement && document.activeElement.id})")
    if after != {"y": 0, "active": "screen"}:
        raise AssertionError("after the restart the page should be at its top with the focus on "
                             "the canvas #screen: it is at %s, the focus on %r"
                             % (after["y"], after["active"]))
    keys.press(page.browser, "Down", 4)
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Звезд будет:" in t, "the settings screen after the restart")


# Options a page has no use for (it has no files to name, no window to size, no script to
# play), each with what it needs after it; and one the native program refuses too.
PAGE_REFUSED = [
    ["--headless"], ["--script", "s.txt"], ["--dir", "d"], ["--record", "r.txt"],
    ["--keep-dir"], ["--last-shot", "x.png"], ["--fullscreen"], ["--scale", "2"],
    ["--no-focus-hold"], ["--host", "31866"], ["--web-port", "31867"],
    ["--web-origins", "http://127.0.0.1:8000"], ["--no-port-mapping"],
]  # fmt: skip


# navigator.getGamepads as a test's pads: window.testPads plugs them in and moves them.
GAMEPAD_STUB = """
(function () {
  var pads = [null, null, null, null];
  function pad(index, id) {
    var buttons = [];
    for (var b = 0; b < 17; ++b) buttons.push({pressed: false, touched: false, value: 0});
    return {id: id, index: index, connected: true, mapping: 'standard', timestamp: 0,
            buttons: buttons, axes: [0, 0, 0, 0]};
  }
  window.testPads = {
    calls: 0,
    plug: function (i, id) { pads[i] = pad(i, id); },
    unplug: function (i) { pads[i] = null; },
    button: function (i, b, value) {
      pads[i].buttons[b].value = value;
      pads[i].buttons[b].pressed = value >= 0.5;
    }
  };
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: function () { ++window.testPads.calls; return pads.slice(); }
  });
  // A listener alone starts the browser's pad polling too.
  var listen = window.addEventListener;
  window.addEventListener = function (type) {
    if (/^gamepad/.test(type)) ++window.testPads.calls;
    return listen.apply(this, arguments);
  };
})();
"""

PAD_A, PAD_RIGHT_TRIGGER, PAD_UP, PAD_DOWN = 0, 7, 12, 13


def pad_tap(page, button):
    page.browser.evaluate("testPads.button(0, %d, 1)" % button)
    time.sleep(0.15)
    page.browser.evaluate("testPads.button(0, %d, 0)" % button)
    time.sleep(0.15)


def check_gamepad(page, reference):
    stub = page.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": GAMEPAD_STUB})
    try:
        page.start("")
        page.wait_screen(reference.title, "the title menu", timeout=60)
        # Until the player turns them on, the page leaves the Gamepad API alone: its first
        # use keeps a polling thread of the browser busy for good.
        time.sleep(0.5)
        calls = page.browser.evaluate("testPads.calls")
        if calls:
            raise AssertionError("the page used the Gamepad API %d times unasked" % calls)
        page.browser.evaluate("document.getElementById('gamepads').click()")
        page.browser.evaluate("testPads.plug(0, 'Stub Pad')")
        page.browser.poll("document.getElementById('status').textContent",
                          lambda s: "геймпад 1 подключён: Stub Pad" in s, 10,
                          "the status line to name the pad")
        # Down and back up: the first entry again, a new campaign.
        pad_tap(page, PAD_DOWN)
        pad_tap(page, PAD_UP)
        pad_tap(page, PAD_A)
        page.wait_text(lambda t: "ENTER" in t.splitlines()[28], "the intro's first page")
        while "Выполнять задание" not in page.text():
            pad_tap(page, PAD_A)
            page.wait_text(lambda t: "ENTER" in t.splitlines()[28] or "Выполнять задание" in t,
                           "the intro's next page or the HQ")
        keys.press(page.browser, "1")
        page.wait_text(lambda t: "ENTER!" in t.splitlines()[28], "the briefing")
        pad_tap(page, PAD_A)
        page.wait_text(lambda t: all(label in t for label in ("Вы:", "Враг:", "Лазер:")),
                       "the battle's status panel (Вы:, Враг:, Лазер:)")
        if wait_beams(page, bool, tries=30):
            raise AssertionError("beams rose before the trigger")
        page.browser.evaluate("testPads.button(0, %d, 1)" % PAD_RIGHT_TRIGGER)
        seen = wait_beams(page, bool)
        if not seen:
            raise AssertionError("with the pad's trigger held no beams rose")
        page.browser.evaluate("testPads.unplug(0)")
        page.browser.poll("document.getElementById('status').textContent",
                          lambda s: "геймпад 1 отключён" in s, 10,
                          "the status line to tell the pad went")
        # The last beam flies out (a picture taken in the middle of a frame may miss it for a
        # moment); a fire going on would launch the next one within two seconds.
        clear = 0
        for _ in range(400):
            clear = 0 if pictures.beam_columns(page.picture()) else clear + 1
            if clear == 5:
                break
        seen = wait_beams(page, bool, tries=60)
        if seen:
            raise AssertionError("the pad's fire went on after it was pulled out: %s" % seen)
    finally:
        page.browser.call("Page.removeScriptToEvaluateOnNewDocument",
                          {"identifier": stub["identifier"]})


# A browser without WebAssembly SIMD, as the page's probe sees it.
NO_SIMD = "WebAssembly.validate = function () { return false; };"


def check_no_simd(page, reference):
    """A browser without wasm SIMD is told so on the page's line, not left a blank picture."""
    probe = page.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": NO_SIMD})
    try:
        page.browser.navigate(page.server.url("index.html"), 120)
        page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                          lambda s: s == "ended", 60, "the page to say it cannot start")
        line = page.browser.evaluate("korvalidy.endLine()")
        if "WebAssembly SIMD" not in line or page.browser.evaluate("korvalidy.exitStatus()") != 1:
            raise AssertionError("without SIMD the page should say so; it says: %r" % line)
    finally:
        page.browser.call("Page.removeScriptToEvaluateOnNewDocument",
                          {"identifier": probe["identifier"]})


def check_options(page, reference):
    """Bad options end the page's run with status 2 and a message naming them."""
    for option in PAGE_REFUSED + [["--bogus"]]:
        query = "?" + "&".join("arg=" + urllib.parse.quote(a) for a in option)
        page.browser.navigate(page.server.url("index.html" + query), 120)
        page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                          lambda s: s == "ended", 60, "the run of %s to end" % option)
        status = page.browser.evaluate("korvalidy.exitStatus()")
        shown = page.browser.evaluate("document.body.innerText")
        wanted = reference.unknown_option if option == ["--bogus"] else option[0]
        if status != 2 or wanted not in shown:
            raise AssertionError("with %s the page should end with status 2 and say %r; it "
                                 "ended with %r and says: %s" % (option, wanted, status, shown))


def cp866(data):
    """The game's file bytes as readable text (its texts are CP866)."""
    return None if data is None else data.decode("cp866")


CHECKS = [
    ("title", check_title),
    ("layout", check_layout),
    ("battle", check_battle),
    ("taps", check_taps),
    # Before the settings, which leave the battle unpaced.
    ("gamepad", check_gamepad),
    ("settings", check_settings),
    ("fullscreen", check_fullscreen),
    ("exit", check_exit),
    ("options", check_options),
    ("no simd", check_no_simd),
    ("native journals", journal_checks.check_native_journals),
    ("refusals", journal_checks.check_replay_refusals),
    ("picked", journal_checks.check_picked_journal),
    ("page journal", journal_checks.check_page_journal),
    # After the page journal, whose settings pace the battle.
    ("page battle", journal_checks.check_page_battle),
    ("peer-duel", page_peers.check_duel),
    ("peer-watch", page_peers.check_watch),
    ("peer-overlays", page_peers.check_overlays),
    ("peer-answer", page_peers.check_answer),
    ("lobby-list", page_lobby.check_list),
    ("lobby-relay", page_lobby.check_relay),
]


# --- the run ------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--program", required=True, help="the native korvalidy")
    parser.add_argument("--game-dir", required=True, help="the native build's content")
    parser.add_argument("--lobby-program", required=True, help="the native korvalidy-lobby")
    parser.add_argument("--journal-maker", required=True,
                        help="the native journal tests, which record a campaign's journal")
    parser.add_argument("--only", help="run only this check: " + ", ".join(n for n, _ in CHECKS))
    args = parser.parse_args()
    args.page_dir = os.path.abspath(os.environ.get("KORVALIDY_WEB_DIR") or args.page_dir)
    args.program = os.path.abspath(args.program)
    args.game_dir = os.path.abspath(args.game_dir)

    reasons = missing_tools(args.page_dir)
    if reasons:
        print("SKIPPED: the browser test needs " + "; ".join(reasons))
        return SKIPPED

    reference = native_reference.NativeReference(args.program, args.game_dir)
    reference.journals = journals.NativeJournals(args.program, args.game_dir,
                                                 os.path.abspath(args.journal_maker))
    reference.program, reference.game_dir = args.program, args.game_dir  # for the page peers
    reference.lobby_program = os.path.abspath(args.lobby_program)
    log = tempfile.NamedTemporaryFile(prefix="korvalidy-chromium-", suffix=".log", delete=False)
    log.close()
    server = page_server.PageServer(args.page_dir)
    reference.journals.serve(server)
    browser = None
    failures = []
    try:
        browser = devtools.Browser(devtools.find_chromium(), log.name)
        browser.open_page()
        browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": KEY_RECORDER})
        page = Page(browser, server)
        for name, check in CHECKS:
            if args.only and name != args.only:
                continue
            try:
                check(page, reference)
                print("PASSED %s" % name)
            except AssertionError as error:
                failures.append(name)
                print("FAILED %s: %s" % (name, error))
            except devtools.DevToolsError as error:
                failures.append(name)
                print("FAILED %s: the browser: %s" % (name, error))
            sys.stdout.flush()
    except Exception:
        traceback.print_exc()
        failures.append("(the run)")
    finally:
        if browser:
            if failures and browser.console:
                print("The page's console, last lines:\n  " + "\n  ".join(browser.console[-30:]))
            browser.close()
        server.close()
    if failures:
        print_log_tail(log.name)
        return 1
    os.unlink(log.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
