#!/usr/bin/env bash
# The WebAssembly build's cost in headless Chromium: the CPU of Chromium's whole process tree
# (utime + stime from /proc/<pid>/stat of the browser and every process under it) over N
# seconds, in percent of one core, while
#   - the browser shows about:blank (what Chromium takes by itself),
#   - the page idles in the title menu (the window build under Xvfb: about 0.2% at scale 1),
#   - practice battle 3 runs paced (slowdown 1) with Ctrl held.
# Each on a fresh profile, measured after a few seconds of settling; by process kind too.
#
#   benchmarks/web_cpu.sh [--seconds N]
#
# The page comes from build-web/ (run ./web.sh first) or $KORVALIDY_WEB_DIR.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# shellcheck source=benchmarks/web_page.sh
source "$root/benchmarks/web_page.sh"
read_seconds_option web_cpu.sh "$@"
require_page web_cpu.sh

PYTHONPATH="$root/tests/web" PYTHONDONTWRITEBYTECODE=1 exec python3 - "$page_dir" "$seconds" <<'PY'
import sys
import time

import keys
import session

page_dir, seconds = sys.argv[1], float(sys.argv[2])
SETTLE = 3


def row(label, total, by_kind):
    kinds = ", ".join("%s %.2f" % (k, v) for k, v in by_kind.items() if v > 0)
    print("%-34s %7.2f%%   (%s)" % (label, total, kinds or "nothing"))
    sys.stdout.flush()


def blank():
    with session.opened(page_dir) as page:
        page.browser.navigate("about:blank")
        time.sleep(SETTLE)
        return session.cpu_percent(page.browser.process.pid, seconds)


def title_menu():
    with session.opened(page_dir) as page:
        page.start()
        page.wait_text(lambda t: "Н а с т р о й к и" in t, "the title menu", timeout=60)
        time.sleep(SETTLE)
        return session.cpu_percent(page.browser.process.pid, seconds)


def battle_with_ctrl():
    with session.opened(page_dir) as page:
        page.start("?arg=--battle&arg=3")
        page.wait_text(lambda t: "Лазер:" in t, "battle 3", timeout=60)
        keys.key_down(page.browser, "Ctrl", modifiers=keys.CTRL)
        time.sleep(SETTLE)
        result = session.cpu_percent(page.browser.process.pid, seconds)
        keys.key_up(page.browser, "Ctrl")
        if "Лазер:" not in page.text():
            print("(battle 3 was over before the measurement ended: figure too low)")
        return result


print("Chromium's CPU in %% of one core over %g s (page: %s)" % (seconds, page_dir))
row("about:blank", *blank())
row("title menu", *title_menu())
row("battle 3, slowdown 1, Ctrl held", *battle_with_ctrl())
print("the window build's title menu under Xvfb at scale 1: about 0.2% (window_cpu.sh)")
PY
