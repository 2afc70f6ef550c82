#!/usr/bin/env bash
# The window's cost in a real X window under Xvfb, at scales 1, 2, 4 and 8 (each on a screen
# large enough): the CPU of the game and of the X server, added together, while the title
# menu waits and while battle 3 runs paced with Ctrl held; then, per scale, the periods of
# frames paced at 18.2 Hz (benchmarks/window_pacing.cpp). Prints one table.
#
#   benchmarks/window_cpu.sh [--seconds N] [--no-pacing]
#
# KORVALIDY_BUILD=DIR measures the program of another build tree (no build then; its
# content in DIR/game). Goals: the title menu at most 0.5% of a core at every scale; the
# battle at most 2% at scale 2, 3% at 4 and 6% at 8; a median frame period within 0.5% of
# 54.945 ms and 99% of the periods within 2 ms of it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=../scripts/setup.sh
source "$root/scripts/setup.sh"

seconds=10
pacing=1
while [ "$#" -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --no-pacing) pacing=0; shift ;;
        *) echo "window_cpu.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

install_packages xvfb xauth xdotool
if [ -n "${KORVALIDY_BUILD:-}" ]; then
    tree="$KORVALIDY_BUILD"
else
    build korvalidy korvalidy_content window_pacing
    tree="$root/build"
fi
program="$tree/korvalidy"

scratch="$(mktemp -d)"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# CPU of the game and of the X server over $seconds, in percent of one core: "game x".
measure() {
    local game=$1 server=$2 g0 x0 g1 x1 hz
    hz="$(getconf CLK_TCK)"
    g0="$(ticks "$game")"
    x0="$(ticks "$server")"
    sleep "$seconds"
    g1="$(ticks "$game")"
    x1="$(ticks "$server")"
    awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v s="$seconds" -v hz="$hz" \
        'BEGIN { printf "%.2f %.2f\n", 100 * g / hz / s, 100 * x / hz / s }'
}

# Starts the game, waits past the banner and the loading screen, optionally holds a key,
# and prints "game x" for the run.
run_game() {
    local display=$1 server=$2 key=$3
    shift 3
    rm -rf "$scratch/game" && mkdir -p "$scratch/game" && cp "$tree/game/"* "$scratch/game/"
    DISPLAY="$display" "$program" --dir "$scratch/game" "$@" 2>/dev/null &
    local game=$!
    pids+=("$game")
    sleep 7
    DISPLAY="$display" xdotool mousemove 20 20
    [ -n "$key" ] && DISPLAY="$display" xdotool keydown "$key"
    sleep 1
    measure "$game" "$server"
    [ -n "$key" ] && DISPLAY="$display" xdotool keyup "$key"
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
}

rows=()
for scale in 1 2 4 8; do
    display=":$((70 + scale))"
    Xvfb "$display" -screen 0 "$((640 * scale + 64))x$((480 * scale + 64))x24" -nolisten tcp \
        2>/dev/null &
    server=$!
    pids+=("$server")
    sleep 1
    read -r mg mx < <(run_game "$display" "$server" "" --scale "$scale")
    read -r bg bx < <(run_game "$display" "$server" ctrl --scale "$scale" --battle 3)
    pace="-"
    if [ "$pacing" -eq 1 ] && [ -x "$tree/benchmarks/window_pacing" ]; then
        pace="$(DISPLAY="$display" "$tree/benchmarks/window_pacing" --frames 300 --menu 1 \
            --pause 1 --scale "$scale" | awk '
            /median/ { sub(",", "", $6); m = $6 }
            /within 2 ms/ { sub(";", "", $7); w = $7 }
            END { printf "%s ms, %s within 2 ms\n", m, w }')"
    fi
    rows+=("$(printf '%5s | %6s %6s %6s | %6s %6s %6s | %s' "$scale" "$mg" "$mx" \
        "$(awk -v a="$mg" -v b="$mx" 'BEGIN { printf "%.2f", a + b }')" "$bg" "$bx" \
        "$(awk -v a="$bg" -v b="$bx" 'BEGIN { printf "%.2f", a + b }')" "$pace")")
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
done

echo "CPU in % of one core over ${seconds} s; program: $program"
echo "scale | title menu: game      X    sum | battle 3, Ctrl held: game  X  sum | paced frames"
printf '%s\n' "${rows[@]}"
