"""The browser test's checks of journals in the page: replays of native journals (fetched,
picked, refused), and the page's own journal, downloaded and replayed natively."""

import base64
import os
import shutil
import tempfile
import time
import urllib.parse

import journals
import keys
import pictures
from journals import picture_difference, replay_native
from page import rows_report as page_rows
from page import text_difference

# What the page's ended line says after a replay that reached its journal's end.
PLAYED_TO_THE_END = "проигран до конца"


def cp866(data):
    return None if data is None else bytes(data).decode("cp866")


def wait_ended(page, what, timeout=90):
    page.browser.poll("typeof korvalidy === 'undefined' ? '' : korvalidy.state()",
                      lambda s: s == "ended", timeout, what)
    return page.browser.evaluate("korvalidy.exitStatus()")


def same_screen(what, text, picture, want_text, want_picture):
    """Fails unless the text rows and the picture are the wanted ones."""
    if text != want_text:
        raise AssertionError("%s: other text rows\n%s" % (what, text_difference(want_text, text)))
    difference = picture_difference(picture, want_picture)
    if difference:
        raise AssertionError("%s: another picture, %s" % (what, difference))


def ended_line(page):
    return page.browser.evaluate("document.getElementById('ended-text').textContent")


def check_native_journals(page, reference):
    """Native journals replay in the page to the native last screen, the page's own input
    ignored, the player's files in the browser's storage untouched."""
    # The player's settings, as the page plays with them (it writes them at its first start).
    page.start()
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu", timeout=60)
    own_setup = page.read_file("setup.ini")
    if own_setup in (None, journals.UNPACED_SETUP):
        raise AssertionError("the player's setup.ini should differ from the journals': %r"
                             % own_setup)
    for name in ("campaign", "duel"):
        played = reference.journals.played[name]
        what = "the native journal of %s, replayed in the page" % name
        page.start("?replay=/journals/%s.journal" % name)
        if page.browser.evaluate("korvalidy.replaying()") != name + ".journal":
            raise AssertionError("%s: korvalidy.replaying() is %r"
                                 % (what, page.browser.evaluate("korvalidy.replaying()")))
        # A player's keys and a click do nothing to a replay.
        for key in ("Enter", "Down", "Escape", "Ctrl"):
            keys.press(page.browser, key)
        status = wait_ended(page, "the end of " + what)
        if status != 0 or PLAYED_TO_THE_END not in ended_line(page):
            raise AssertionError("%s ended with status %r: %s" % (what, status, ended_line(page)))
        same_screen(what, page.text(), page.picture(), played.text, played.picture)
        kept = page.read_file("setup.ini")
        stored = page.stored_file("setup.ini")
        if kept != own_setup or (stored is not None and bytes(stored) != own_setup):
            raise AssertionError("%s: the replay changed the player's setup.ini from %r to %r "
                                 "(stored: %r)" % (what, cp866(own_setup), cp866(kept),
                                                   cp866(stored)))


def check_replay_refusals(page, reference):
    """A journal from another site, one that is not there and one that is damaged end the page
    with a message saying so, the game never started on it."""
    other_site = "http://localhost:%d/journals/duel.journal" % page.server.port
    cases = [
        ("another site", other_site, "from the page's own site"),
        ("a missing journal", "/journals/missing.journal", "cannot fetch the journal"),
        ("a damaged journal", "/journals/damaged.journal", "damaged.journal:1: not a journal"),
    ]
    for what, address, message in cases:
        page.browser.navigate(page.server.url("index.html?replay=" +
                                              urllib.parse.quote(address, safe="")), 120)
        status = wait_ended(page, "the end of the page with " + what)
        line = ended_line(page)
        if status != 1 or message not in line:
            raise AssertionError("with %s (?replay=%s) the page should end with status 1 and "
                                 "say %r; it ended with %r: %s" % (what, address, message,
                                                                  status, line))


def pick(page, path):
    """The page's button's file input given the file, as a player's choice gives it."""
    document = page.browser.call("DOM.getDocument")["root"]["nodeId"]
    node = page.browser.call("DOM.querySelector",
                             {"nodeId": document, "selector": "#journal-file"})["nodeId"]
    page.browser.call("DOM.setFileInputFiles", {"files": [path], "nodeId": node})


