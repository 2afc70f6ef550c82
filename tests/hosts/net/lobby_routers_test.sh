#!/usr/bin/env bash
# Sessions through a lobby across home routers, in network namespaces of the test's own: an
# "internet" bridge with the lobby on it, and homes behind routers that masquerade (nftables):
# home B and home A behind a plain NAT each, home C behind a symmetric one (a new port for
# every destination). B hosts and lists its session at the lobby; a player in A joins it by
# code, the two sending first from their sockets (punched); a watcher in C cannot be reached
# that way and is relayed by the lobby. All three end on the same last screen, and once the
# host has gone, --list no longer shows its session.
#
#   lobby_routers_test.sh PROGRAM LOBBY_PROGRAM GAME_DIR
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"

# The internet's addresses are of the range kept for benchmarking networks; each home's are
# 10.0.N.0/24 behind its router.
lobby_address=198.18.0.1

outside() {
    lab_test "the routers test" 100 "${BASH_SOURCE[0]}" "$@"
}

# A home: its router on the internet at WAN (its own namespace r_NAME), and one machine NAME at
# 10.0.N.2 behind it. The router masquerades what leaves it, with a new random port for each
# destination when `symmetric`; what comes unasked is dropped, as a home router's firewall
# drops it (before the router's connection tracking keeps it: a kept one would take the port
# its own machine's packets later need).
home() {
    local name=$1 wan=$2 n=$3 kind=$4
    lab_host "r_$name" "$wan"
    ip netns add "$name"
    ip link add "l_$name" type veth peer name eth0 netns "$name"
    ip link set "l_$name" netns "r_$name"
    ip -n "r_$name" addr add "10.0.$n.1/24" dev "l_$name"
    ip -n "r_$name" link set "l_$name" up
    ip -n "$name" addr add "10.0.$n.2/24" dev eth0
    ip -n "$name" link set lo up
    ip -n "$name" link set eth0 up
    ip -n "$name" route add default via "10.0.$n.1"
    ip netns exec "r_$name" sh -c "echo 1 >/proc/sys/net/ipv4/ip_forward"
    local ports=""
    [ "$kind" = symmetric ] && ports="random"
    ip netns exec "r_$name" nft -f - <<RULES
table ip home {
    chain post {
        type nat hook postrouting priority 100; policy accept;
        oifname "eth0" masquerade $ports
    }
    chain forward {
        type filter hook forward priority 0; policy drop;
        iifname "l_$name" accept
        ct state established,related accept
    }
    chain input {
        type filter hook input priority 0; policy drop;
        iifname { "lo", "l_$name" } accept
        ct state established,related accept
    }
}
RULES
}

play() {
    local role=$1
    shift
    (
        cd "$scratch/$role"
        status=0
        lab_in "$role" timeout 70 "$program" --headless --last-text last.txt "$@" 2>err.txt ||
            status=$?
        echo "$status" >status
    ) &
    played+=("$!")
}

fail() {
    lab_fail "$@"
}

wait_for() {  # FILE TEXT TENTHS
    local waited=0
    until grep -q "$2" "$1" 2>/dev/null; do
        [ "$waited" -lt "$3" ] || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}

inside() {
    program=$1 lobby_program=$2 game=$3
    played=()
    scratch="${lab_dir:?}"
    export TMPDIR="$lab_dir"
    lab_host lobby "$lobby_address"
    home host 198.18.0.2 2 plain
    home player 198.18.0.3 1 plain
    home watcher 198.18.0.4 3 symmetric
    local role
    for role in lobby host player watcher; do
        mkdir "$scratch/$role"
        cp "$game"/* "$scratch/$role/"
    done
    (cd "$scratch/lobby" && lab_in lobby timeout 80 "$lobby_program" 2>err.txt) &
    wait_for "$scratch/lobby/err.txt" "lobby for pages on" 50 || fail "the lobby did not start"

    # The host sets up a duel of 30 and 20 hit points and 8 shots, waits out the fight and a
    # moment of the score, and ends the session.
    printf '%s\n' "wait 6" "key Down 2" "key Enter" "wait 0.5" "type 30" "key Enter" \
        "type 20" "key Enter" "type 8" "key Enter" "wait 10" >"$scratch/host/s.txt"
    printf '%s\n' "wait 6" "mouse -5 0 1" "wait 60" >"$scratch/player/s.txt"
    play host --script s.txt --host 31866 --lobby "$lobby_address"
    wait_for "$scratch/host/err.txt" "session code: " 100 || fail "the host got no code"
    local code
    code="$(sed -n 's/.*session code: \([A-Z0-9]*\).*/\1/p' "$scratch/host/err.txt")"
    lab_in player "$program" --list --lobby "$lobby_address" >"$scratch/list1.txt" ||
        fail "--list failed"
    grep -q "^$code  seat free  0 peers" "$scratch/list1.txt" || fail "--list shows no $code"
    play player --script s.txt --join "$code" --lobby "$lobby_address"
    play watcher --watch "$code" --lobby "$lobby_address"
    wait "${played[@]}"
    for role in host player watcher; do
        [ "$(cat "$scratch/$role/status")" = 0 ] || fail "the $role did not end with status 0"
    done
    for role in player watcher; do
        grep -q "the host ended the session" "$scratch/$role/err.txt" ||
            fail "the $role did not hear the session end"
        cmp -s "$scratch/host/last.txt" "$scratch/$role/last.txt" ||
            fail "the $role's last screen differs from the host's"
    done
    grep -q "joined the session at 198.18.0.2:31866 (punched)" "$scratch/player/err.txt" ||
        fail "the player in A did not reach B by punching"
    grep -q "watching the session at 198.18.0.2:31866 (relayed)" "$scratch/watcher/err.txt" ||
        fail "the watcher behind the symmetric NAT was not relayed"
    grep -q "the player joined from 198.18.0.3:" "$scratch/host/err.txt" ||
        fail "the host did not see the player at A's router"
    lab_in player "$program" --list --lobby "$lobby_address" >"$scratch/list2.txt" ||
        fail "--list failed after the session"
    ! grep -q "$code" "$scratch/list2.txt" || fail "--list still shows $code after its host left"
    echo "B hosted $code; A's player punched through, C's watcher was relayed; all ended on" \
        "the same screen, and the session left the list with its host"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
