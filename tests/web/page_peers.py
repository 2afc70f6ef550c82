"""The page as a peer of a native headless host on 127.0.0.1 (--host 127.0.0.1:0 --web-port 0).

  duel     the page joins as the player and wins a duel by its pointer input: captured at a
           click, moved left with the button held; the host's last screen shows the top ship's
           win, and the page ends on the same text and picture with "Игра окончена: ведущий
           закончил игру (the host ended the session)"; its journal, taken in the fight,
           is the start of the host's, and its journal button then downloads the host's whole
  watch    a native player holds the seat, so a page that asks to join is refused and says
           the host's reason on its end line, its journal button disabled with why; a page
           watcher then follows the session to the host's end, with the host's last text and
           picture and the host's journal as its own
  overlays what a page peer's session says, drawn into the canvas over the game's picture (a
           box about its centre in the standard colours, the picture around it and the game's
           own picture as they were): connecting to an address that never answers, and the
           failed join; waiting for a host stopped for a few seconds, gone once it goes on;
           the lost connection of a host killed; the refusal (watch) and the host's end (duel,
           watch)
  answer   the page joins as the player and loses a duel; its line says the rematch question
           is its to answer, and its 2 takes the host (and the page) to the title menu
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import journal_checks
import keys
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

# The host fires on the page's top ship (hulls 999 and 10, engine 8) and waits long enough for
# the page to fly over it, lose and answer the rematch question.
ANSWER_HOST = """\
wait 15
key Down 2
key Enter
wait 0.5
type 999
key Enter
type 10
key Enter
type 8
key Enter
down Ctrl
wait 35
up Ctrl
wait 1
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


# Something to watch that stands still: the title menu, for a minute.
STILL_HOST = """\
wait 60
quit
"""

STANDARD_COLOURS = {
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
}  # fmt: skip
BLUE, RED, YELLOW = (0, 0, 170), (170, 0, 0), (255, 255, 85)  # the ground, the heading

# The canvas against the game's own picture, read in the page: the box where they differ and
# the canvas's colours there, so no pictures need to cross the pipe.
_OVER_THE_PICTURE = """(() => {
  const shown = document.getElementById('screen').getContext('2d')
      .getImageData(0, 0, 640, 480).data;
  const game = korvalidy.picture();
  let box = null;
  const colours = new Set();
  for (let i = 0; i < shown.length; i += 4) {
    if (shown[i] === game[i] && shown[i + 1] === game[i + 1] && shown[i + 2] === game[i + 2])
      continue;
    const x = (i / 4) % 640, y = Math.floor(i / 4 / 640);
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x),
                 Math.max(box[3], y)] : [x, y, x, y];
    colours.add(shown[i] + ',' + shown[i + 1] + ',' + shown[i + 2]);
  }
  return {box: box, colours: Array.from(colours)};
})()"""


def expect_overlay(page, says, ground, what, timeout=15):
    """The page's overlay comes to hold each of `says`, drawn over the picture on `ground`."""
    page.browser.poll("korvalidy.overlay()", lambda text: all(s in text for s in says), timeout,
                      "the overlay saying %r (%s)" % (says, what))
    # The canvas follows at the next animation frame.
    deadline = time.monotonic() + 5
    while True:
        over = page.browser.evaluate(_OVER_THE_PICTURE)
        colours = {tuple(int(v) for v in c.split(",")) for c in over["colours"]}
        if over["box"] and ground in colours or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    box = over["box"]
    if not box:
        raise AssertionError("%s: the canvas shows the game's picture alone, no overlay" % what)
    middle = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
    if abs(middle[0] - 319.5) > 8 or abs(middle[1] - 239.5) > 8:
        raise AssertionError("%s: the overlay's box %r is not about the picture's centre"
                             % (what, box))
    if not colours <= STANDARD_COLOURS or not {ground, YELLOW} <= colours:
        raise AssertionError("%s: the overlay's colours %r are not the standard ones on %r"
                             % (what, sorted(colours), ground))


def expect_no_overlay(page, what):
    page.browser.poll("korvalidy.overlay()", lambda text: text == "", 10,
                      "the overlay gone (%s)" % what)
    deadline = time.monotonic() + 5
    while page.browser.evaluate(_OVER_THE_PICTURE)["box"]:
        if time.monotonic() > deadline:
            raise AssertionError("%s: the canvas still differs from the game's picture" % what)
        time.sleep(0.05)


class NativeHost:
    """A headless host in a scratch copy of the content; its ports read from its stderr (its
    web port unless `web` is false, its session's code when it lists it at a lobby)."""

    def __init__(self, program, game_dir, script, extra=(), web=True):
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
             "--record", "host.journal", "--host", "127.0.0.1:0",
             *(["--web-port", "0"] if web else []), *extra],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.err)
        self.port = self.web_port = self.code = None
        listed = "--lobby" in extra
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            said = self.said()
            native = re.search(r"hosting a session on 127\.0\.0\.1:([0-9]+)", said)
            page = re.search(r"WebSocket at 127\.0\.0\.1:([0-9]+)", said)
            code = re.search(r"session code: ([A-Z0-9]{6})", said)
            if native and (page or not web) and (code or not listed):
                self.port = int(native.group(1))
                self.web_port = int(page.group(1)) if page else None
                self.code = code.group(1) if code else None
                break
            time.sleep(0.05)
        if self.port is None:
            self.close()
            raise AssertionError("the host named no ports (or no code); it said: " + self.said())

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
    def program_signal(self, number):
        """Signals the program itself, which runs under `timeout`."""
        pid = self.process.pid
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            for child in f.read().split():
                os.kill(int(child), number)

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
    open_peer_at(page, role, host.web_port)


