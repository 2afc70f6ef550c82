"""What the browser test asks the page, through window.korvalidy and the DOM."""

import base64
import time

import pictures

# Until the module is ready there is no window.korvalidy; that reads as still loading.
_STATE = "(typeof korvalidy === 'undefined' ? 'no korvalidy yet' : korvalidy.state())"

# Records every key event that reaches the window, after the page's own listeners had their
# say, so the test sees whether the page kept the browser from acting on the key.
KEY_RECORDER = """
window.__korvalidyKeys = [];
for (const type of ['keydown', 'keyup']) {
  window.addEventListener(type, e => window.__korvalidyKeys.push(
    {type: e.type, key: e.key, code: e.code, prevented: e.defaultPrevented}));
}
"""

# The canvas read back at its own size, compared byte for byte with picture() in the page,
# so no 1.2 MB pictures need to cross the pipe for it.
_CANVAS_DIFFERENCE = """(() => {
  const canvas = document.getElementById('screen');
  if (!canvas) return {problem: 'the page has no element #screen'};
  if (canvas.width !== 640 || canvas.height !== 480)
    return {problem: 'the canvas is ' + canvas.width + 'x' + canvas.height + ', not 640x480'};
  const context = canvas.getContext('2d');
  if (!context) return {problem: 'the canvas has no 2d context'};
  const shown = context.getImageData(0, 0, 640, 480).data;
  const game = korvalidy.picture();
  if (!game || game.length !== shown.length)
    return {problem: 'picture() gave ' + (game ? game.length : game) + ' bytes, not 1228800'};
  let differing = 0, first = -1;
  for (let i = 0; i < shown.length; ++i) {
    if (shown[i] !== game[i]) { if (first < 0) first = i; ++differing; }
  }
  const at = first - first % 4;
  return {differing, pixel: first < 0 ? null : at / 4,
          canvas: first < 0 ? null : Array.from(shown.slice(at, at + 4)),
          picture: first < 0 ? null : Array.from(game.slice(at, at + 4))};
})()"""

_PICTURE = """(() => {
  const p = korvalidy.picture();
  let s = '';
  for (let i = 0; i < p.length; i += 0x8000)
    s += String.fromCharCode.apply(null, p.subarray(i, i + 0x8000));
  return btoa(s);
})()"""

_FOCUS = """({href: location.href, active: document.activeElement && document.activeElement.id,
  focused: document.hasFocus(), state: korvalidy.state()})"""


class Page:
    def __init__(self, browser, server):
        self.browser = browser
        self.server = server

    def start(self, query="", timeout=120):
        """Opens index.html with `query` and waits until the game's main runs."""
        self.browser.navigate(self.server.url("index.html" + query), timeout)
        self.wait_running(timeout)

    def reload(self, timeout=120):
        self.browser.reload(timeout)
        self.wait_running(timeout)

    def wait_running(self, timeout):
        # The first start compiles the module, on a loaded CI machine in seconds.
        state = self.browser.poll(
            _STATE, lambda s: s in ("running", "ended"), timeout, "korvalidy.state() 'running'"
        )
        if state == "ended":
            raise AssertionError("the game ended at start: " + self.ended_report())

    def ended_report(self):
        status = self.browser.evaluate(
            "typeof korvalidy.exitStatus === 'function' ? korvalidy.exitStatus() : '?'"
        )
        body = self.browser.evaluate("document.body ? document.body.innerText : ''")
        return "exit status %s; the page says: %s" % (status, body.strip()[:600])

    def text(self):
        return self.browser.evaluate("korvalidy.text()")

    def wait_text(self, accept, what, timeout=30):
        """Polls korvalidy.text() until `accept(text)`; fails fast when the game ended."""
        deadline = time.monotonic() + timeout
        while True:
            seen = self.browser.evaluate("({state: korvalidy.state(), text: korvalidy.text()})")
            if accept(seen["text"]):
                return seen["text"]
            if seen["state"] == "ended":
                raise AssertionError(
                    "waiting for %s the game ended: %s" % (what, self.ended_report())
                )
            if time.monotonic() >= deadline:
                raise AssertionError(
                    "waited %g s for %s; the screen shows instead:\n%s"
                    % (timeout, what, rows_report(seen["text"]))
                )
            time.sleep(0.1)

    def wait_screen(self, expected, what, timeout=30):
        try:
            self.wait_text(lambda t: t == expected, what, timeout)
        except AssertionError as error:
            raise AssertionError("%s\n%s" % (error, text_difference(expected, self.text())))

    def canvas_difference(self):
        return self.browser.evaluate(_CANVAS_DIFFERENCE)

    def picture(self):
        data = base64.b64decode(self.browser.evaluate(_PICTURE))
        return pictures.Picture(data, 4)

    def read_file(self, name):
        value = self.browser.evaluate(
            "(() => { const f = korvalidy.readFile(%r); return f === null ? null : "
            "Array.from(f); })()" % name
        )
        return None if value is None else bytes(value)

    def stored_file(self, name, timeout=10):
        """The bytes IndexedDB holds for /data/<name>, where the file system keeps them;
        None when that store is not there (a page that keeps its files another way)."""
        return self.browser.evaluate(
            """(async () => {
              if (!indexedDB.databases) return null;
              const names = (await indexedDB.databases()).map(d => d.name);
              if (!names.includes('/data')) return null;
              const db = await new Promise((ok, fail) => {
                const r = indexedDB.open('/data'); r.onsuccess = () => ok(r.result);
                r.onerror = () => fail(r.error); });
              try {
                if (!db.objectStoreNames.contains('FILE_DATA')) return null;
                const entry = await new Promise((ok, fail) => {
                  const r = db.transaction('FILE_DATA').objectStore('FILE_DATA')
                    .get('/data/' + %r);
                  r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); });
                // The file system stores its bytes as a signed view; read them unsigned.
                const c = entry && entry.contents;
                return c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)) : [];
              } finally { db.close(); }
            })()"""
            % name,
            timeout=timeout,
        )

    def focus(self):
        return self.browser.evaluate(_FOCUS)

    def keys_seen(self):
        return self.browser.evaluate("window.__korvalidyKeys || []")


def rows_report(text):
    rows = text.split("\n")
    shown = ["%2d|%s|" % (i + 1, r) for i, r in enumerate(rows) if r.strip()]
    return "\n".join(shown) if shown else "(30 empty rows)"


def text_difference(expected, seen):
    """The rows that differ, numbered, expected above seen."""
    want, got = expected.split("\n"), (seen or "").split("\n")
    lines = []
    for i in range(max(len(want), len(got))):
        a = want[i] if i < len(want) else "(no row)"
        b = got[i] if i < len(got) else "(no row)"
        if a != b:
            lines.append("row %d expected |%s|\n       seen     |%s|" % (i + 1, a, b))
    return "\n".join(lines) if lines else "(the same rows)"
