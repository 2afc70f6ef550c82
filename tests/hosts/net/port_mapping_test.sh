#!/usr/bin/env bash
# Hosts behind home routers (router_lab.sh), joined from the internet through the forwarding
# they ask their router for:
#   - home a's router answers NAT-PMP: its host's duel is joined by a player and a watcher on
#     the internet at the address the host names, all three end on the same last screen, and
#     the forwarding is gone when the session ends; a second host there that stops on a fatal
#     error takes its forwarding back too;
#   - home d's router answers UPnP alone: its host's session port and web port are forwarded,
#     a watcher on the internet gets in, and when the host is ended by SIGTERM the forwarding
#     goes with it;
#   - home b's router answers neither: its host says so in one line and its session goes on
#     for a watcher at home.
#
#   port_mapping_test.sh PROGRAM GAME_DIR
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"
# shellcheck source=tests/hosts/net/router_lab.sh
source "$here/router_lab.sh"

# The sessions take about 25 s side by side.
outside() {
    lab_needs=miniupnpd lab_test "the port mapping test" 90 "${BASH_SOURCE[0]}" "$@"
}

fail() {
    lab_fail "$@"
}

# Runs the program in lab host NAME, in the directory DIR, under a time limit: its stderr to
# DIR/err.txt, its time limit's process id to DIR/pid, its exit status to DIR/status. A signal
# to the time limit reaches the program once: in the foreground, timeout passes it on to the
# program alone, where by default it would also send it to its process group, the program in
# it, and a second SIGTERM ends the program at once, without its orderly end.
play() {
    local name=$1 dir=$2
    shift 2
    mkdir -p "$scratch/$dir"
    cp "$game"/* "$scratch/$dir/"
    (
        cd "$scratch/$dir"
        lab_in "$name" timeout --foreground 60 "$program" --headless --last-text last.txt \
            --last-shot last.png "$@" 2>err.txt &
        echo $! >pid
        status=0
        wait $! || status=$?
        echo "$status" >status
    ) &
}

# Waits for DIR's stderr to hold a line that PATTERN (sed) matches and prints what its first
# group caught.
said() {
    local dir=$1 pattern=$2 waited=0 found
    while :; do
        # Before the program starts there is no err.txt yet, and sed fails.
        found="$(sed -n "s/^korvalidy: $pattern$/\1/p" "$scratch/$dir/err.txt" 2>/dev/null |
            head -n 1)" || true
        [ -z "$found" ] || break
        [ "$waited" -lt 150 ] && [ ! -e "$scratch/$dir/status" ] ||
            fail "$dir did not say '$pattern'"
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "$found"
}

same_last_screen() {
    local a=$1 b=$2
    cmp -s "$scratch/$a/last.txt" "$scratch/$b/last.txt" || fail "$b's last text differs from $a's"
    cmp -s "$scratch/$a/last.png" "$scratch/$b/last.png" || fail "$b's last screen differs from $a's"
}

status_of() {
    cat "$scratch/$1/status"
}

inside() {
    program=$1 game=$2
    scratch="${lab_dir:?}"
    export TMPDIR="$lab_dir"
    lab_home a mapping
    lab_home d upnp
    lab_home b plain
    lab_home_host a host_a 2
    lab_home_host a failing_a 3
    lab_home_host d host_d 2
    lab_home_host b host_b 2
    lab_home_host b watcher_b 3
    lab_internet player 100.128.0.3
    lab_internet watcher 100.128.0.4
    lab_internet watcher_d 100.128.0.5

    # Home a: the host sets up a duel of 30 and 20 hit points and 8 shots once its peers are in,
    # and ends the session a few seconds into the fight, in which the top ship flies and fires.
    printf '%s\n' "wait 8" "key Down 2" "key Enter" "wait 0.5" "type 30" "key Enter" \
        "type 20" "key Enter" "type 8" "key Enter" "wait 8" >"$scratch/duel.txt"
    printf '%s\n' "wait 11" "mouse -5 0 1" "wait 60" >"$scratch/fly.txt"
    printf '%s\n' "wait 30" >"$scratch/long.txt"
    printf '%s\n' "wait 8" >"$scratch/short.txt"
    printf '%s\n' "wait 4" "shot /nonexistent/shot.png" "wait 30" >"$scratch/failing.txt"
    play host_a host_a --script "$scratch/duel.txt" --host 31866
    play host_d host_d --script "$scratch/long.txt" --host 31866 --web-port 31867
    play host_b host_b --script "$scratch/short.txt" --host 31866
    play failing_a failing_a --script "$scratch/failing.txt" --host 31870

    local at_a at_d web_d
    at_a="$(said host_a "peers on the internet join at \([0-9.:]*\) (mapped by NAT-PMP)")"
    [ "$at_a" = "$(lab_router_address a):31866" ] || fail "home a's host named $at_a"
    lab_forwarded a | grep -qx "udp 31866 10.0.1.2:31866" ||
        fail "home a's router does not forward the session's port: $(lab_forwarded a)"
    play player player --script "$scratch/fly.txt" --join "$at_a"
    said failing_a "peers on the internet join at \([0-9.:]*\) (mapped by NAT-PMP)" >/dev/null
    play watcher watcher --watch "$at_a"

    at_d="$(said host_d "peers on the internet join at \([0-9.:]*\) (mapped by UPnP)")"
    web_d="$(said host_d "pages on the internet join at \([0-9.:]*\) (mapped by UPnP)")"
    [ "$at_d" = "$(lab_router_address d):31866" ] || fail "home d's host named $at_d"
    [ "$web_d" = "$(lab_router_address d):31867" ] || fail "home d's host named $web_d for pages"
    lab_in watcher_d timeout 5 bash -c "exec 3<>/dev/tcp/${web_d%:*}/${web_d#*:}" ||
        fail "the web port forwarded by home d's router does not answer from the internet"
    play watcher_d watcher_d --watch "$at_d"
    said watcher_d "watching the session at \(.*\)" >/dev/null

    local none
    none="$(said host_b "port mapping: \(none made .*\)")"
    [ "$(grep -c "port mapping" "$scratch/host_b/err.txt")" = 1 ] ||
        fail "home b's host said more than one line of port mapping"
    play watcher_b watcher_b --watch 10.0.2.2
    echo "home b: port mapping: $none"

    # Home d's host is ended from outside while its watcher looks on: the forwarding goes too.
    sleep 2
    kill -TERM "$(cat "$scratch/host_d/pid")"
    wait
    for dir in host_a player watcher watcher_d host_b watcher_b; do
        [ "$(status_of "$dir")" = 0 ] || fail "$dir did not end with status 0"
    done
    [ "$(status_of host_d)" = 143 ] || fail "home d's host did not end by SIGTERM"
    [ "$(status_of failing_a)" = 1 ] || fail "home a's second host did not stop on its error"
    same_last_screen host_a player
    same_last_screen host_a watcher
    # Not compared: a host ended by a signal between two of the game's frames may stop a frame
    # after the last one its journal carries, so its watcher's last picture can be that frame's.
    same_last_screen host_b watcher_b
    grep -q "the player joined from 100.128.0.3" "$scratch/host_a/err.txt" ||
        fail "home a's host did not say the player joined from the internet"
    grep -q "the host ended the session" "$scratch/watcher_d/err.txt" ||
        fail "home d's watcher did not hear the session end"
    [ -z "$(lab_forwarded a)" ] || fail "home a's router still forwards: $(lab_forwarded a)"
    [ -z "$(lab_forwarded d)" ] || fail "home d's router still forwards: $(lab_forwarded d)"
    echo "homes a (NAT-PMP) and d (UPnP) were joined from the internet through their routers'" \
        "forwarding, which went with the sessions; home b's host went on without"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
