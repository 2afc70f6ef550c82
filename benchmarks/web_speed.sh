#!/usr/bin/env bash
# The WebAssembly build's speed in headless Chromium against the native program.
#
#   benchmarks/web_speed.sh [--runs N] [--seconds S]
#
# Sizes: the shipped page's korvalidy.wasm, .js and .data, raw and gzip -9.
#
# The page is the speed benchmark's build of it (web.sh makes both): the same program with
# the counters of benchmarks/web/page_counters.cpp watching its backend, which the shipped
# page does not carry. stats() below is the sampler's reading of them.
#
# Start: from the navigation's start to the load event and to the first present (the
# counters' own clock reading at the first present, and our own sampler's first sight of
# stats().presents > 0), on a fresh profile and again after a reload.
#
# Battle speed: a battle frame at slowdown 0 makes exactly two polls (readControls reads the
# scan code and the typed key once each; nothing else in the frame polls and waitFrame
# returns at once), so frames per second are stats().turns per second / 2. The settings
# screen is played first to set slowdown 0, then a practice battle runs with no key held. A
# sampler in the page reads stats() and the armour on the status panel each time the game
# hands the browser its turn (about every 1/60 s while a battle runs); the rate is the turns
# between consecutive samples that both show the battle with armour left, over their time.
# A ship standing still lives only some thousands of frames (in battle 5 fewer still), a
# few of those slices, so the battle is run --runs times (each a fresh start of the page)
# and the intervals of all runs are added up. Battle 5 is mostly over within the slice it
# starts in, so its page figure is often missing or rests on one interval; an estimate is
# printed beside it, marked as such: battle 1's page figure times bench_battle's battle 5 /
# battle 1. (Chromium's CPU throttling does not stretch a battle fairly: its timers slow
# down too.) A bomb of battle 5 stuns the ship for 20 frames that poll nothing, and a ship
# standing still is hit often, so there turns / 2 counts fewer frames than ran: a lower
# bound.
#
# Whole battles: the counters also time the backend's longest stretch of busy turns, the
# battle itself at slowdown 0 (stats().longestBusy: its turns after the first 64,
# the milliseconds they took, the page's own turns to the browser included). The battle is run
# --runs times, the turns and milliseconds added up, and set beside bench_battle's
# BattleStandingStill: the same battle with nobody at the controls, natively, in polls per
# second. Polls against polls, so the stunned frames count the same on both sides; this is
# the page / native ratio for battles 1 and 5.
#
# The two polls are checked natively from outside: a headless battle at slowdown 0 with Ctrl
# held, a screenshot after each poll; the laser beam climbs 20 pixels a frame.
#
# Native: the same battle, headless, slowdown 0, no key held, timed from outside: two runs
# that differ only in how long they wait (2 and 60 s of the virtual clock, which advances
# 1 ms per poll: 58000 polls, 29000 frames, the ship alive all along), the median of 11
# runs each; and bench_battle's frames/s for battles 1 and 5 (an autopilot flying a strong
# ship: more drawing than a ship standing still).
#
# The pages come from build-web/ and build-web-bench/ (run ./web.sh first), or
# $KORVALIDY_WEB_DIR and $KORVALIDY_WEB_BENCH_DIR;
# the native program from build-webtest/ (built when missing) or $KORVALIDY_BUILD.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

seconds=20
runs=10
while [ "$#" -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) echo "web_speed.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

# shellcheck source=benchmarks/web_page.sh
source "$root/benchmarks/web_page.sh"
require_page web_speed.sh
shipped_dir="$page_dir"
require_page web_speed.sh bench
tree="${KORVALIDY_BUILD:-$root/build-webtest}"
if [ -z "${KORVALIDY_BUILD:-}" ]; then
    cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$tree" -j "$(nproc 2>/dev/null || echo 2)" \
        --target korvalidy korvalidy_content bench_battle >/dev/null
fi

echo "Sizes (bytes): raw, gzip -9"
for f in korvalidy.wasm korvalidy.js korvalidy.data; do
    printf '  %-15s %9d %9d\n' "$f" "$(stat -c %s "$shipped_dir/$f")" "$(gzip -9c "$shipped_dir/$f" | wc -c)"
done

PYTHONPATH="$root/tests/web" PYTHONDONTWRITEBYTECODE=1 exec python3 - \
    "$page_dir" "$seconds" "$tree" "$runs" <<'PY'
import contextlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import pictures
import session

page_dir, seconds, tree, runs = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4])

