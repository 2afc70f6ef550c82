#!/usr/bin/env bash
# The online session's figures, measured between headless games in a lab of network namespaces
# (tests/hosts/net/net_lab.sh), and printed as one table:
#   - bandwidth per peer, each way, as IP packets on the peer's link: a joined player and a
#     watcher, while the title menu waits and in a duel's fight in which the player's mouse
#     moves 20 times a second with the button held and the host holds Ctrl;
#   - the delay from the player's mouse move leaving the player to the host's game seeing it
#     (the host's journal gets the move in that turn): on loopback, behind a link of
#     150 ms +- 30 ms each way, and that link losing 10 % each way;
#   - the catch-up of a watcher joining a session of N s (battle 3, Ctrl held) at its end:
#     the journal's head to arrive, then the backlog's transfer and replay (played as it
#     comes) until the watcher follows live (seen in 20 ms
#     steps of its CPU use), and the session minutes caught up per second; on a plain link and
#     behind the 150 ms one; and the same journal replayed from its file;
#   - the CPU of a watcher in a window at scale 2 under Xvfb, and of the X server, while the
#     host plays battle 3 with Ctrl held.
#
#   benchmarks/net_figures.sh [--catch-up-seconds N]   (default 120)
#
# KORVALIDY_BUILD=DIR measures the program of another build tree (no build then; its content in
# DIR/game). Needs root for the lab; takes about N + 20 s.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/../tests/hosts/net/net_lab.sh"

catch_up=120
outside() {
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --catch-up-seconds) catch_up="$2"; shift 2 ;;
            *) echo "net_figures.sh: unknown option $1" >&2; exit 2 ;;
        esac
    done
    # shellcheck source=scripts/setup.sh
    source "$here/../scripts/setup.sh"
    install_packages iproute2 nftables vde-switch vde-wirefilter xvfb xauth xdotool python3
    local tree
    if [ -n "${KORVALIDY_BUILD:-}" ]; then
        tree="$(realpath "$KORVALIDY_BUILD")"
    else
        build korvalidy korvalidy_content
        tree="$here/../build"
    fi
    local why
    why="$(lab_missing)"
    [ -z "$why" ] || { echo "net_figures.sh: the lab cannot be made: $why" >&2; exit 1; }
    lab_enter $((catch_up + 120)) "${BASH_SOURCE[0]}" --in-lab "$(realpath "$tree")" "$catch_up"
}

host_address=198.18.0.1
# The measuring aids leave no byte-code beside them.
export PYTHONDONTWRITEBYTECODE=1

# Runs the program in lab host NS, in directory DIR of the lab (made with the game's content),
# in the background, stderr to DIR/err.txt; its pid (the program's own) in $game_pid.
game() {
    local ns=$1 dir=$work/$2
    shift 2
    mkdir -p "$dir"
    cp -n "$tree/game/"* "$dir/"
    # The lab's own time limit ends it at the latest.
    (cd "$dir" && exec ip netns exec "$ns" "$tree/korvalidy" "$@" 2>err.txt) &
    game_pid=$!
}

# Waits until DIR's stderr says a session is hosted.
hosting() {
    local n
    for n in $(seq 100); do
        grep -q "hosting a session" "$work/$1/err.txt" 2>/dev/null && return
        sleep 0.1
    done
    echo "net_figures.sh: the host in $1 did not start" >&2
    cat "$work/$1/err.txt" >&2
    exit 1
}

# Bytes through named counters of the lab's bridges, one counter for each way of each link.
count_links() {
    local rules="" name
    for name in "$@"; do
        rules+="counter bridge bench up_$name; counter bridge bench down_$name;"
        rules+="add rule bridge bench forward iifname v_$name counter name up_$name;"
        rules+="add rule bridge bench forward oifname v_$name counter name down_$name;"
    done
    nft "add table bridge bench; add chain bridge bench forward \
        { type filter hook forward priority 0; policy accept; }; add $rules"
}
counted() { nft list counter bridge bench "$1" | sed -n 's/.*bytes \([0-9]*\).*/\1/p'; }