def open_peer_at(page, role, port):
    page.browser.navigate(page.server.url("index.html?%s=127.0.0.1:%d" % (role, port)), 120)
    page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                      lambda s: s in ("running", "ended"), 120, "the page peer to start")


def wait_ended(page, timeout):
    page.browser.poll("korvalidy.state()", lambda s: s == "ended", timeout,
                      "the page peer's run to end")
    return page.browser.evaluate("korvalidy.exitStatus()"), page.browser.evaluate(
        "korvalidy.endLine()")


# A peer's end line when the host ended the session: Russian, with stderr's English after it.
HOST_ENDED = "Игра окончена: ведущий закончил игру (the host ended the session)"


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


def fly_top_ship_left(page, firing=True):
    """Captures the pointer with a click (as a player would at the fight's start), then moves
    the pointer 5 pixels left, the button held when `firing`: the top ship's heading."""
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
    if firing:
        mouse(page, "mousePressed", 300, 200, 1)
    mouse(page, "mouseMoved", 295, 200, 1 if firing else 0)


def check_duel(page, reference):
    program, game_dir = reference.program, reference.game_dir
    host = NativeHost(program, game_dir, DUEL_HOST)
    try:
        open_peer(page, "join", host)
        page.browser.poll("korvalidy.session()", lambda s: s.startswith("игрок"), 30,
                          "the page's line naming it the player")
        fly_top_ship_left(page)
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
        expect_overlay(page, ["the host ended the session"], BLUE, "the duel's end")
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
        expect_overlay(page, ["could not join", "a player is already joined"], RED, "refused")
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
        expect_overlay(page, ["the host ended the session"], BLUE, "watching to the end")
    finally:
        if holder and holder.poll() is None:
            holder.kill()
            holder.wait()
        host.close()


def check_overlays(page, reference):
    # A port that takes the connection and never answers: the page stays connecting until it
    # gives up.
    silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    silent.bind(("127.0.0.1", 0))
    silent.listen(4)
    try:
        port = silent.getsockname()[1]
        open_peer_at(page, "watch", port)
        expect_overlay(page, ["connecting to the host", "127.0.0.1:%d" % port], BLUE,
                       "connecting")
        status, end_line = wait_ended(page, 30)
        if status != 1 or "no session answers at 127.0.0.1:%d" % port not in end_line:
            raise AssertionError("a page whose host never answers should end with status 1 and "
                                 "say so: status %r, it says %r" % (status, end_line))
        expect_overlay(page, ["could not join", "no session answers"], RED, "no answer")
    finally:
        silent.close()

    host = NativeHost(reference.program, reference.game_dir, STILL_HOST)
    try:
        open_peer(page, "watch", host)
        page.wait_text(lambda t: "Н а ч а т ь   и г р у" in t, "the title menu", 30)
        expect_no_overlay(page, "following the host")
        host.program_signal(signal.SIGSTOP)
        try:
            expect_overlay(page, ["waiting for the host", "nothing heard for"], BLUE,
                           "the host stopped")
        finally:
            host.program_signal(signal.SIGCONT)
        expect_no_overlay(page, "the host going on")
        host.program_signal(signal.SIGKILL)
        status, end_line = wait_ended(page, 30)
        if status != 1 or "was lost" not in end_line:
            raise AssertionError("a page whose host was killed should end with status 1 and "
                                 "say the connection was lost: status %r, it says %r"
                                 % (status, end_line))
        expect_overlay(page, ["the connection was lost"], RED, "the host killed")
    finally:
        host.close()


def check_answer(page, reference):
    program, game_dir = reference.program, reference.game_dir
    host = NativeHost(program, game_dir, ANSWER_HOST)
    try:
        open_peer(page, "join", host)
        fly_top_ship_left(page, firing=False)
        page.wait_text(lambda t: "Верхний игрок, хотите отыграться?" in t,
                       "the rematch question to the top player", 40)
        page.browser.poll("korvalidy.session()",
                          lambda s: "ваш ответ: 1 — ещё бой, 2 — в меню" in s, 10,
                          "the page's line saying the answer is the player's")
        # The click that captured the pointer may have fallen beside the canvas, which took
        # the keys away from it; a player clicks the screen before typing.
        centre = page.browser.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
            " return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()")
        mouse(page, "mousePressed", centre["x"], centre["y"], 1)
        mouse(page, "mouseReleased", centre["x"], centre["y"], 0)
        keys.press(page.browser, "2")
        try:
            page.wait_text(lambda t: "И г р а т ь   в д в о е м" in t, "the title menu", 20)
        except AssertionError as error:
            raise AssertionError("%s\nthe page's focus: %s; its line: %r; the keys it saw: %s; "
                                 "the host said: %s"
                                 % (error, page.focus(), page.browser.evaluate(
                                     "korvalidy.session()"), page.keys_seen()[-4:],
                                    host.said()))
        page.browser.poll("korvalidy.session()", lambda s: "ваш ответ" not in s, 10,
                          "the page's line without the question once it was answered")
        host_text, host_picture = host.wait()
        status, end_line = wait_ended(page, 30)
        if "И г р а т ь   в д в о е м" not in host_text:
            raise AssertionError("the page's 2 should have taken the host to the title menu: "
                                 "its last screen shows:\n" + host_text)
        check_host_ended(status, end_line, "the answering page")
        check_same_end(page, host_text, host_picture, "the answer")
        if "ignored an answer key" in host.said():
            raise AssertionError("the host ignored the page's answer: " + host.said())
    finally:
        host.close()
