#!/usr/bin/env bash
# `--host 0` names the addresses a peer can join at, and a peer that joins the one named gets
# in: in a lab host with a network link, its link's address (not the loopback), for window
# peers and for pages; in a host with nothing but the loopback, 127.0.0.1.
#
#   host_addresses_test.sh PROGRAM GAME_DIR
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"

outside() {
    lab_test "the host address test" 60 "${BASH_SOURCE[0]}" "$@"
}

fail() {
    lab_fail "$@"
}

# Runs the program in lab host NAME, in the directory DIR, its stderr to DIR/err.txt and its
# exit status to DIR/status.
play() {
    local name=$1 dir=$2
    shift 2
    mkdir -p "$scratch/$dir"
    cp "$game"/* "$scratch/$dir/"
    (
        cd "$scratch/$dir"
        status=0
        lab_in "$name" timeout 40 "$program" --headless "$@" 2>err.txt || status=$?
        echo "$status" >status
    ) &
}

# Waits for DIR's stderr to hold a line "WHAT at ADDRESS:PORT" and prints the first ADDRESS:PORT.
named() {
    local dir=$1 what=$2 waited=0 found
    while :; do
        found="$(sed -n "s/^korvalidy: $what at \([0-9.]*:[0-9]*\)$/\1/p" \
            "$scratch/$dir/err.txt" 2>/dev/null | head -n 1)"
        [ -z "$found" ] || break
        [ "$waited" -lt 100 ] && [ ! -e "$scratch/$dir/status" ] || fail "$dir named no '$what'"
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "$found"
}

ended_well() {
    local dir=$1
    [ "$(cat "$scratch/$dir/status")" = 0 ] || fail "$dir did not end with status 0"
}

inside() {
    program=$1 game=$2
    scratch="${lab_dir:?}"
    export TMPDIR="$lab_dir"
    lab_host host 198.18.0.1
    lab_host peer 198.18.0.2
    ip netns add alone
    ip -n alone link set lo up
    printf '%s\n' "wait 8" >"$scratch/script.txt"

    play host linked --script "$scratch/script.txt" --host 0 --web-port 0
    play alone alone --script "$scratch/script.txt" --host 0
    local at web alone
    at="$(named linked "peers join")"
    web="$(named linked "pages join")"
    alone="$(named alone "peers join")"
    [ "${at%:*}" = 198.18.0.1 ] || fail "the linked host named $at, not its link's address"
    [ "${web%:*}" = 198.18.0.1 ] || fail "the linked host named $web for pages"
    ! grep -q "join at 127\.0\.0\.1" "$scratch/linked/err.txt" ||
        fail "the linked host named the loopback beside its link"
    [ "${alone%:*}" = 127.0.0.1 ] || fail "the host with the loopback alone named $alone"
    play peer watcher --watch "$at"
    play alone alone-watcher --watch "$alone"
    wait
    for dir in linked alone watcher alone-watcher; do ended_well "$dir"; done
    grep -q "watching the session at $at" "$scratch/watcher/err.txt" ||
        fail "the watcher did not get in at $at"
    grep -q "a watcher joined from 198.18.0.2" "$scratch/linked/err.txt" ||
        fail "the linked host did not let the watcher in"
    grep -q "watching the session at $alone" "$scratch/alone-watcher/err.txt" ||
        fail "the watcher on the loopback did not get in at $alone"
    echo "peers joined at $at (pages at $web) and, with the loopback alone, at $alone"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
