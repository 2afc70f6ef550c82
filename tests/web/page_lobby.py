"""The page and a lobby on 127.0.0.1 (korvalidy-lobby --port 127.0.0.1:0 --web-port 0), with
native headless hosts listed there (--host 127.0.0.1:0 --lobby 127.0.0.1:PORT).

  lobby-list   ?lobby=: the online form lists exactly the open sessions (the ones the native
               --list prints), a host that leaves is gone from it as it refreshes, the Enter
               key on a session's watch button watches it through the host's own web port to
               the host's last screen, and a lobby that is gone is said to be silent
  lobby-relay  ?lobby=&join=CODE joins at once a host that has no web port, through the
               lobby's relay: its line says so with the round trip, the session ends on the
               host's last screen, and the page's journal is the host's
"""

import re
import signal
import subprocess
import tempfile
import time

import journal_checks
import keys
import page_peers

# Long enough for the list's page to load and see both sessions, the other host to leave and
# the watch's page to load.
LISTED_HOST = """\
wait 45
key Down 3
key Enter
wait 8
quit
"""

# The one that leaves: the title menu until it is told to go.
LEAVING_HOST = """\
wait 80
quit
"""

RELAYED_HOST = """\
wait 20
key Down 3
key Enter
wait 8
quit
"""


class Lobby:
    """korvalidy-lobby on free ports of 127.0.0.1, read from its stderr."""

    def __init__(self, program):
        self.err = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["timeout", "150", program, "--port", "127.0.0.1:0", "--web-port", "0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.err)
        self.port = self.web_port = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            said = self.said()
            native = re.search(r"lobby on 127\.0\.0\.1:([0-9]+)", said)
            web = re.search(r"lobby for pages on 127\.0\.0\.1:([0-9]+)", said)
            if native and web:
                self.port, self.web_port = int(native.group(1)), int(web.group(1))
                return
            time.sleep(0.05)
        self.close()
        raise AssertionError("the lobby named no ports; it said: " + said)

    def said(self):
        self.err.seek(0)
        return self.err.read().decode("utf-8", "replace")

    def address(self):
        return "127.0.0.1:%d" % self.port

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.err.close()


def listed_host(reference, lobby, script, web=True):
    return page_peers.NativeHost(reference.program, reference.game_dir, script,
                                 extra=("--lobby", lobby.address()), web=web)


def native_list(reference, lobby):
    """The codes the native --list prints, in its order."""
    out = subprocess.run([reference.program, "--list", "--lobby", lobby.address()],
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=20, check=True)
    return [line.split()[0] for line in out.stdout.decode().splitlines() if line.strip()]


def page_codes(page):
    listed = page.browser.evaluate("korvalidy.lobby()")
    return [s["code"] for s in listed["sessions"]] if listed else None


# The sessions the page's list has, and the rows the form shows.
_LISTED = """[korvalidy.lobby(), Array.from(document.querySelectorAll('#lobby-sessions li'))
    .map(li => li.dataset.code)]"""


def wait_listed(page, codes, what, timeout=20):
    page.browser.poll(_LISTED, lambda l: l[0] and sorted(s["code"] for s in l[0]["sessions"])
                      == sorted(l[1]) == sorted(codes), timeout, what)


def open_page(page, query):
    page.browser.navigate(page.server.url("index.html?" + query), 120)
    page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                      lambda s: s in ("running", "ended"), 120, "the page to start")