# "player up, player down, watcher up, watcher down" in bytes per second over SECONDS.
rates() {
    local seconds=$1 before=() after=() c
    for c in up_player down_player up_watcher down_watcher; do before+=("$(counted "$c")"); done
    sleep "$seconds"
    for c in up_player down_player up_watcher down_watcher; do after+=("$(counted "$c")"); done
    local i out=()
    for i in 0 1 2 3; do out+=($(((after[i] - before[i]) / seconds))); done
    echo "${out[*]}"
}

bandwidth() {
    # The host: the title menu until 27 s, then a duel whose fight starts at about 28 s.
    printf '%s\n' "wait 27" "key Down 2" "key Enter" "wait 0.5" "type 30" "key Enter" \
        "type 20" "key Enter" "type 8" "key Enter" "wait 0.5" "down Ctrl" "wait 11.5" \
        "text fight.txt" "wait 1" >"$work/s_host.txt"
    # The player jiggles the top ship through the fight, firing.
    {
        echo "wait 27.5"
        for _ in $(seq 130); do printf '%s\n' "mouse 3 0 1" "wait 0.05" "mouse -3 0 1" "wait 0.05"; done
        echo "wait 30"
    } >"$work/s_player.txt"
    game host bw_host --headless --script "$work/s_host.txt" --host 31866
    local host=$game_pid
    hosting bw_host
    game player bw_player --headless --script "$work/s_player.txt" --join "$host_address"
    game watcher bw_watcher --headless --watch "$host_address"
    sleep 16
    rates 10 >"$work/bw_menu.txt"
    sleep 4
    rates 10 >"$work/bw_fight.txt"
    wait "$host" || true
    grep -q "Первый игрок" "$work/bw_host/fight.txt" ||
        echo "note: the duel's fight was over before the battle's figures were taken" >&2
}

# "N MEDIAN P90 MAX" of the delay of 40 moves of a player in NS joining ADDRESS:PORT.
delay() {
    local ns=$1 address=$2 port=$3 iface=$4 name=delay_$1
    game host "${name}_host" --headless --script "$work/s_delay_host.txt" --host "$address:$port" \
        --record journal.txt
    hosting "${name}_host"
    game "$ns" "${name}_player" --headless --script "$work/s_delay_player.txt" \
        --join "$address:$port"
    lab_in "$ns" python3 "$here/net_mouse_delay.py" "$iface" "$port" \
        "$work/${name}_host/journal.txt" 40 40 >"$work/$name.txt" 2>&1 || true
}

delays() {
    echo "wait 30" >"$work/s_delay_host.txt"
    {
        echo "wait 3"
        for _ in $(seq 40); do printf '%s\n' "mouse 1 0" "wait 0.5"; done
        echo "wait 30"
    } >"$work/s_delay_player.txt"
    delay host 127.0.0.1 31867 lo &
    delay far "$host_address" 31868 eth0 &
    delay lossy "$host_address" 31869 eth0 &
    wait
}

# A session of $catch_up s in battle 3; two watchers come a moment before its end.
catch_ups() {
    printf '%s\n' "wait 3" "down Ctrl" "wait $((catch_up + 10))" >"$work/s_long.txt"
    game host long_host --headless --battle 3 --script "$work/s_long.txt" --host 31870 \
        --record journal.txt
    local host=$game_pid
    hosting long_host
    sleep "$catch_up"
    local ns
    for ns in late far; do
        game "$ns" "late_$ns" --headless --watch "$host_address:31870"
        python3 "$here/net_catch_up.py" "$game_pid" "$work/late_$ns/err.txt" 60 \
            >"$work/late_$ns.txt" 2>&1 &
    done
    wait
    # The same journal replayed headless from its file, for comparison.
    local start end
    start="$(date +%s.%N)"
    (cd "$work/long_host" && "$tree/korvalidy" --headless --replay journal.txt 2>/dev/null) || true
    end="$(date +%s.%N)"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >"$work/replay.txt"
}

