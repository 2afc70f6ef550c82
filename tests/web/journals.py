"""Journals that play anywhere: sessions recorded by the native program replay in the page to
the native program's last screen, and sessions recorded in the page replay natively, with
--headless --replay, to the page's last screen: the same text rows and the same picture, byte
for byte.

The native sessions run without frame pacing (slowdown 0), so that their replays in the page,
which keep the recorded pace, take only the seconds that were played.
"""

import os
import shutil
import subprocess
import tempfile

import native_reference
import pictures

# No frame pacing: the banner takes no time and a replay in the page lasts what was played.
UNPACED_SETUP = "Максимальное кол-во звезд:  750\r\nЗадержка:  0\r\n".encode("cp866")

# The duel: the hulls and speed typed, the top ship flown and fired with the mouse.
_DUEL = """\
wait 2.5
key Down 2
key Enter
wait 1
type 50
key Enter
type 60
key Enter
type 4
key Enter
wait 2
mouse -30 0
wait 1
mouse 2 0 1
wait 1
mouse 0 0 0
mouse 0 0 2
wait 1
mouse 0 0 0
wait 0.5
"""

# The title menu, left alone: short for a journal picked, long for one that is still replaying
# while the layout is looked at.
_TITLE_SHORT = "wait 2.5\n"
_TITLE_LONG = "wait 90\n"

SESSIONS = {
    "duel": ("a duel, the top ship on the mouse", _DUEL),
    "title": ("the title menu for a moment", _TITLE_SHORT),
    "title-long": ("the title menu for a minute and a half", _TITLE_LONG),
}  # fmt: skip


class Played:
    """What a native run left: its journal, last text rows, last picture and the game's files."""

    def __init__(self, status, err, journal, text, picture, files):
        self.status = status
        self.err = err
        self.journal = journal
        self.text = text
        self.picture = picture
        self.files = files


def _run(program, game_dir, options, setup=None, script=None, journal=None):
    scratch = tempfile.mkdtemp(prefix="korvalidy-web-journal-")
    try:
        native_reference._copy_content(game_dir, scratch)
        if setup is not None:
            with open(os.path.join(scratch, "setup.ini"), "wb") as f:
                f.write(setup)
        if script is not None:
            with open(os.path.join(scratch, "script.txt"), "w", encoding="utf-8") as f:
                f.write(script)
            options = ["--script", "script.txt", "--record", "journal.txt"] + options
        if journal is not None:
            with open(os.path.join(scratch, "replayed.journal"), "wb") as f:
                f.write(journal)
            options = ["--replay", "replayed.journal"] + options
        run = subprocess.run(
            [program, "--headless", "--dir", scratch, "--last-text", "last.txt",
             "--last-shot", "last.png"] + options,
            cwd=scratch, stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
        )  # fmt: skip

        def read(name):
            path = os.path.join(scratch, name)
            if not os.path.exists(path):
                return None
            with open(path, "rb") as f:
                return f.read()

        last_text = read("last.txt")
        return Played(
            run.returncode,
            run.stderr.decode(errors="replace"),
            read("journal.txt"),
            None if last_text is None else last_text.decode("utf-8"),
            pictures.read_png(os.path.join(scratch, "last.png")) if read("last.png") else None,
            {n: read(n) for n in ["setup.ini", "topscore.rec"] + [str(i) for i in range(10)]},
        )
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def record_native(program, game_dir, script):
    played = _run(program, game_dir, [], setup=UNPACED_SETUP, script=script)
    if played.status != 0 or not played.journal:
        raise RuntimeError("the native recording failed (status %d): %s"
                           % (played.status, played.err))
    return played


def replay_native(program, game_dir, journal):
    return _run(program, game_dir, [], journal=journal)


def record_campaign(journal_maker):
    """The campaign whose first battle the autopilot wins, saved and loaded again, recorded
    in-process by the native journal tests (no script could fly that battle): `journal_maker`
    is their program, which leaves the journal and its last screen where it is told to."""
    scratch = tempfile.mkdtemp(prefix="korvalidy-web-campaign-")
    try:
        run = subprocess.run(
            [journal_maker, "--gtest_filter=PlayedJournal.*"],
            env=dict(os.environ, KORVALIDY_KEEP_JOURNALS=scratch),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
        )  # fmt: skip
        kept = os.path.join(scratch, "campaign.journal")
        if run.returncode != 0 or not os.path.exists(kept):
            raise RuntimeError("the campaign's journal was not recorded (status %d): %s"
                               % (run.returncode, run.stdout.decode(errors="replace")[-2000:]))

        def read(name):
            with open(os.path.join(scratch, name), "rb") as f:
                return f.read()

        return Played(0, "", read("campaign.journal"), read("campaign.txt").decode("utf-8"),
                      pictures.read_png(os.path.join(scratch, "campaign.png")), {})
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


class NativeJournals:
    """Each session of SESSIONS recorded by the native program, and the campaign."""

    def __init__(self, program, game_dir, journal_maker):
        self.program = program
        self.game_dir = game_dir
        self.played = {name: record_native(program, game_dir, script)
                       for name, (_, script) in SESSIONS.items()}
        self.played["campaign"] = record_campaign(journal_maker)

    def serve(self, server):
        """Puts every journal at /journals/NAME.journal beside the page."""
        for name, played in self.played.items():
            server.extra["/journals/%s.journal" % name] = played.journal
        server.extra["/journals/damaged.journal"] = b"wait 3\nkey Enter\n"


def picture_difference(page_picture, native_picture):
    """None when the page's RGBA picture shows what the native RGB(A) picture shows; else
    where they first differ."""
    a, b = page_picture, native_picture
    for channel in range(3):
        if a.data[channel :: a.channels] != b.data[channel :: b.channels]:
            for p in range(pictures.WIDTH * pictures.HEIGHT):
                x, y = p % pictures.WIDTH, p // pictures.WIDTH
                if a.rgb(x, y) != b.rgb(x, y):
                    return "first at (%d, %d): the page shows %s, natively %s" % (
                        x, y, a.rgb(x, y), b.rgb(x, y))
    return None