def drop(page, path):
    """The file dragged from elsewhere and dropped on the picture."""
    data = {"items": [], "files": [path], "dragOperationsMask": 1}
    for kind in ("dragEnter", "dragOver", "drop"):
        page.browser.call("Input.dispatchDragEvent", {"type": kind, "x": 300, "y": 200,
                                                      "data": data})


def check_picked_journal(page, reference):
    """A journal picked with the page's button, or dropped on the page, replays as one
    fetched does."""
    played = reference.journals.played["title"]
    scratch = tempfile.mkdtemp(prefix="korvalidy-web-picked-")
    try:
        for how, give, name in [("picked", pick, "picked title.journal"),
                                ("dropped", drop, "dropped.journal")]:
            path = os.path.join(scratch, name)
            with open(path, "wb") as f:
                f.write(played.journal)
            page.start()
            page.browser.forget_events()
            give(page, path)
            page.browser.wait_event("Page.loadEventFired", 60)
            what = "the %s journal" % how
            status = wait_ended(page, "the end of %s's replay" % what)
            if status != 0 or PLAYED_TO_THE_END not in ended_line(page):
                raise AssertionError("%s ended with status %r: %s"
                                     % (what, status, ended_line(page)))
            named = page.browser.evaluate("korvalidy.replaying()")
            if named != name:
                raise AssertionError("%s replays as %r, not %r" % (what, named, name))
            same_screen(what, page.text(), page.picture(), played.text, played.picture)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def page_journal(page):
    value = page.browser.evaluate(
        "(() => { const j = korvalidy.journal(); return j && Array.from(j); })()")
    return None if value is None else bytes(value)


def settled_screen(page, timeout=10):
    """The text rows and picture once the screen has stopped changing for half a second."""
    last = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = page.text()
        if now == last:
            return now, page.picture()
        last = now
        time.sleep(0.5)
    raise AssertionError("the screen kept changing for %g s" % timeout)


def download_journal(page, directory):
    """Clicks the page's journal button; the bytes of the file the browser saved."""
    page.browser.call("Browser.setDownloadBehavior",
                      {"behavior": "allow", "downloadPath": directory}, session=None)
    page.browser.evaluate("document.getElementById('journal-save').click()")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        done = [n for n in os.listdir(directory) if not n.endswith(".crdownload")]
        if done:
            if not done[0].endswith(".journal"):
                raise AssertionError("the journal downloaded as %r" % done[0])
            with open(os.path.join(directory, done[0]), "rb") as f:
                return f.read()
        time.sleep(0.1)
    raise AssertionError("no journal was downloaded within 20 s")


