#!/usr/bin/env bash
# The whole chain of an online duel as the players see it: from a mouse move on the player's
# machine to the duel's top ship moving in the pixels of the player's window and of the host's.
# Each machine is a window at scale 1 under an Xvfb of its own; the host's window hosts, the
# player's joins it from a host of a lab of network namespaces (tests/hosts/net/net_lab.sh):
# the same host on loopback, or one behind a link of 80 or 150 ms each way. The move is XTest
# motion on the player's X server, which the player's window, holding the pointer, takes as a
# mouse's; the pixels are read off both X servers about every millisecond
# (benchmarks/net_ship_delay.py says how). A duel on one machine, mouse and window on one X
# server, is the reference. Beside the delays, the round trips the two titles show, sampled
# twice a second.
#
#   benchmarks/net_chain.sh [--trials N] [--prediction on|off|both]   (defaults 30, both)
#
# The player's window predicts its own ship unless it is given --no-prediction; a program
# without that option predicts nothing, and is measured once, as it is. KORVALIDY_BUILD=DIR
# measures the program of another build tree (no build then; its content in DIR/game). Needs
# root for the lab; takes about a minute a case.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/../tests/hosts/net/net_lab.sh"

trials=30
prediction=both
outside() {
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --trials) trials="$2"; shift 2 ;;
            --prediction) prediction="$2"; shift 2 ;;
            *) echo "net_chain.sh: unknown option $1" >&2; exit 2 ;;
        esac
    done
    case "$prediction" in on | off | both) ;; *)
        echo "net_chain.sh: --prediction takes on, off or both" >&2; exit 2 ;;
    esac
    # shellcheck source=scripts/setup.sh
    source "$here/../scripts/setup.sh"
    install_packages iproute2 nftables vde-switch vde-wirefilter xvfb xdotool libxtst6 python3
    local tree
    if [ -n "${KORVALIDY_BUILD:-}" ]; then
        tree="$(realpath "$KORVALIDY_BUILD")"
    else
        build korvalidy korvalidy_content
        tree="$here/../build"
    fi
    local why
    why="$(lab_missing)"
    [ -z "$why" ] || { echo "net_chain.sh: the lab cannot be made: $why" >&2; exit 1; }
    lab_enter $((600 + 40 * trials)) "${BASH_SOURCE[0]}" --in-lab "$(realpath "$tree")" \
        "$trials" "$prediction"
}

host_address=198.18.0.1
port=31880
export PYTHONDONTWRITEBYTECODE=1

# Starts an X server of one 640x480 screen, the size of the window at scale 1, so that the
# window fills it; its display name in $display. Other programs on the machine may take a
# display number at the same moment: a server that cannot have its number gives way to another.
xserver() {
    local attempt n pid
    for attempt in $(seq 10); do
        n=$((300 + RANDOM % 600))
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        local tries
        for tries in $(seq 50); do
            if DISPLAY=":$n" timeout 2 xdotool getmouselocation >/dev/null 2>&1; then
                display=":$n"
                return
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
    done
    echo "net_chain.sh: no X server would start" >&2
    exit 1
}

# Runs the program on X display DISPLAY in lab host NS, in directory DIR of the lab (made with
# the game's content), in the background, stderr to DIR/err.txt.
window() {
    local ns=$1 dir=$work/$2 on=$3
    shift 3
    mkdir -p "$dir"
    cp -n "$tree/game/"* "$dir/"
    (cd "$dir" && DISPLAY=$on exec ip netns exec "$ns" "$tree/korvalidy" "$@" 2>err.txt) &
}

# The window on DISPLAY, once it is there.
window_id() {
    local n id
    for n in $(seq 100); do
        id="$(DISPLAY=$1 timeout 5 xdotool search --class korvalidy 2>/dev/null | head -1)" || true
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    return 1
}

# From the title menu into a duel: hulls 999 each, speed 8 (what the tests' duels take).
to_the_duel() {
    local on=$1
    window_id "$on" >/dev/null
    sleep 1
    DISPLAY=$on xdotool key space
    sleep 3.5
    DISPLAY=$on xdotool key Down Down Return
    sleep 0.5
    local answer
    for answer in 999 999 8; do
        DISPLAY=$on xdotool type "$answer"
        DISPLAY=$on xdotool key Return
        sleep 0.3
    done
    sleep 1
}

# Twice a second, the number before " мс" in the title of the window on DISPLAY, after TEXT,
# into FILE, until the file STOP is there.
titles() {
    local on=$1 text=$2 file=$3 stop=$4 id
    id="$(window_id "$on")"
    while [ ! -e "$stop" ]; do
        DISPLAY=$on timeout 5 xdotool getwindowname "$id" 2>/dev/null |
            sed -n "s/.*$text \([0-9][0-9]*\) мс.*/\1/p" >>"$file" || true
        sleep 0.5
    done
}

# "MEDIAN" of the numbers in FILE, or "-".
median() {
    sort -n "$1" 2>/dev/null | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'
}

