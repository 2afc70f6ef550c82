#!/usr/bin/env bash
# A page peer's figures against a native headless host on 127.0.0.1 (--web-port 0):
#   - the round trip the page shows on its session line (sampled twice a second), and
#   - the CPU of a page watcher while the host plays practice battle 3 with Ctrl held
#     (Chromium's whole process tree, in percent of one core), beside a native headless
#     watcher's of the same battle and a window watcher's at scale 2 under Xvfb, when
#     Xvfb is there.
#
#   benchmarks/web_peer.sh [--seconds N]
#
# The page comes from build-web/ (run ./web.sh first) or $KORVALIDY_WEB_DIR; the program
# from build/korvalidy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# shellcheck source=benchmarks/web_page.sh
source "$root/benchmarks/web_page.sh"
read_seconds_option web_peer.sh "$@"
require_page web_peer.sh

PYTHONPATH="$root/tests/web" PYTHONDONTWRITEBYTECODE=1 exec python3 - "$page_dir" "$seconds" \
    "$root/build/korvalidy" "$root/build/game" <<'PY'
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import page_peers
import session

page_dir, seconds, program, game_dir = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
SETTLE = 3
# The host's battle lasts past every measurement below; its Ctrl fires all along.
BATTLE_HOST = "wait 2\ndown Ctrl\nwait %d\nquit\n" % (3 * seconds + 40)


def process_cpu(pid, span):
    hz = os.sysconf("SC_CLK_TCK")
    before = sum(t for t, _ in session.cpu_ticks(pid).values())
    time.sleep(span)
    after = sum(t for t, _ in session.cpu_ticks(pid).values())
    return (after - before) * 100.0 / hz / span


def page_watcher(host):
    with session.opened(page_dir) as page:
        page.browser.navigate(page.server.url("index.html?watch=127.0.0.1:%d" % host.web_port),
                              120)
        page.wait_running(120)
        page.wait_text(lambda t: "Лазер:" in t, "the host's battle", timeout=60)
        time.sleep(SETTLE)
        samples = []
        hz = os.sysconf("SC_CLK_TCK")
        before = session.cpu_ticks(page.browser.process.pid)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            m = re.search(r"до ведущего ([0-9]+) мс", page.browser.evaluate("korvalidy.session()"))
            if m:
                samples.append(int(m.group(1)))
            time.sleep(0.5)
        after = session.cpu_ticks(page.browser.process.pid)
        used = sum(t for t, _ in after.values()) - sum(t for t, _ in before.values())
        return used * 100.0 / hz / seconds, samples


def native_watcher(host, window):
    env = dict(os.environ)
    args = [program, "--watch", "127.0.0.1:%d" % host.port]
    xvfb = None
    if window:
        if not shutil.which("Xvfb"):
            return None
        xvfb = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1920x1080x24"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        env["DISPLAY"] = ":97"
        args += ["--scale", "2"]
    else:
        args.insert(1, "--headless")
    # In the host's directory, whose content is the host's.
    watcher = subprocess.Popen(args, env=env, cwd=host.dir, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        time.sleep(SETTLE + 2)
        used = process_cpu(watcher.pid, seconds)
        if watcher.poll() is not None:
            raise SystemExit("the native watcher ended early: " +
                             watcher.stderr.read().decode(errors="replace"))
        return used
    finally:
        watcher.kill()
        watcher.wait()
        if xvfb:
            xvfb.kill()
            xvfb.wait()


print("A page peer against a native headless host on 127.0.0.1, over %g s" % seconds)
host = page_peers.NativeHost(program, game_dir, BATTLE_HOST, extra=["--battle", "3"])
try:
    cpu, samples = page_watcher(host)
    if samples:
        print("page watcher's round trip: median %d ms, min %d, max %d (%d samples)"
              % (statistics.median(samples), min(samples), max(samples), len(samples)))
    print("page watcher, battle 3 with Ctrl held: Chromium's tree %.2f%% of one core" % cpu)
    print("native headless watcher, the same battle: %.2f%%" % native_watcher(host, False))
    window = native_watcher(host, True)
    if window is not None:
        print("native window watcher at scale 2 under Xvfb: %.2f%%" % window)
finally:
    host.close()
PY