# Runs in every document before the page's own scripts: reads the counters (stats()), notes
# when the first present is seen and, in a battle page, samples the counters and the armour
# left.
SAMPLER = r"""
window.__stats = function () {
  const k = window.korvalidy, m = window.Module;
  if (!k || k.state() === 'loading') {
    return {turns: 0, presents: 0, firstPresentMs: null, longestBusy: {turns: 0, ms: 0}};
  }
  const first = m._korv_bench_first_present_ms();
  return {
    turns: m._korv_bench_turns(),
    presents: m._korv_bench_presents(),
    firstPresentMs: first < 0 ? null : first,
    // The longest run of turns with no idle one among them, and how long it took.
    longestBusy: {turns: m._korv_bench_longest_busy_turns(), ms: m._korv_bench_longest_busy_ms()}
  };
};
window.__firstPresent = null;
window.__samples = [];
(function sample() {
  const k = window.korvalidy;
  if (k && k.state() === 'running') {
    const now = performance.now(), s = window.__stats();
    if (s.presents > 0 && window.__firstPresent === null) window.__firstPresent = now;
    if (location.search.includes('battle') && window.__samples.length < 100000) {
      const rows = k.text().split('\n');
      const armour = /(\d+) \/ \d+/.exec(rows[2] || '');
      const inBattle = (rows[4] || '').includes('Враг:');
      window.__samples.push([now, s.turns, s.presents, inBattle && armour ? +armour[1] : -1]);
    }
  }
  setTimeout(sample, 0);
})();
"""

START = """(() => {
  const n = performance.getEntriesByType('navigation')[0];
  return {load: n ? n.loadEventStart : null, sampled: window.__firstPresent,
          page: window.__stats().firstPresentMs};
})()"""


def ms(value):
    return "-" if value is None else "%.0f ms" % value


def start_times(page, label):
    page.browser.poll("window.__firstPresent", lambda v: v is not None, 60, "a first present")
    t = page.browser.evaluate(START)
    print("  %-22s load event %8s, first present %8s (the counters' %s)"
          % (label, ms(t["load"]), ms(t["sampled"]), ms(t["page"])))


def battle_intervals(page, battle):
    """One run of the battle: the (turns, seconds) between consecutive samples that both
    show the battle with armour left."""
    page.start("?arg=--battle&arg=%d" % battle)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        last = page.browser.evaluate("window.__samples.length ? window.__samples.at(-1) : null")
        if last and last[3] == 0:
            break
        time.sleep(0.25)
    samples = page.browser.evaluate("window.__samples")
    pairs = zip(samples, samples[1:])
    return [(b[1] - a[1], (b[0] - a[0]) / 1000) for a, b in pairs if a[3] > 0 and b[3] > 0]


def battle_rate(page, battle):
    """Frames per second over all runs' intervals: a ship standing still lives only some
    thousands of frames, a few of the page's slices, so many short battles add up."""
    intervals = []
    for _ in range(runs):
        intervals += battle_intervals(page, battle)
    turns = sum(n for n, _ in intervals)
    span = sum(t for _, t in intervals)
    return (turns / span / 2 if span > 0 else None), len(intervals), span


def busy_stretch(page, battle):
    """Polls per second over whole battles: the page's longest busy stretch of each run."""
    turns = ms = 0
    for _ in range(runs):
        page.start("?arg=--battle&arg=%d" % battle)
        deadline, last = time.monotonic() + seconds, None
        while time.monotonic() < deadline:
            seen = page.browser.evaluate("window.__stats().longestBusy")
            if seen == last and seen["turns"] > 0:
                break  # the battle is over: the stretch stopped growing
            last = seen
            time.sleep(0.5)
        turns += last["turns"]
        ms += last["ms"]
    return (turns / ms * 1000 if ms > 0 else None), turns, ms


def page_figures():
    print("Start, from the navigation's start:")
    with session.opened(page_dir, SAMPLER) as page:
        page.start()
        start_times(page, "fresh profile")
        page.reload()
        start_times(page, "reload")
        session.play_settings(page, 750, 0)
        rates, stretches = {}, {}
        for battle in (1, 5):
            rates[battle] = battle_rate(page, battle)
            stretches[battle] = busy_stretch(page, battle)
    return rates, stretches