def check_page_journal(page, reference):
    """The page's journal, taken during its session and downloaded at its end, replays
    natively to the screen the page showed then: the settings changed, a campaign's first
    battle flown, fired and given up, the title menu, the farewell."""
    page.start()
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu", timeout=60)
    keys.press(page.browser, "Down", 4)
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Звезд будет:" in t, "the star count question")
    keys.type_text(page.browser, "300")
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Тормоза:" in t, "the slowdown question")
    # Frame pacing, so that the battle lasts the second it is flown.
    keys.type_text(page.browser, "1")
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu after the settings")
    keys.press(page.browser, "Enter")  # the menu is back at its first entry
    page.wait_text(lambda t: "Пробел" in t, "the intro's first page")
    keys.press(page.browser, "Space")
    page.wait_text(lambda t: "1 - Выполнять задание" in t, "the HQ")
    keys.press(page.browser, "1")
    page.wait_text(lambda t: "З А Д А Н И Е   1" in t, "the first briefing")
    keys.press(page.browser, "Enter")
    page.wait_text(lambda t: "Лазер:" in t, "the first battle's status panel")
    keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
    time.sleep(0.5)
    keys.press(page.browser, "Left", modifiers=keys.CTRL)
    time.sleep(0.5)
    keys.key_up(page.browser, "Ctrl")
    keys.press(page.browser, "Escape")
    page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu after the battle")
    text, picture = settled_screen(page)
    same_cut_replayed(reference, "the title menu", page_journal(page), text, picture)

    keys.press(page.browser, "Down", 6)
    keys.press(page.browser, "Enter")
    wait_ended(page, "the game's end after the exit entry")
    scratch = tempfile.mkdtemp(prefix="korvalidy-web-download-")
    try:
        downloaded = download_journal(page, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if downloaded != page_journal(page):
        raise AssertionError("the downloaded journal is not korvalidy.journal()")
    replayed = replay_native(reference.journals.program, reference.journals.game_dir, downloaded)
    if replayed.status != 0:
        raise AssertionError("the page's journal replays natively with status %d: %s"
                             % (replayed.status, replayed.err))
    same_screen("the page's whole journal, replayed natively", replayed.text, replayed.picture,
                page.text(), page.picture())
    for name in ("setup.ini", "topscore.rec"):
        if replayed.files[name] != page.read_file(name):
            raise AssertionError("after the native replay %s holds %r, in the page %r"
                                 % (name, cp866(replayed.files[name]),
                                    cp866(page.read_file(name))))


def same_cut_replayed(reference, where, cut, text, picture):
    """Fails unless the journal `cut` while the page showed `text` and `picture` replays
    natively up to its end (status 3, a journal cut short) to that screen."""
    replayed = replay_native(reference.journals.program, reference.journals.game_dir, cut)
    if replayed.status != 3 or "replaying up to there" not in replayed.err:
        raise AssertionError("the journal taken at %s should replay natively up to its end, "
                             "status 3; status %d: %s" % (where, replayed.status, replayed.err))
    same_screen("the page's journal taken at %s, replayed natively" % where, replayed.text,
                replayed.picture, text, picture)


# The journal, text rows and picture in one evaluation: the game cannot run between them, so
# they show one moment of a battle whose screen never stands still.
_JOURNAL_WITH_SCREEN = """(() => {
  const base64 = b => {
    let s = '';
    for (let i = 0; i < b.length; i += 0x8000)
      s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const journal = korvalidy.journal();
  return {journal: journal && base64(journal), text: korvalidy.text(),
          picture: base64(korvalidy.picture())};
})()"""


def check_page_battle(page, reference):
    """A practice battle flown in the page (moved, fired with two weapons, paused) replays
    natively to the very frame the page showed when its journal was taken mid-flight."""
    page.start("?arg=--battle&arg=1")
    page.wait_text(lambda t: "Лазер:" in t, "the practice battle's status panel", timeout=60)
    browser = page.browser
    keys.key_down(browser, "Left")
    time.sleep(0.6)
    keys.key_up(browser, "Left")
    keys.key_down(browser, "Ctrl", modifiers=keys.CTRL)
    time.sleep(0.5)
    keys.press(browser, "Up", modifiers=keys.CTRL)  # on to the next weapon, the cannon
    time.sleep(0.5)
    keys.key_up(browser, "Ctrl")
    keys.press(browser, "3")  # the rocket launcher, a typed character where Up was a scan code
    keys.key_down(browser, "Ctrl", modifiers=keys.CTRL)
    time.sleep(0.5)
    keys.key_up(browser, "Ctrl")
    keys.press(browser, "P")
    time.sleep(1)
    keys.press(browser, "P")
    keys.key_down(browser, "Right")
    time.sleep(0.6)
    keys.key_up(browser, "Right")
    keys.press(browser, "Down", 3)
    time.sleep(0.5)
    taken = browser.evaluate(_JOURNAL_WITH_SCREEN)
    if "Ракеты:" not in taken["text"] or not taken["journal"]:
        raise AssertionError("the battle should still be on, with the rockets chosen and a "
                             "journal; the screen shows:\n"
                             + page_rows(taken["text"]))
    picture = pictures.Picture(base64.b64decode(taken["picture"]), 4)
    same_cut_replayed(reference, "the practice battle", base64.b64decode(taken["journal"]),
                      taken["text"], picture)

