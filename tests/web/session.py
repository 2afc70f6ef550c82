"""The page served and opened in a fresh headless Chromium, for the web benchmarks."""

import contextlib
import os
import time

import devtools
import keys
import page_server
from page import Page


@contextlib.contextmanager
def opened(page_dir, init_script=None, gl="none"):
    """Yields a Page on a fresh profile; Chromium and the server go when the block ends.
    `gl` is how Chromium draws (devtools.GL_FLAGS)."""
    server = page_server.PageServer(page_dir)
    browser = None
    try:
        browser = devtools.Browser(devtools.find_chromium(), gl=gl)
        browser.open_page()
        if init_script:
            browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": init_script})
        yield Page(browser, server)
    finally:
        if browser:
            browser.close()
        server.close()


def play_settings(page, stars, slowdown):
    """From the title menu through the settings screen, back at the title menu."""
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu", timeout=60)
    keys.press(page.browser, "Down", 4)
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Звезд будет:" in t, "the star count question")
    keys.type_text(page.browser, str(stars))
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Тормоза:" in t, "the slowdown question")
    keys.type_text(page.browser, str(slowdown))
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu again")
    page.browser.poll("korvalidy.saved()", bool, 10, "the settings saved in the browser")


def process_tree(root):
    """The pid `root` and all its descendants, from /proc."""
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                parents[int(name)] = _stat(int(name))[1]
            except OSError:
                pass
    tree, grew = {root}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return tree


def _stat(pid):
    with open("/proc/%d/stat" % pid) as f:
        text = f.read()
    # The command name may hold blanks and parentheses; the fields follow its last ')'.
    fields = text[text.rindex(")") + 2 :].split()
    ppid, utime, stime = int(fields[1]), int(fields[11]), int(fields[12])
    return utime + stime, ppid


def _kind(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            # Chromium rewrites its helpers' command lines into one blank-separated string.
            args = f.read().replace(b"\0", b" ").split()
    except OSError:
        return "?"
    for a in args:
        if a.startswith(b"--type="):
            kind = a[7:].decode()
            for b in args:
                if b.startswith(b"--utility-sub-type="):
                    return "utility:" + b.split(b".")[-1].decode()
            return kind
    return "browser"


def cpu_ticks(root):
    """{pid: (utime + stime in clock ticks, process kind)} over the tree under `root`."""
    ticks = {}
    for pid in process_tree(root):
        try:
            ticks[pid] = (_stat(pid)[0], _kind(pid))
        except OSError:
            pass
    return ticks


def cpu_percent(root, seconds):
    """Chromium's CPU over `seconds` in percent of one core: the total and by process kind.
    A process started meanwhile counts whole; one that ended meanwhile is lost (none do while
    a page idles)."""
    hz = os.sysconf("SC_CLK_TCK")
    before = cpu_ticks(root)
    time.sleep(seconds)
    after = cpu_ticks(root)
    by_kind = {}
    for pid, (t, kind) in after.items():
        used = t - before.get(pid, (0, kind))[0]
        by_kind[kind] = by_kind.get(kind, 0) + used
    scale = 100.0 / hz / seconds
    return sum(by_kind.values()) * scale, {k: v * scale for k, v in sorted(by_kind.items())}
