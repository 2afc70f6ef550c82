"""The page as a peer of a native headless host on 127.0.0.1 (--host 127.0.0.1:0 --web-port 0).

  duel     the page joins as the player and wins a duel by its pointer input: captured at a
           click, moved left with the button held; the host's last screen shows the top ship's
           win, and the page ends on the same text and picture with "Игра окончена: ведущий
           завершил сессию (the host ended the session)"; its journal, taken in the fight,
           is the start of the host's, and its journal button then downloads the host's whole
  watch    a native player holds the seat, so a page that asks to join is refused and says
           the host's reason on its end line, its journal button disabled with why; a page
           watcher then follows the session to the host's end, with the host's last text and
           picture and the host's journal as its own
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

import journal_checks
import pictures

# The host sets up a duel (hulls 30 and 20, engine 8), as the native duel tests do, and
# leaves the bottom ship at rest; the page's mouse flies the top one.
DUEL_HOST = """\
wait 15
key Down 2
key Enter
wait 0.5
type 30
key Enter
type 20
key Enter
type 8
key Enter
wait 25
quit
"""

# Something to watch: the records screen. Long enough for two starts of the page (refused,
# then watching) on a slow machine.
WATCH_HOST = """\
wait 12
key Down 3
key Enter
wait 24
quit
"""


class NativeHost:
    """A headless host in a scratch copy of the content; its ports read from its stderr."""

    def __init__(self, program, game_dir, script, extra=()):
        self.dir = tempfile.mkdtemp(prefix="korvalidy-web-host-")
        for name in os.listdir(game_dir):
            if name == "td.dat" or name.endswith(".shp"):
                shutil.copy(os.path.join(game_dir, name), self.dir)
        with open(os.path.join(self.dir, "host.txt"), "w", encoding="utf-8") as f:
            f.write(script)
        self.err = open(os.path.join(self.dir, "stderr.txt"), "w+b")
        self.process = subprocess.Popen(
            ["timeout", "90", program, "--headless", "--dir", self.dir, "--script", "host.txt",
             "--last-text", "last.txt", "--last-shot", "last.png",
             "--record", "host.journal", "--host", "127.0.0.1:0", "--web-port", "0", *extra],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.err)
        self.port = self.web_port = None
        deadline = time.monotonic() + 20
        while self.web_port is None and time.monotonic() < deadline:
            said = self.said()
            native = re.search(r"hosting a session on 127\.0\.0\.1:([0-9]+)", said)
            web = re.search(r"WebSocket at 127\.0\.0\.1:([0-9]+)", said)
            if native and web:
                self.port, self.web_port = int(native.group(1)), int(web.group(1))
            time.sleep(0.05)
        if self.web_port is None:
            self.close()
            raise AssertionError("the host named no ports; it said: " + self.said())

    def said(self):
        with open(os.path.join(self.dir, "stderr.txt"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait(self, timeout=90):
        status = self.process.wait(timeout)
        if status != 0:
            raise AssertionError("the host ended with status %d: %s" % (status, self.said()))
        with open(os.path.join(self.dir, "last.txt"), encoding="utf-8") as f:
            text = f.read()
        return text, pictures.read_png(os.path.join(self.dir, "last.png"))

    def journal(self):
        """The journal the host recorded, the one it sent its peers."""
        with open(os.path.join(self.dir, "host.journal"), "rb") as f:
            return f.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.err.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def rgb_bytes(picture):
    if picture.channels == 3:
        return bytes(picture.data)
    data, out = picture.data, bytearray(len(picture.data) // 4 * 3)
    for c in range(3):
        out[c::3] = data[c::4]
    return bytes(out)


def open_peer(page, role, host):
    page.browser.navigate(page.server.url("index.html?%s=127.0.0.1:%d" % (role, host.web_port)),
                          120)
    page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                      lambda s: s in ("running", "ended"), 120, "the page peer to start")


def wait_ended(page, timeout):
    page.browser.poll("korvalidy.state()", lambda s: s == "ended", timeout,
                      "the page peer's run to end")
    return page.browser.evaluate("korvalidy.exitStatus()"), page.browser.evaluate(
        "korvalidy.endLine()")


# A peer's end line when the host ended the session: Russian, with stderr's English after it.
HOST_ENDED = "Игра окончена: ведущий завершил сессию (the host ended the session)"


def check_host_ended(status, end_line, what):
    if status != 0 or not end_line.startswith(HOST_ENDED):
        raise AssertionError("%s should end with status 0 and %r: status %r, it says %r"
                             % (what, HOST_ENDED, status, end_line))


def check_same_end(page, host_text, host_picture, what):
    text = page.text()
    if text != host_text:
        from page import text_difference

        raise AssertionError("%s: the page's last text differs from the host's:\n%s"
                             % (what, text_difference(host_text, text)))
    shown = rgb_bytes(page.picture())
    if shown != rgb_bytes(host_picture):
        raise AssertionError("%s: the page's last picture differs from the host's" % what)


def mouse(page, kind, x, y, buttons):
    page.browser.call("Input.dispatchMouseEvent", {
        "type": kind, "x": x, "y": y, "buttons": buttons,
        "button": "left" if kind != "mouseMoved" else ("left" if buttons else "none"),
        "clickCount": 1 if kind != "mouseMoved" else 0})


def fly_top_ship_left_firing(page):
    """Captures the pointer with a click (as a player would at the fight's start), then holds
    the button and moves the pointer 5 pixels left: the top ship's heading, firing."""
    page.wait_text(lambda t: "30 / 30" in t or "Первый игрок" in t, "the duel's fight", 60)
    page.browser.poll("document.pointerLockElement === null", bool, 5, "no capture yet")
    for _ in range(50):
        mouse(page, "mousePressed", 300, 200, 1)
        mouse(page, "mouseReleased", 300, 200, 0)
        if page.browser.evaluate("document.pointerLockElement === document.getElementById("
                                 "'screen')"):
            break
        time.sleep(0.1)
    else:
        raise AssertionError("a click on the duel's page did not capture the pointer")
    mouse(page, "mousePressed", 300, 200, 1)
    mouse(page, "mouseMoved", 295, 200, 1)


def check_duel(page, reference):
    program, game_dir = reference.program, reference.game_dir
    host = NativeHost(program, game_dir, DUEL_HOST)
    try:
        open_peer(page, "join", host)
        page.browser.poll("korvalidy.session()", lambda s: s.startswith("игрок"), 30,
                          "the page's line naming it the player")
        fly_top_ship_left_firing(page)
        in_the_fight = journal_checks.page_journal(page)
        host_text, host_picture = host.wait()
        status, end_line = wait_ended(page, 30)
        if "1 / 0" in host_text or "0 / 1" not in host_text:
            raise AssertionError("the top ship (the page's) should have won: the host's last "
                                 "screen shows:\n" + host_text)
        check_host_ended(status, end_line, "the page")
        check_same_end(page, host_text, host_picture, "the duel")
        whole = host.journal()
        if not in_the_fight or not in_the_fight.endswith(b"\n") or not whole.startswith(
                in_the_fight):
            raise AssertionError("the page's journal taken in the fight should be the host's "
                                 "up to a line's end: %d bytes of the host's %d"
                                 % (len(in_the_fight or b""), len(whole)))
        scratch = tempfile.mkdtemp(prefix="korvalidy-web-download-")
        try:
            downloaded = journal_checks.download_journal(page, scratch)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        if downloaded != whole:
            raise AssertionError("the journal button should give the host's journal: %d bytes, "
                                 "the host's %d" % (len(downloaded), len(whole)))
        said = host.said()
        if "the player joined from 127.0.0.1" not in said:
            raise AssertionError("the host did not say the page joined: " + said)
    finally:
        host.close()


def check_watch(page, reference):
    program, game_dir = reference.program, reference.game_dir
    host = NativeHost(program, game_dir, WATCH_HOST)
    holder = None
    try:
        holder = subprocess.Popen(
            ["timeout", "60", program, "--headless", "--join", "127.0.0.1:%d" % host.port],
            cwd=host.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while "the player joined" not in host.said():
            if time.monotonic() > deadline:
                raise AssertionError("the native player did not join: " + host.said())
            time.sleep(0.1)
        open_peer(page, "join", host)
        status, end_line = wait_ended(page, 30)
        if status != 1 or "the host refused this peer: a player is already joined" not in end_line:
            raise AssertionError("a page asking for the taken seat should end with status 1 "
                                 "and the host's reason: status %r, it says %r"
                                 % (status, end_line))
        button = page.browser.evaluate("(() => { const b = document.getElementById("
                                       "'journal-save'); return [b.disabled, b.title]; })()")
        if not button[0] or "Журнала нет" not in button[1]:
            raise AssertionError("a page the host never let in has no journal: its button "
                                 "should be disabled and say why; it is %r" % (button,))
        open_peer(page, "watch", host)
        page.browser.poll("korvalidy.session()", lambda s: s.startswith("зритель"), 30,
                          "the page's line naming it a watcher")
        # The page asks the host for its round trip itself: a number once the answer came.
        page.browser.poll("korvalidy.session()", lambda s: re.search(r"до ведущего [0-9]+ мс", s),
                          10, "a round trip in ms on the page's line")
        host_text, host_picture = host.wait()
        status, end_line = wait_ended(page, 30)
        check_host_ended(status, end_line, "the watcher")
        check_same_end(page, host_text, host_picture, "watching")
        if journal_checks.page_journal(page) != host.journal():
            raise AssertionError("a page watcher's journal should be the host's, the backlog "
                                 "it joined to and the rest")
    finally:
        if holder and holder.poll() is None:
            holder.kill()
            holder.wait()
        host.close()