# A duel on one machine: the reference.
alone() {
    xserver
    local on=$display
    window host alone "$on" --dir .
    to_the_duel "$on"
    DISPLAY=$on xdotool windowfocus "$(window_id "$on")"
    sleep 0.5
    python3 "$here/net_ship_delay.py" "$on" --count "$trials" >"$work/alone.txt" \
        2>"$work/alone.err" || true
    pkill_started
}

# The host in namespace host, the player in NS joining ADDRESS; MODE on, off or "" (a program
# without prediction). Writes NAME.txt: the delays, then "trip PLAYER HOST".
online() {
    local name=$1 ns=$2 address=$3 mode=$4
    xserver
    local host_x=$display
    xserver
    local player_x=$display
    window host "${name}_host" "$host_x" --dir . --host "$address:$port"
    to_the_duel "$host_x"
    local options=()
    [ "$mode" = off ] && options=(--no-prediction)
    window "$ns" "${name}_player" "$player_x" --join "$address:$port" "${options[@]}"
    local player_window
    if ! player_window="$(window_id "$player_x")"; then
        echo "the player's window did not open: $(cat "$work/${name}_player/err.txt")" \
            >"$work/$name.err"
        pkill_started
        port=$((port + 1))
        return
    fi
    DISPLAY=$player_x xdotool windowfocus "$player_window"
    sleep 3
    local stop="$work/$name.stop"
    titles "$player_x" "до ведущего" "$work/${name}_trip_player.txt" "$stop" &
    titles "$host_x" "игрок" "$work/${name}_trip_host.txt" "$stop" &
    python3 "$here/net_ship_delay.py" "$player_x" "$host_x" --count "$trials" \
        >"$work/$name.txt" 2>"$work/$name.err" || true
    touch "$stop"
    wait_titles
    echo "trip $(median "$work/${name}_trip_player.txt") $(median "$work/${name}_trip_host.txt")" \
        >>"$work/$name.txt"
    pkill_started
    port=$((port + 1))
}

wait_titles() { sleep 1; }

# Ends the windows and X servers this script started (every one is a child of this shell).
pkill_started() {
    local pids
    pids="$(jobs -p)"
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
    wait 2>/dev/null || true
}

inside() {
    tree=$1 trials=$2 prediction=$3 work=$lab_dir
    export TMPDIR=$lab_dir
    lab_host host "$host_address"
    lab_host far80 198.18.0.2
    lab_host far150 198.18.0.3
    lab_slow far80 80
    lab_slow far150 150
    local modes
    # Read whole first: grep -q would end the pipe early, and pipefail take the program's
    # broken pipe for a program without the option.
    local help
    help="$("$tree/korvalidy" --help 2>/dev/null || true)"
    if grep -q -- --no-prediction <<<"$help"; then
        case "$prediction" in both) modes="on off" ;; *) modes=$prediction ;; esac
    else
        modes=none
    fi
    alone
    local mode
    for mode in $modes; do
        local m=$mode
        [ "$m" = none ] && m=""
        online "loopback_$mode" host 127.0.0.1 "$m"
        online "far80_$mode" far80 "$host_address" "$m"
        online "far150_$mode" far150 "$host_address" "$m"
    done
    report "$modes"
}

row() { printf '  %-26s %-12s %-20s %-20s %s\n' "$@"; }

# "N: MEDIAN, P90" of a screen's line in FILE.
figure() {
    local line
    line="$(grep "^$1 " "$2" 2>/dev/null)" || { echo "failed"; return; }
    # shellcheck disable=SC2086
    set -- $line
    [ "$2" -gt 0 ] 2>/dev/null || { echo "none shown"; return; }
    echo "$2: $3, $4"
}

report() {
    local modes=$1 mode name link
    echo "Online duel, mouse move on the player's machine to the top ship moving on screen;"
    echo "program: $tree/korvalidy"
    echo "ms over the trials (moves shown: median, 90 %); round trips as the titles show them."
    row "link" "prediction" "player's screen" "host's screen" "round trip: player / host"
    row "one machine (no link)" "-" "$(figure player "$work/alone.txt")" "-" "-"
    for mode in $modes; do
        for name in loopback far80 far150; do
            case $name in
                loopback) link="loopback (0.05 ms)" ;;
                far80) link="80 ms each way" ;;
                far150) link="150 ms each way" ;;
            esac
            local f="$work/${name}_$mode.txt" trip
            trip="$(sed -n 's/^trip \(.*\) \(.*\)$/\1 \/ \2/p' "$f" 2>/dev/null)" || true
            row "$link" "${mode/none/(none)}" "$(figure player "$f")" "$(figure host "$f")" \
                "${trip:--}"
        done
    done
    local errors
    errors="$(cat "$work"/*.err 2>/dev/null | sort | uniq -c)" || true
    [ -z "$errors" ] || { echo "The measuring said:"; echo "$errors"; }
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
