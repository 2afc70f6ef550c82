#!/usr/bin/env bash
# The WebAssembly build's cost in headless Chromium: the CPU of Chromium's whole process tree
# (utime + stime from /proc/<pid>/stat of the browser and every process under it) over N
# seconds, in percent of one core, each figure the median of --rounds rounds (a fresh
# browser and profile each, measured after a few seconds of settling) with the rounds'
# spread, and set beside what it is measured against:
#   - about:blank, what Chromium takes by itself, against which the idle page is set;
#   - the idle page: the title menu, waiting for a key;
#   - the same with the pads turned on (?pads=on), against the idle page: what the browser's
#     pad polling costs, which the page leaves alone until the player asks for pads;
#   - the floor (benchmarks/web/floor.html): a page of our own that only puts a 640x480
#     picture into a canvas 18.2 times a second, as the game's backend puts its pictures,
#     shown as large as the game's page shows it, against which the battle is set: the
#     browser's own cost of showing a changing picture, which no page spares;
#   - practice battle 3 paced (slowdown 1) with Ctrl held, 18.2 new pictures a second.
# All of it twice: Chromium without a GPU process drawing (--disable-gpu, the tests' way) and
# with software GL (ANGLE on SwiftShader, as on a machine without a usable GPU), where every
# picture is uploaded and composited through the software GL; the renderer Chromium reports
# is printed with each.
#
#   benchmarks/web_cpu.sh [--seconds N] [--rounds R] [--gl none|software|both]
#
# The page comes from build-web/ (run ./web.sh first) or $KORVALIDY_WEB_DIR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

seconds=10
rounds=3
gl=both
while [ "$#" -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --gl) gl="$2"; shift 2 ;;
        *) echo "web_cpu.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case "$gl" in
    none|software) gls="$gl" ;;
    both) gls="none software" ;;
    *) echo "web_cpu.sh: --gl is none, software or both, not $gl" >&2; exit 2 ;;
esac

# shellcheck source=benchmarks/web_page.sh
source "$root/benchmarks/web_page.sh"
require_page web_cpu.sh

PYTHONPATH="$root/tests/web" PYTHONDONTWRITEBYTECODE=1 exec python3 - "$page_dir" "$seconds" \
    "$rounds" "$root/benchmarks/web" $gls <<'PY'
import contextlib
import statistics
import sys
import time

import keys
import page_server
import session

page_dir, seconds, rounds, floor_dir = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
gls = sys.argv[5:]
SETTLE = 3

RENDERER = """(() => {
  const gl = document.createElement('canvas').getContext('webgl');
  if (!gl) return 'no WebGL';
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  return gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
})()"""


def measure(page):
    time.sleep(SETTLE)
    return session.cpu_percent(page.browser.process.pid, seconds)


def blank(gl):
    with session.opened(page_dir, gl=gl) as page:
        page.browser.navigate("about:blank")
        return measure(page)


def title_menu(query):
    def run(gl):
        with session.opened(page_dir, gl=gl) as page:
            page.start(query)
            page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu", timeout=60)
            return measure(page)
    return run


def floor(gl):
    server = page_server.PageServer(floor_dir)
    try:
        with session.opened(page_dir, gl=gl) as page:
            page.browser.navigate(server.url("floor.html"))
            return measure(page)
    finally:
        server.close()


def battle_with_ctrl(gl):
    with session.opened(page_dir, gl=gl) as page:
        page.start("?arg=--battle&arg=3")
        page.wait_text(lambda t: "Лазер:" in t, "battle 3", timeout=60)
        keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
        result = measure(page)
        keys.key_up(page.browser, "Ctrl")
        if "Лазер:" not in page.text():
            print("  (battle 3 was over before the measurement ended: figure too low)")
        return result


def renderer(gl):
    with session.opened(page_dir, gl=gl) as page:
        page.browser.navigate("about:blank")
        return page.browser.evaluate(RENDERER)


CASES = [
    ("about:blank", blank),
    ("idle page (title menu)", title_menu("")),
    ("idle page, pads on", title_menu("?pads=on")),
    ("floor (640x480 at 18.2/s)", floor),
    ("battle 3, slowdown 1, Ctrl held", battle_with_ctrl),
]


def figure(values):
    return "%6.2f%% (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def ratio(a, b):
    """The ratio of the medians, and its spread from the rounds' extremes."""
    if min(b) <= 0:
        return "-"
    return "%.2f (%.2f-%.2f)" % (statistics.median(a) / statistics.median(b),
                                 min(a) / max(b), max(a) / min(b))


print("Chromium's CPU in %% of one core over %g s, median of %d rounds (min-max); page: %s"
      % (seconds, rounds, page_dir))
for gl in gls:
    print("%s: %s" % ({"none": "--disable-gpu", "software": "software GL"}[gl], renderer(gl)))
    sys.stdout.flush()
    totals = {name: [] for name, _ in CASES}
    kinds = {name: {} for name, _ in CASES}
    # Round by round, so that a slow spell of a shared machine falls on every case alike.
    for _ in range(rounds):
        for name, run in CASES:
            total, by_kind = run(gl)
            totals[name].append(total)
            for k, v in by_kind.items():
                kinds[name].setdefault(k, []).append(v)
    for name, _ in CASES:
        parts = ", ".join("%s %.2f" % (k, statistics.median(v)) for k, v in kinds[name].items()
                          if statistics.median(v) > 0)
        print("  %-32s %s   (%s)" % (name, figure(totals[name]), parts or "nothing"))
    t = totals
    print("  idle page / about:blank:          %s" % ratio(t["idle page (title menu)"], t["about:blank"]))
    print("  pads on - idle page:              %+.2f points (median of the rounds' differences)"
          % statistics.median(a - b for a, b in zip(t["idle page, pads on"],
                                                     t["idle page (title menu)"])))
    print("  battle / floor:                   %s" % ratio(t["battle 3, slowdown 1, Ctrl held"],
                                                            t["floor (640x480 at 18.2/s)"]))
    sys.stdout.flush()
print("the window build's title menu under Xvfb at scale 1: about 0.2% (window_cpu.sh)")
PY
