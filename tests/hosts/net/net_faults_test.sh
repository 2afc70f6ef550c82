#!/usr/bin/env bash
# A duel over a bad network: a headless host on the lab's bridge sets up a duel; its player and
# a watcher who comes in the middle of the fight each sit behind a link that delays every
# packet by 150 ms +- 30 ms each way and loses 10 % of them each way (the watcher's own
# firewall drops its share of what it sends, which fails those sends). The joined player's
# mouse wins the fight (so its input reached the host's game), nobody falls out of step, all
# end when the host ends, and the three last screens, text and picture, are the same.
#
#   net_faults_test.sh PROGRAM GAME_DIR
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"

# The lab's hosts talk only among themselves, on addresses of the range kept for benchmarking
# networks: the lab has no route out anyway.
host_address=198.18.0.1

# The session takes about 40 s; ENet's slowest time-out is 10 s beyond it.
outside() {
    lab_test "the network-fault test" 120 "${BASH_SOURCE[0]}" "$@"
}

# Runs the program in the lab's host ROLE, in the directory of that name, under a time limit;
# its exit status goes to the file "status" there.
play() {
    local role=$1
    shift
    (
        cd "$scratch/$role"
        status=0
        lab_in "$role" timeout 90 "$program" --headless --last-text last.txt \
            --last-shot last.png "$@" 2>err.txt || status=$?
        echo "$status" >status
    ) &
}

fail() {
    echo "FAILED: $*"
    local role
    for role in host player watcher; do
        echo "--- $role (status $(cat "$scratch/$role/status" 2>/dev/null)):"
        cat "$scratch/$role/err.txt" 2>/dev/null || true
    done
    echo "--- the host's last screen:"
    cat "$scratch/host/last.txt" 2>/dev/null || true
    exit 1
}

inside() {
    program=$1 game=$2
    # All files, the peers' temporary directories too, go to the lab's own /run, which goes
    # with the lab whatever ends it.
    scratch="${lab_dir:?}"
    export TMPDIR="$lab_dir"
    lab_host host "$host_address"
    lab_host player 198.18.0.2
    lab_host watcher 198.18.0.3
    local role
    for role in player watcher; do
        lab_slow "$role" 150+30
    done
    # The player's link loses 10 % each way; the watcher's loses 10 % of what comes to it, and
    # its own firewall 10 % of what it sends, whose sends then fail.
    lab_lossy player 10
    lab_lossy watcher 10 in
    lab_firewall watcher 10
    for role in host player watcher; do
        mkdir "$scratch/$role"
        cp "$game"/* "$scratch/$role/"
    done
    # The host sets up a duel of 30 and 20 hit points and 8 shots, waits out the fight and a
    # moment of the score, and ends the session.
    printf '%s\n' "wait 15" "key Down 2" "key Enter" "wait 0.5" "type 30" "key Enter" \
        "type 20" "key Enter" "type 8" "key Enter" "wait 22" >"$scratch/host/s.txt"
    # The top ship flies left over the bottom one, firing; the script outlasts the session.
    printf '%s\n' "wait 18" "mouse -5 0 1" "wait 70" >"$scratch/player/s.txt"

    play host --script s.txt --host 31866
    local waited=0
    until grep -q "hosting a session" "$scratch/host/err.txt" 2>/dev/null; do
        if [ "$waited" -ge 100 ] || [ -e "$scratch/host/status" ]; then
            fail "the host did not start"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    play player --script s.txt --join "$host_address"
    sleep 24
    play watcher --watch "$host_address"
    wait

    for role in host player watcher; do
        [ "$(cat "$scratch/$role/status")" = 0 ] || fail "the $role did not end with status 0"
    done
    for role in player watcher; do
        grep -q "the host ended the session" "$scratch/$role/err.txt" ||
            fail "the $role did not hear the session end"
        cmp -s "$scratch/host/last.txt" "$scratch/$role/last.txt" ||
            fail "the $role's last text differs from the host's"
        cmp -s "$scratch/host/last.png" "$scratch/$role/last.png" ||
            fail "the $role's last screen differs from the host's"
    done
    grep -q "the player joined from 198.18.0.2" "$scratch/host/err.txt" ||
        fail "the host did not say that the player joined"
    grep -q "a watcher joined from 198.18.0.3" "$scratch/host/err.txt" ||
        fail "the host did not say that the watcher joined"
    grep -q "Счет: 0 / 1" "$scratch/host/last.txt" ||
        fail "the joined player did not win the fight"
    # The faults were there.
    [ "$(lab_dropped)" -gt 0 ] || fail "no packet was lost on the way"
    [ "$(lab_dropped watcher)" -gt 0 ] || fail "the watcher's firewall dropped nothing"
    # The lab's own /proc shows only its processes.
    [ "$(grep -lx wirefilter /proc/[0-9]*/comm 2>/dev/null | wc -l)" = 2 ] ||
        fail "the delaying wires were not there to the end"
    echo "the host, the player and the watcher ended on the same screen; the wires lost" \
        "$(lab_dropped) packets, the watcher's firewall dropped $(lab_dropped watcher)"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
