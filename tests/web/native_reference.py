"""What the page must show and write, taken from the native program's headless runs.

Each run starts in a scratch copy of the built content (td.dat and the .shp pictures only,
so a game played in build/game cannot change what the page is compared with) and plays a
script; the page then has to reach the same text dumps and the same file bytes.
"""

import os
import shutil
import subprocess
import tempfile

import pictures

STARS = "1234"
SLOWDOWN = "0"

_TITLE = """\
wait 5
text title.txt
quit
"""

# Settings is the fifth title menu entry; each of the two questions takes a number and Enter.
_SETTINGS = """\
wait 5
key Down 4
key Enter
wait 1
text stars.txt
type {stars}
wait 0.5
text stars-typed.txt
key Enter
wait 1
text slowdown.txt
type {slowdown}
key Enter
wait 2
text back.txt
quit
""".format(stars=STARS, slowdown=SLOWDOWN)

# The last title menu entry ends the game after its farewell.
_EXIT = """\
wait 5
key Down 6
key Enter
wait 5
quit
"""

# A practice battle from the start, fully armed, its first weapon (the lasers) chosen.
_BATTLE = """\
wait 5
shot calm.png
down Ctrl
wait 0.2
shot firing.png
up Ctrl
quit
"""


def _copy_content(game_dir, scratch):
    for name in os.listdir(game_dir):
        if name == "td.dat" or name.endswith(".shp"):
            shutil.copy(os.path.join(game_dir, name), scratch)


def _play(program, game_dir, script, *options):
    """Plays `script` in a fresh scratch copy of the content; returns that directory."""
    scratch = tempfile.mkdtemp(prefix="korvalidy-web-native-")
    _copy_content(game_dir, scratch)
    with open(os.path.join(scratch, "script.txt"), "w", encoding="utf-8") as f:
        f.write(script)
    run = subprocess.run(
        [program, "--headless", "--dir", scratch, "--script", "script.txt", *options],
        cwd=scratch,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=120,
    )
    if run.returncode != 0:
        shutil.rmtree(scratch, ignore_errors=True)
        raise RuntimeError(
            "the native headless run failed (status %d): %s"
            % (run.returncode, run.stderr.decode(errors="replace"))
        )
    return scratch


def _read(scratch, name, binary=False):
    with open(os.path.join(scratch, name), "rb") as f:
        data = f.read()
    return data if binary else data.decode("utf-8")


def _refusal(program, option):
    """What the program says of a bad option, without the program's name before it."""
    run = subprocess.run([program, option], capture_output=True, timeout=60)
    if run.returncode != 2:
        raise RuntimeError("the native program took %s (status %d)" % (option, run.returncode))
    message = run.stderr.decode().strip().splitlines()[0]
    return message.split(": ", 1)[1] if message.startswith("korvalidy: ") else message


class NativeReference:
    def __init__(self, program, game_dir):
        title = _play(program, game_dir, _TITLE)
        settings = _play(program, game_dir, _SETTINGS)
        battle = _play(program, game_dir, _BATTLE, "--battle", "1")
        farewell = _play(program, game_dir, _EXIT, "--last-text", "last.txt")
        try:
            self.title = _read(title, "title.txt")
            self.default_setup = _read(title, "setup.ini", binary=True)
            self.stars_question = _read(settings, "stars.txt")
            self.stars_typed = _read(settings, "stars-typed.txt")
            self.slowdown_question = _read(settings, "slowdown.txt")
            self.back_to_title = _read(settings, "back.txt")
            self.setup = _read(settings, "setup.ini", binary=True)
            calm = pictures.read_png(os.path.join(battle, "calm.png"))
            firing = pictures.read_png(os.path.join(battle, "firing.png"))
            self.beams_calm = pictures.beam_columns(calm)
            self.beams_firing = pictures.beam_columns(firing)
            self.farewell = _read(farewell, "last.txt")
            self.unknown_option = _refusal(program, "--bogus")
        finally:
            for d in (title, settings, battle, farewell):
                shutil.rmtree(d, ignore_errors=True)
