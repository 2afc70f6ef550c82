#!/usr/bin/env bash
# The WebAssembly build's speed in headless Chromium against the native program.
#
#   benchmarks/web_speed.sh [--runs N] [--rounds R] [--seconds S]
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
# Battle speed, page against native, at slowdown 0 with nobody at the controls (the settings
# screen is played first to set slowdown 0): polls per second over whole battles. A battle
# frame at slowdown 0 makes exactly two polls (readControls reads the scan code and the typed
# key once each; checked natively from outside: a headless battle with Ctrl held, a
# screenshot after each poll, the laser beam climbing 20 pixels a frame). The page's
# counters time its backend's longest stretch of busy turns, which is the battle itself
# (stats().longestBusy: its turns after the first 64, the milliseconds they took, the page's
# own turns to the browser included). A ship standing still lives some thousands of frames,
# only tens of milliseconds in battle 5, so a round plays the battle --runs times (each a
# fresh start of the page) and adds the turns and milliseconds up; --rounds rounds give the
# median and the spread. Natively the same battle is bench_battle's BattleStandingStill, in
# polls per second, --rounds repetitions. Polls against polls, so the frames of a bomb's stun,
# which poll nothing, count the same on both sides; the ratio is of the medians, the spread
# of the ratio from the rounds' extremes. (Chromium's CPU throttling does not stretch a
# battle fairly: its timers slow down too.) bench_battle's autopilot figures (a strong ship,
# more drawing) are printed beside them.
#
# The pages come from build-web/ and build-web-bench/ (run ./web.sh first), or
# $KORVALIDY_WEB_DIR and $KORVALIDY_WEB_BENCH_DIR;
# the native program from build-webtest/ (built when missing) or $KORVALIDY_BUILD.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

seconds=20
runs=10
rounds=3
while [ "$#" -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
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
    cmake --build "$tree" -j "${KORVALIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}" \
        --target korvalidy korvalidy_content bench_battle >/dev/null
fi

echo "Sizes (bytes): raw, gzip -9"
for f in korvalidy.wasm korvalidy.js korvalidy.data; do
    printf '  %-15s %9d %9d\n' "$f" "$(stat -c %s "$shipped_dir/$f")" "$(gzip -9c "$shipped_dir/$f" | wc -c)"
done

PYTHONPATH="$root/tests/web" PYTHONDONTWRITEBYTECODE=1 exec python3 - \
    "$page_dir" "$seconds" "$tree" "$runs" "$rounds" <<'PY'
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

page_dir, seconds, tree = sys.argv[1], float(sys.argv[2]), sys.argv[3]
runs, rounds = int(sys.argv[4]), int(sys.argv[5])

# Runs in every document before the page's own scripts: reads the counters (stats()) and
# notes when the first present is seen.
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
(function sample() {
  const k = window.korvalidy;
  if (k && k.state() === 'running' && window.__stats().presents > 0) {
    window.__firstPresent = performance.now();
    return;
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


def busy_stretch(page, battle):
    """One whole battle in a fresh start of the page: the turns and milliseconds of its
    longest busy stretch, which is the battle at slowdown 0."""
    page.start("?arg=--battle&arg=%d" % battle)
    deadline, last = time.monotonic() + seconds, None
    while time.monotonic() < deadline:
        seen = page.browser.evaluate("window.__stats().longestBusy")
        if seen == last and seen["turns"] > 0:
            break  # the battle is over: the stretch stopped growing
        last = seen
        time.sleep(0.5)
    return last["turns"], last["ms"]


def page_rounds(page, battle):
    """Polls per second of each round: --runs whole battles, their turns over their time."""
    figures, total_ms = [], []
    for _ in range(rounds):
        turns = ms_sum = 0
        for _ in range(runs):
            t, m = busy_stretch(page, battle)
            turns += t
            ms_sum += m
        if ms_sum > 0:
            figures.append(turns / ms_sum * 1000)
            total_ms.append(ms_sum)
    return figures, total_ms


def page_figures():
    print("Start, from the navigation's start:")
    with session.opened(page_dir, SAMPLER) as page:
        page.start()
        start_times(page, "fresh profile")
        page.reload()
        start_times(page, "reload")
        session.play_settings(page, 750, 0)
        return {battle: page_rounds(page, battle) for battle in (1, 5)}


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
    """bench_battle's figures by name, one list of --rounds repetitions each: frames/s of
    Battle/N, and frames/s and polls/s of BattleStandingStill/N, for battles 1 and 5."""
    out = subprocess.run([os.path.join(tree, "benchmarks", "bench_battle"),
                          "--benchmark_filter=^Battle(StandingStill)?/(1|5)/",
                          "--benchmark_repetitions=%d" % rounds,
                          "--benchmark_report_aggregates_only=false"],
                         check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        name = re.match(r"(Battle\w*/\d)/\S*\s", line)
        if not name or re.search(r"_(mean|median|stddev|cv)\s", line):
            continue
        for counter, value, unit in re.findall(r"(frames/s|polls/s)=([\d.]+)([kM]?)/s", line):
            figures.setdefault((name.group(1), counter), []).append(
                float(value) * {"": 1, "k": 1e3, "M": 1e6}[unit])
    return figures


def spread(values):
    return "median %10.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))


rounds_of = page_figures()
polls = native_turns_per_frame()
bench = bench_battle()
print("Native polls per battle frame at slowdown 0 (the laser's steps): %s"
      % ("%.2f" % polls if polls else "not seen"))
print("Whole battles at slowdown 0, ship standing still, polls per second; median of %d rounds "
      "(min-max); a page round is %d battles:" % (rounds, runs))
for battle in (1, 5):
    page, spans = rounds_of[battle]
    native = bench.get(("BattleStandingStill/%d" % battle, "polls/s"))
    if not page or not native:
        print("  battle %d: no figure (page %s, native %s)" % (battle, page, native))
        continue
    print("  battle %d page:   %s, over %.0f-%.0f ms a round"
          % (battle, spread(page), min(spans), max(spans)))
    print("  battle %d native: %s" % (battle, spread(native)))
    print("  battle %d page / native: %.2f (%.2f-%.2f)"
          % (battle, statistics.median(page) / statistics.median(native),
             min(page) / max(native), max(page) / min(native)))
for battle in (1, 5):
    autopilot = bench.get(("Battle/%d" % battle, "frames/s"))
    if autopilot:
        print("  battle %d native bench_battle (autopilot), frames/s: %s"
              % (battle, spread(autopilot)))
PY
