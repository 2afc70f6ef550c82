"""Where the page puts its picture and its panel, at a viewport the test chooses."""

import base64
import time

import keys
import pictures

WIDTH, HEIGHT = 640, 480
# A whole scale the page may take in place of a larger fractional one: this little smaller.
WHOLE_WITHIN = 0.04
SMALLEST_SHRINK = 0.25

# The page's parts a player has to see, each while it is shown: the picture, the controls
# text, the buttons (the journal's two among them), the whole-scales choice, the ended line
# and the status line; the menu button where the panel is folded.
_PARTS = ["screen", "menu", "controls", "fullscreen", "journal-save", "journal-replay",
          "online", "whole-scales-choice", "ended-text", "restart", "status"]
# The lines a player reads, which may run on below the viewport of an open folded panel.
_READ_LINES = ["controls", "status", "ended-text"]
# What a pointer has to reach: the element at its middle is it or inside it.
CLICKABLE = ["menu", "fullscreen", "journal-save", "journal-replay", "online",
             "whole-scales-choice", "restart"]

_MEASURE = """(() => {
  const root = document.documentElement;
  const parts = {}, clickable = {};
  for (const id of %r) {
    const e = document.getElementById(id);
    if (!e || !e.getClientRects().length || (id === 'status' && !e.textContent)) continue;
    const r = e.getBoundingClientRect();
    parts[id] = [r.left, r.top, r.right, r.bottom];
    const hit = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    clickable[id] = !!hit && e.contains(hit);
  }
  const canvas = document.getElementById('screen');
  return {viewport: [innerWidth, innerHeight, devicePixelRatio],
          scrolled: [root.scrollWidth, root.scrollHeight, scrollX, scrollY],
          mode: ['side', 'below', 'folded'].filter(m => document.body.classList.contains(m)),
          open: document.body.classList.contains('open'),
          whole: document.getElementById('whole-scales').checked,
          smoothed: getComputedStyle(canvas).imageRendering === 'auto',
          parts, clickable};
})()""" % (_PARTS,)


def set_viewport(browser, width, height, ratio=1):
    browser.call(
        "Emulation.setDeviceMetricsOverride",
        {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False},
    )


def measure(browser):
    return browser.evaluate(_MEASURE)


def scale_problem(across, down, room, ratio, whole_only):
    """What is wrong with a picture of across x down CSS pixels in a room of room[0] x
    room[1] CSS pixels: not 4:3, not whole device pixels, or not the scale the player's
    choice asks for (the largest that fits, or a whole scale within a few per cent of it;
    with whole_only the largest whole one); None when nothing is."""
    width, height = across * ratio, down * ratio
    if abs(width - round(width)) > 0.02 or abs(height - round(height)) > 0.02:
        return "the picture is %gx%g device pixels, not whole ones" % (width, height)
    if abs(width * 3 - height * 4) > 0.05:
        return "the picture is %gx%g device pixels, not 4:3" % (width, height)
    scale = width / WIDTH
    most = min(int(room[0] * ratio) / WIDTH, int(room[1] * ratio) / HEIGHT)
    if scale > most + 1e-9:
        return "the picture at scale %.4f does not fit its room, at most %.4f" % (scale, most)
    if most < 1:
        wanted = max(most, SMALLEST_SHRINK)
        if abs(scale - wanted) * WIDTH > 4:
            return "below 1:1 the picture should shrink to %.4f, not %.4f" % (wanted, scale)
        return None
    whole = abs(scale - round(scale)) < 1e-6
    if whole_only:
        if not whole or round(scale) != int(most):
            return "with whole scales only the picture should be at %d, not %.4f" % (
                int(most), scale)
    elif not (whole and scale >= most * (1 - WHOLE_WITHIN)) and (most - scale) * WIDTH >= 4:
        # Within one step of 4x3 device pixels of the room, the picture fills it.
        return "the picture at scale %.4f does not fill its room (scale %.4f)" % (scale, most)
    return None