def check_list(page, reference):
    lobby = Lobby(reference.lobby_program)
    staying = leaving = None
    try:
        staying = listed_host(reference, lobby, LISTED_HOST)
        leaving = listed_host(reference, lobby, LEAVING_HOST)
        open_page(page, "lobby=127.0.0.1:%d" % lobby.web_port)
        codes = [staying.code, leaving.code]
        wait_listed(page, codes, "the page's list of both sessions")
        if sorted(page_codes(page)) != sorted(native_list(reference, lobby)):
            raise AssertionError("the page lists %r, the native --list %r"
                                 % (page_codes(page), native_list(reference, lobby)))
        listed = page.browser.evaluate("korvalidy.lobby()")
        for s in listed["sessions"]:
            if s["seat"] != "free" or s["peers"] != 0 or not s["version"]:
                raise AssertionError("a session without peers should be listed with its seat "
                                     "free, no peers and a version: %r" % s)
        if "(open sessions)" not in listed["status"]:
            raise AssertionError("the list's line should say the open sessions: %r"
                                 % listed["status"])
        rows = page.browser.evaluate(
            "Array.from(document.querySelectorAll('#lobby-sessions li')).map(li => "
            "[li.dataset.code, li.querySelectorAll('button').length, li.textContent])")
        if sorted(r[0] for r in rows) != sorted(codes) or any(r[1] != 2 for r in rows):
            raise AssertionError("each session should have its row with two buttons: %r" % rows)

        # The host that leaves goes from the list as it refreshes, the other stays.
        leaving.program_signal(signal.SIGTERM)
        leaving.process.wait(20)
        wait_listed(page, [staying.code], "the list without the host that left")

        # The keyboard reaches a session's button, and its Enter watches the session. A panel
        # folded behind the menu button opens first, as a player would open it.
        page.browser.evaluate("document.body.classList.contains('folded') && "
                              "!document.body.classList.contains('open') && "
                              "document.getElementById('menu').click()")
        page.browser.evaluate(
            "document.querySelector('#lobby-sessions li[data-code=\"%s\"] "
            "button[data-role=watch]').focus()" % staying.code)
        focused = page.browser.evaluate("[document.activeElement.dataset.role, "
                                        "document.body.className]")
        if focused[0] != "watch":
            raise AssertionError("the session's watch button should take the focus: %r"
                                 % focused)
        keys.press(page.browser, "Enter")
        page.browser.poll("location.search", lambda s: "watch=" + staying.code in s, 10,
                          "the page going to watch the session")
        page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                          lambda s: s in ("running", "ended"), 120, "the watching page")
        page.browser.poll("korvalidy.session()",
                          lambda s: s.startswith("зритель") and "напрямую (direct)" in s, 30,
                          "the page's line naming it a watcher on the direct path")
        host_text, host_picture = staying.wait()
        status, end_line = page_peers.wait_ended(page, 30)
        page_peers.check_host_ended(status, end_line, "the watcher of a listed session")
        page_peers.check_same_end(page, host_text, host_picture, "watching a listed session")
    finally:
        for host in (staying, leaving):
            if host:
                host.close()
        lobby.close()

    # The lobby gone, the list says so plainly.
    open_page(page, "lobby=127.0.0.1:%d" % lobby.web_port)
    page.browser.poll("korvalidy.lobby()", lambda l: l and "не отвечает (the lobby does not "
                      "answer)" in l["status"] and not l["sessions"], 20,
                      "the list saying the lobby does not answer")


def check_relay(page, reference):
    lobby = Lobby(reference.lobby_program)
    host = None
    try:
        host = listed_host(reference, lobby, RELAYED_HOST, web=False)
        open_page(page, "lobby=127.0.0.1:%d&join=%s" % (lobby.web_port, host.code.lower()))
        page.browser.poll(
            "korvalidy.session()",
            lambda s: s.startswith("игрок") and "через лобби (relayed)" in s and re.search(
                r"до ведущего [0-9]+ мс", s), 30,
            "the page's line naming it the player on the relayed path, with the round trip")
        host_text, host_picture = host.wait()
        status, end_line = page_peers.wait_ended(page, 30)
        page_peers.check_host_ended(status, end_line, "the relayed player")
        page_peers.check_same_end(page, host_text, host_picture, "the relayed session")
        if journal_checks.page_journal(page) != host.journal():
            raise AssertionError("a relayed page's journal should be the host's")
        if "relaying 127.0.0.1" not in lobby.said():
            raise AssertionError("the lobby did not say it relayed the page: " + lobby.said())
        if "the player joined" not in host.said():
            raise AssertionError("the host did not say the page joined: " + host.said())
    finally:
        if host:
            host.close()
        lobby.close()