# "game x" CPU in % of one core over 10 s of a window watcher at scale 2, and of the X server.
window_cpu() {
    printf '%s\n' "wait 3" "down Ctrl" "wait 30" >"$work/s_shown.txt"
    game host shown_host --headless --battle 3 --script "$work/s_shown.txt" --host 127.0.0.1:31871
    hosting shown_host
    local display=:$((200 + RANDOM % 300))
    Xvfb "$display" -screen 0 1344x1024x24 -nolisten tcp 2>/dev/null &
    local server=$!
    sleep 1
    DISPLAY="$display" game host shown_watcher --watch 127.0.0.1:31871 --scale 2
    local watcher=$game_pid
    sleep 8
    DISPLAY="$display" xdotool mousemove 20 20 2>/dev/null || true
    local hz g0 x0 g1 x1
    hz="$(getconf CLK_TCK)"
    g0="$(ticks "$watcher")" x0="$(ticks "$server")"
    sleep 10
    g1="$(ticks "$watcher")" x1="$(ticks "$server")"
    awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" \
        'BEGIN { printf "%.2f %.2f\n", 100 * g / hz / 10, 100 * x / hz / 10 }' >"$work/cpu.txt"
    kill "$server" "$watcher" 2>/dev/null || true
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

inside() {
    tree=$1 catch_up=$2 work=$lab_dir
    export TMPDIR=$lab_dir
    lab_host host "$host_address"
    lab_host player 198.18.0.2
    lab_host watcher 198.18.0.3
    lab_host far 198.18.0.4
    lab_host lossy 198.18.0.5
    lab_host late 198.18.0.6
    lab_slow far 150+30
    lab_slow lossy 150+30
    lab_lossy lossy 10
    count_links player watcher
    catch_ups &
    local long=$!
    bandwidth &
    local wide=$!
    (delays)
    wait "$wide"
    window_cpu
    wait "$long"
    report
}

# One row of a table: a label and its values.
row() { printf '  %-44s %s\n' "$1" "$2"; }

report() {
    local pu pd wu wd n median p90 max transfer replay ns
    echo "Online session figures; program: $tree/korvalidy"
    echo "Bandwidth per peer, bytes/s as IP packets (to the host / from the host):"
    read -r pu pd wu wd <"$work/bw_menu.txt"
    row "title menu, player" "$pu / $pd"
    row "title menu, watcher" "$wu / $wd"
    read -r pu pd wu wd <"$work/bw_fight.txt"
    row "duel fight, mouse 20 moves/s, player" "$pu / $pd"
    row "duel fight, mouse 20 moves/s, watcher" "$wu / $wd"
    echo "Player's mouse move to the host's game, ms (moves: median, 90 %, most):"
    for ns in host far lossy; do
        local label
        case $ns in
            host) label="loopback" ;;
            far) label="150 ms +- 30 ms each way" ;;
            lossy) label="150 ms +- 30 ms, 10 % loss each way" ;;
        esac
        if read -r n median p90 max <"$work/delay_$ns.txt" 2>/dev/null && [ -n "${max:-}" ]; then
            row "$label" "$n: $median, $p90, $max"
        else
            row "$label" "failed: $(cat "$work/delay_$ns.txt")"
        fi
    done
    echo "A watcher joining a ${catch_up} s session at its end (battle 3, Ctrl held):"
    for ns in late far; do
        local label=plain
        [ "$ns" = far ] && label="150 ms +- 30 ms"
        if read -r transfer replay <"$work/late_$ns.txt" 2>/dev/null && [ -n "${replay:-}" ]; then
            row "$label link: head, then catch-up" "$transfer s, $replay s = $(awk -v s="$catch_up" \
                -v r="$replay" 'BEGIN { printf "%.1f", s / 60 / r }') session minutes/s"
        else
            row "$label link" "failed: $(cat "$work/late_$ns.txt")"
        fi
    done
    local replay_file
    replay_file="$(cat "$work/replay.txt")"
    row "the whole journal, --headless --replay" "$replay_file s = $(awk -v s="$catch_up" \
        -v r="$replay_file" 'BEGIN { printf "%.1f", s / 60 / r }') session minutes/s"
    read -r g x <"$work/cpu.txt"
    echo "CPU of a window watcher at scale 2 under Xvfb, battle 3 with Ctrl held, % of a core:"
    row "watcher / X server" "$g / $x"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