@contextlib.contextmanager
def native_scratch():
    """A scratch copy of the native content with slowdown 0 in its setup.ini."""
    scratch = tempfile.mkdtemp(prefix="korvalidy-native-speed-")
    try:
        for name in os.listdir(os.path.join(tree, "game")):
            shutil.copy(os.path.join(tree, "game", name), scratch)
        with open(os.path.join(scratch, "setup.ini"), "wb") as f:
            f.write("Максимальное кол-во звезд: 750 \r\nЗадержка: 0 \r\n".encode("cp866"))
        yield scratch
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def native_battle_1():
    program = os.path.join(tree, "korvalidy")
    with native_scratch() as scratch:
        times = {}
        for wait in (2, 60):
            with open(os.path.join(scratch, "s%d.txt" % wait), "w") as f:
                f.write("wait %d\nquit\n" % wait)
            timings = []
            for _ in range(11):
                t = time.perf_counter()
                subprocess.run([program, "--headless", "--dir", scratch, "--script",
                                os.path.join(scratch, "s%d.txt" % wait), "--battle", "1"],
                               check=True, stdin=subprocess.DEVNULL)
                timings.append(time.perf_counter() - t)
            times[wait] = statistics.median(timings)
        return 29000 / (times[60] - times[2])


def native_turns_per_frame():
    """Checks the two polls a frame from outside: headless, slowdown 0, Ctrl held, a
    screenshot after every poll (the virtual clock's 1 ms); the laser beam climbs 20 pixels
    a frame, so the polls between its steps are the polls of a frame."""
    program = os.path.join(tree, "korvalidy")
    with native_scratch() as scratch:
        shots = 9
        with open(os.path.join(scratch, "s.txt"), "w") as f:
            f.write("wait 3\ndown Ctrl\n")
            f.write("".join("shot s%d.png\nwait 0.001\n" % i for i in range(shots)) + "quit\n")
        subprocess.run([program, "--headless", "--dir", scratch, "--script",
                        os.path.join(scratch, "s.txt"), "--battle", "1"],
                       check=True, stdin=subprocess.DEVNULL)
        tops = []
        for i in range(shots):
            pic = pictures.read_png(os.path.join(scratch, "s%d.png" % i))
            ys = [y for y in range(pictures.ABOVE_SHIP) if pic.rgb(141, y) == pictures.WHITE]
            tops.append(min(ys) if ys else None)
        steps = sum(1 for a, b in zip(tops, tops[1:]) if a is not None and b == a - 20)
        return (shots - 1) / steps if steps else None


def bench_battle():
    """bench_battle's figures by name: frames/s of Battle/N, and frames/s and polls/s of
    BattleStandingStill/N, for battles 1 and 5."""
    out = subprocess.run([os.path.join(tree, "benchmarks", "bench_battle"),
                          "--benchmark_filter=^Battle(StandingStill)?/(1|5)/"],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        name = re.match(r"(Battle\w*/\d)/", line)
        for counter, value, unit in re.findall(r"(frames/s|polls/s)=([\d.]+)([kM]?)/s", line):
            figures[(name.group(1), counter)] = float(value) * {"": 1, "k": 1e3, "M": 1e6}[unit]
    return figures


rates, stretches = page_figures()
polls = native_turns_per_frame()
native_1 = native_battle_1()
bench = bench_battle()
print("Native polls per battle frame at slowdown 0 (the laser's steps): %s"
      % ("%.2f" % polls if polls else "not seen"))
print("Battle frames per second at slowdown 0, no key held (page: turns/s / 2, sampled):")
rate, n, span = rates[1]
if rate is None:
    print("  battle 1 page: over before it could be sampled in %d runs" % runs)
else:
    print("  battle 1 page:     %10.0f frames/s over %.3f s in %d intervals of %d runs"
          % (rate, span, n, runs))
print("  battle 1 native headless, ship standing still:     %10.0f frames/s" % native_1)
if rate:
    print("  page / native, battle 1 standing still: %.2f" % (rate / native_1))
print("Whole battles, ship standing still, polls per second (page: its longest busy stretch):")
for battle in (1, 5):
    page_rate, turns, ms_total = stretches[battle]
    native = bench.get(("BattleStandingStill/%d" % battle, "polls/s"))
    frames = bench.get(("BattleStandingStill/%d" % battle, "frames/s"))
    line = "  battle %d page: %s polls/s (%d polls in %.1f ms over %d runs)" % (
        battle, "%10.0f" % page_rate if page_rate else "-", turns, ms_total, runs)
    if native:
        line += "; native %10.0f polls/s (%.0f frames/s)" % (native, frames or 0)
    if native and page_rate:
        line += "; page / native %.2f" % (page_rate / native)
    print(line)
for battle in (1, 5):
    autopilot = bench.get(("Battle/%d" % battle, "frames/s"))
    if autopilot:
        print("  battle %d native bench_battle (autopilot): %10.0f frames/s" % (battle, autopilot))
PY
