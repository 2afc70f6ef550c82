"""Headless Chromium driven through the DevTools protocol over --remote-debugging-pipe.

Chromium reads commands from its fd 3 and writes replies and events to its fd 4, each one a
JSON message ended by a NUL byte. Plain pipes need no websocket library and no network: the
standard library is all the browser test and the benchmarks need.
"""

import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


_PR_SET_PDEATHSIG = 1


class DevToolsError(Exception):
    pass


def find_chromium():
    """The browser to use: $KORVALIDY_CHROMIUM, else `chromium` on PATH; None when neither."""
    named = os.environ.get("KORVALIDY_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    return shutil.which("chromium")


# How Chromium draws: "none" with no GPU process drawing (the tests' way, the lightest), or
# "software" through ANGLE on SwiftShader, software GL as on a machine without a usable GPU
# (the web benchmarks measure both).
GL_FLAGS = {
    "none": ["--disable-gpu"],
    "software": ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
}


def chromium_flags(profile, gl="none"):
    # Without the background-networking flags Chromium keeps reaching for update and sync
    # servers, which a closed network refuses; the sandbox needs a user that is not root.
    flags = [
        "--headless",
        *GL_FLAGS[gl],
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-default-apps",
        "--disable-extensions",
        "--mute-audio",
        "--window-size=1000,800",
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile,
    ]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


class Browser:
    """One Chromium with a fresh profile, and one page target attached in flat mode."""

    def __init__(self, executable, log_path=None, gl="none"):
        self.profile = tempfile.mkdtemp(prefix="korvalidy-chromium-")
        self._next_id = 0
        self._buffer = b""
        self._events = []
        self.console = []  # the page's console lines and uncaught exceptions, the latest last
        self.session = None
        # Chromium's fd 3 is the read end of our command pipe, its fd 4 the write end of
        # our reply pipe. The other ends stay with us and are closed in the child.
        cmd_read, self._cmd_write = os.pipe()
        self._reply_read, reply_write = os.pipe()
        keep = (cmd_read, reply_write, self._cmd_write, self._reply_read)

        libc = ctypes.CDLL(None, use_errno=True)

        def map_fds():
            # Should this process die without its finally blocks (a killed test), the browser
            # goes with it instead of idling on.
            libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
            # Through fds 100 and 101 first, so that placing 3 and 4 cannot overwrite a pipe
            # end that happened to get one of those numbers.
            os.dup2(cmd_read, 100)
            os.dup2(reply_write, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)
            for fd in set(keep) | {100, 101}:
                if fd not in (3, 4):
                    os.close(fd)

        self._log = open(log_path or os.devnull, "wb")
        self.process = subprocess.Popen(
            [executable, *chromium_flags(self.profile, gl), "about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=self._log,
            preexec_fn=map_fds,
            close_fds=False,
            start_new_session=True,  # its own process group: every helper process goes with it
        )
        os.close(cmd_read)
        os.close(reply_write)

    # --- the wire -------------------------------------------------------------------------

    def _send(self, method, params=None, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = memoryview(json.dumps(message).encode() + b"\0")
        while data:
            data = data[os.write(self._cmd_write, data) :]
        return self._next_id

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self._reply_read], [], [], left)
            if not ready:
                return None
            chunk = os.read(self._reply_read, 1 << 20)
            if not chunk:
                raise DevToolsError(
                    "Chromium closed its DevTools pipe (exit status %s)" % self.process.poll()
                )
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        message = json.loads(raw)
        line = _console_line(message)
        if line:
            self.console = self.console[-199:] + [line]
        return message

    def call(self, method, params=None, timeout=30, session=...):
        """Sends a command (to the page unless `session` says otherwise) and waits for its
        reply; events read meanwhile are kept for wait_event."""
        session = self.session if session is ... else session
        wanted = self._send(method, params, session)
        deadline = time.monotonic() + timeout
        while True:
            message = self._read_message(deadline)
            if message is None:
                raise DevToolsError("no reply to %s within %g s" % (method, timeout))
            if message.get("id") == wanted:
                if "error" in message:
                    raise DevToolsError("%s failed: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self._keep_event(message)

    def _keep_event(self, message):
        # Only the latest matter to wait_event; a long poll must not pile them up.
        self._events = self._events[-999:] + [message]

    def wait_event(self, method, timeout=30):
        """The first event `method` of the page seen since the last call to forget_events."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self._events):
                if event["method"] == method:
                    return self._events.pop(i).get("params", {})
            message = self._read_message(deadline)
            if message is None:
                raise DevToolsError("no %s event within %g s" % (method, timeout))
            if "method" in message:
                self._keep_event(message)

    def forget_events(self):
        self._events.clear()

    # --- the page -------------------------------------------------------------------------

    def open_page(self):
        """Attaches to the page Chromium opened with about:blank and enables what we use."""
        targets = self.call("Target.getTargets", session=None)["targetInfos"]
        pages = [t for t in targets if t["type"] == "page"]
        if pages:
            target = pages[0]["targetId"]
        else:
            target = self.call("Target.createTarget", {"url": "about:blank"}, session=None)[
                "targetId"
            ]
        self.session = self.call(
            "Target.attachToTarget", {"targetId": target, "flatten": True}, session=None
        )["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        # A headless page has no window focus of its own; emulated focus gives it what a
        # player's foreground tab has, so focus events and document.hasFocus() behave.
        self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def navigate(self, url, timeout=60):
        self.forget_events()
        reply = self.call("Page.navigate", {"url": url}, timeout=timeout)
        if reply.get("errorText"):
            raise DevToolsError("loading %s failed: %s" % (url, reply["errorText"]))
        self.wait_event("Page.loadEventFired", timeout)

    def reload(self, timeout=60):
        self.forget_events()
        self.call("Page.reload", {"ignoreCache": False}, timeout=timeout)
        self.wait_event("Page.loadEventFired", timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression in the page (promises awaited)."""
        reply = self.call(
            "Runtime.evaluate",
            {"expression": expression, "returnByValue": True, "awaitPromise": True},
            timeout=timeout,
        )
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError("%s threw: %s" % (expression[:80], text))
        return reply["result"].get("value")

    def poll(self, expression, accept, timeout, what, interval=0.1):
        """Evaluates `expression` until `accept(value)`; on timeout says what was seen last."""
        deadline = time.monotonic() + timeout
        value = None
        while True:
            try:
                value = self.evaluate(expression)
                if accept(value):
                    return value
            except DevToolsError as error:
                value = "error: %s" % error
            if time.monotonic() >= deadline:
                raise AssertionError(
                    "waited %g s for %s; last seen: %r" % (timeout, what, shorten(value))
                )
            time.sleep(interval)

    # --- the end --------------------------------------------------------------------------

    def close(self):
        """Asks Chromium to quit, then kills its whole process group; removes the profile."""
        try:
            if self.process.poll() is None:
                try:
                    self.call("Browser.close", timeout=5, session=None)
                except (DevToolsError, OSError):
                    pass
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass
        finally:
            # Renderer and helper processes that outlive the browser process stay in its
            # group; the group id is the browser's own pid, which we started.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            # Any helper that left the group still names our profile on its command line.
            for pid in _processes_naming(self.profile):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            if self.process.poll() is None:
                self.process.wait()
            for fd in (self._cmd_write, self._reply_read):
                try:
                    os.close(fd)
                except OSError:
                    pass
            self._log.close()
            shutil.rmtree(self.profile, ignore_errors=True)


def _processes_naming(profile):
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) != os.getpid():
            try:
                with open("/proc/%s/cmdline" % name, "rb") as f:
                    if profile.encode() in f.read():
                        found.append(int(name))
            except OSError:
                pass
    return found


def _console_line(message):
    params = message.get("params", {})
    if message.get("method") == "Runtime.consoleAPICalled":
        words = [str(a.get("value", a.get("description", ""))) for a in params.get("args", [])]
        return "console.%s: %s" % (params.get("type"), " ".join(words))
    if message.get("method") == "Runtime.exceptionThrown":
        details = params.get("exceptionDetails", {})
        text = details.get("exception", {}).get("description") or details.get("text")
        return "uncaught: %s" % text
    return None


def shorten(value, limit=400):
    text = repr(value) if not isinstance(value, str) else value
    return text if len(text) <= limit else text[:limit] + "…"
