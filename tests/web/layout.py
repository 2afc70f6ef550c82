"""Where the page puts its picture and its lines, at a viewport the test chooses."""

import time

# The page's parts a player has to see: the picture, the controls text and the buttons (the
# journal's two among them), the ended line and the status line, each while it is shown.
_PARTS = ["screen", "controls", "fullscreen", "journal-save", "journal-replay", "ended-text",
          "restart", "status"]

_MEASURE = """(() => {
  const root = document.documentElement;
  const parts = {};
  for (const id of %r) {
    const e = document.getElementById(id);
    if (!e || !e.getClientRects().length || (id === 'status' && !e.textContent)) continue;
    const r = e.getBoundingClientRect();
    parts[id] = [r.left, r.top, r.right, r.bottom];
  }
  return {viewport: [innerWidth, innerHeight, devicePixelRatio],
          scrolled: [root.scrollWidth, root.scrollHeight, scrollX, scrollY],
          height: document.body.getBoundingClientRect().height, parts};
})()""" % _PARTS

SHRUNK = "below 1"  # an expected scale: smaller than 1:1, filling the room the lines leave


def set_viewport(browser, width, height, ratio=1):
    browser.call(
        "Emulation.setDeviceMetricsOverride",
        {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False},
    )


def measure(browser):
    return browser.evaluate(_MEASURE)


def scale_of(seen):
    """Device pixels per game pixel, or None when the picture is not 4:3 of 640x480."""
    left, top, right, bottom = seen["parts"]["screen"]
    ratio = seen["viewport"][2]
    across, down = (right - left) * ratio / 640, (bottom - top) * ratio / 480
    return across if abs(across - down) < 0.01 else None


def problems(seen, viewport, scale, required):
    """What is wrong with the measured layout: another viewport than asked for, a scale
    other than `scale`, a part outside the viewport or missing, a page that scrolls."""
    width, height, ratio = viewport
    if seen["viewport"] != [width, height, ratio]:
        return ["the viewport is %s, not %s" % (seen["viewport"], list(viewport))]
    found = []
    wanted = ["screen", "controls", "fullscreen", "journal-save", "journal-replay"] + required
    missing = [p for p in wanted if p not in seen["parts"]]
    if missing:
        return ["not shown: %s" % ", ".join(missing)]
    for part, (left, top, right, bottom) in seen["parts"].items():
        if left < -0.5 or top < -0.5 or right > width + 0.5 or bottom > height + 0.5:
            found.append("#%s at (%g, %g)-(%g, %g) is outside the viewport"
                         % (part, left, top, right, bottom))
    scroll_width, scroll_height, x, y = seen["scrolled"]
    if scroll_width > width or scroll_height > height or x or y:
        found.append("the page scrolls: %dx%d, at (%g, %g)" % (scroll_width, scroll_height, x, y))
    shown = scale_of(seen)
    if shown is None:
        found.append("the picture is not 4:3: %s" % seen["parts"]["screen"])
    elif scale == SHRUNK:
        # Smaller than 1:1 it takes all the height the lines leave.
        if not 0.25 <= shown < 1 or seen["height"] < height - 1:
            found.append("the picture should shrink below 1:1 to fill the page's %d px height; "
                         "it is at %.3f, the page %.1f px high" % (height, shown, seen["height"]))
    elif abs(shown - scale) > 0.001:
        found.append("the picture is at scale %.3f, not %d" % (shown, scale))
    return found


def wait_fit(browser, viewport, scale, required, timeout=10):
    """Sets the viewport and waits for the page to fit it; the problems still seen at the
    end of `timeout` seconds, or none."""
    set_viewport(browser, *viewport)
    deadline = time.monotonic() + timeout
    while True:
        found = problems(measure(browser), viewport, scale, required)
        if not found or time.monotonic() >= deadline:
            return found
        time.sleep(0.1)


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