def _overlap(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


def problems(seen, viewport, required, whole_only=False):
    """What is wrong with the measured layout: another viewport than asked for, the picture
    at the wrong size, a part missing, outside the viewport, over the picture or out of the
    pointer's reach, a page that scrolls."""
    width, height, ratio = viewport
    if seen["viewport"] != [width, height, ratio]:
        return ["the viewport is %s, not %s" % (seen["viewport"], list(viewport))]
    if seen["whole"] != whole_only:
        return ["the whole-scales choice is %s, not %s" % (seen["whole"], whole_only)]
    parts = seen["parts"]
    folded = seen["mode"] == ["folded"]
    wanted = ["screen"] + (["menu"] if folded else [])
    if not folded or seen["open"]:
        wanted += ["controls", "fullscreen", "journal-save", "journal-replay",
                   "whole-scales-choice"] + required
    missing = [p for p in wanted if p not in parts]
    if missing:
        return ["not shown (%s): %s" % ("/".join(seen["mode"]), ", ".join(missing))]
    found = []
    picture = parts["screen"]
    for part, rect in parts.items():
        left, top, right, bottom = rect
        # An open folded panel may run on below a small viewport, its lines a scroll away.
        below = folded and part in _READ_LINES and top < height
        if left < -0.5 or top < -0.5 or right > width + 0.5 or (
                bottom > height + 0.5 and not below):
            found.append("#%s at (%g, %g)-(%g, %g) is outside the viewport"
                         % (part, left, top, right, bottom))
        # Only a folded panel stands over the picture, its menu button in the corner.
        if part != "screen" and not folded and _overlap(rect, picture):
            found.append("#%s at %s covers the picture at %s" % (part, rect, picture))
        if part in CLICKABLE and not seen["clickable"][part]:
            found.append("#%s at %s is covered: a click at its middle misses it" % (part, rect))
    scroll_width, scroll_height, x, y = seen["scrolled"]
    if scroll_width > width or (scroll_height > height and not folded) or x or y:
        found.append("the page scrolls: %dx%d, at (%g, %g)" % (scroll_width, scroll_height, x, y))
    left, top, right, bottom = picture
    wrong = scale_problem(right - left, bottom - top, (width, height), ratio, whole_only)
    if wrong:
        found.append(wrong)
    elif seen["smoothed"] != (right - left < WIDTH / ratio):
        found.append("the picture is %s at %gx%g CSS pixels" % (
            "smoothed" if seen["smoothed"] else "not smoothed", right - left, bottom - top))
    return found


def wait_fit(browser, viewport, required, whole_only=False, timeout=10):
    """Sets the viewport and waits for the page to fit it; the problems still seen at the
    end of `timeout` seconds, or none."""
    set_viewport(browser, *viewport)
    deadline = time.monotonic() + timeout
    while True:
        found = problems(measure(browser), viewport, required, whole_only)
        if not found or time.monotonic() >= deadline:
            return found
        time.sleep(0.1)


def shown_colours(browser, part=(0, 0, 240, 90)):
    """The colours the browser shows of a part of the game's picture (x, y, width, height
    in game pixels), read from a screenshot at the screen's own density."""
    left, top, right, bottom = measure(browser)["parts"]["screen"]
    scale = (right - left) / WIDTH
    x, y, w, h = part
    clip = {"x": left + x * scale, "y": top + y * scale, "width": w * scale,
            "height": h * scale, "scale": 1}
    shot = browser.call("Page.captureScreenshot", {"format": "png", "clip": clip})
    width, height, channels, data = pictures.png_pixels(base64.b64decode(shot["data"]))
    return {tuple(data[o : o + 3]) for o in range(0, len(data), channels)}


def tab_order(browser, limit=30):
    """The ids that Tab visits from a page with no focus, up to the canvas, whose Tab is
    the game's; a folded panel is opened on the way with Enter on its menu button."""
    browser.evaluate("document.activeElement && document.activeElement.blur()")
    visited = []
    for _ in range(limit):
        keys.press(browser, "Tab", pause=0)
        now = browser.evaluate("(() => { const e = document.activeElement;"
                               " return e ? e.id || e.tagName.toLowerCase() : null; })()")
        visited.append(now)
        if now == "screen":
            break
        if now == "menu" and browser.evaluate("!document.body.classList.contains('open')"):
            keys.press(browser, "Enter", pause=0)
    return visited


def click(browser, element_id):
    """A left click in the middle of the element, as a player's mouse gives it, once the
    element has stopped moving: the page refits its picture on a resize at its next frame,
    which on a busy machine comes late, and a click at the old place would miss."""
    where = "(() => { const r = document.getElementById(%r).getBoundingClientRect();" \
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element_id
    x, y = browser.evaluate(where)
    for _ in range(50):
        time.sleep(0.1)
        now = browser.evaluate(where)
        if now == [x, y]:
            break
        x, y = now
    for kind in ("mousePressed", "mouseReleased"):
        browser.call(
            "Input.dispatchMouseEvent",
            {"type": kind, "x": x, "y": y, "button": "left", "buttons": 1, "clickCount": 1},
        )
