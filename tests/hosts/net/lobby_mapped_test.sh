#!/usr/bin/env bash
# A session through the lobby whose host's router forwards its port, in the router lab
# (router_lab.sh): the host in home a ("mapping": miniupnpd answers NAT-PMP) lists its session
# at a lobby on the internet; once the router forwards the port the lobby is told, and a peer
# on the internet that finds the session by its code joins it directly at the forwarded port.
# Both end on the same last screen.
#
#   lobby_mapped_test.sh PROGRAM LOBBY_PROGRAM GAME_DIR
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed, no miniupnpd).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"
# shellcheck source=tests/hosts/net/router_lab.sh
source "$here/router_lab.sh"

lobby_address=100.128.0.2

outside() {
    lab_needs=miniupnpd lab_test "the mapped lobby test" 60 "${BASH_SOURCE[0]}" "$@"
}

fail() {
    lab_fail "$@"
}

play() {
    local name=$1
    shift
    mkdir -p "$scratch/$name"
    cp "$game"/* "$scratch/$name/"
    (
        cd "$scratch/$name"
        status=0
        lab_in "$name" timeout 40 "$program" --headless --last-text last.txt "$@" 2>err.txt ||
            status=$?
        echo "$status" >status
    ) &
    played+=("$!")
}

wait_for() {  # NAME TEXT
    local waited=0
    until grep -q "$2" "$scratch/$1/err.txt" 2>/dev/null; do
        [ "$waited" -lt 150 ] || fail "$1 did not say '$2'"
        sleep 0.1
        waited=$((waited + 1))
    done
}

inside() {
    program=$1 lobby_program=$2 game=$3
    played=()
    scratch="${lab_dir:?}"
    export TMPDIR="$lab_dir"
    lab_internet lobby "$lobby_address"
    lab_internet watcher 100.128.0.3
    lab_home a mapping
    lab_home_host a host 2
    mkdir "$scratch/lobby"
    (cd "$scratch/lobby" && lab_in lobby timeout 50 "$lobby_program" 2>err.txt) &
    wait_for lobby "lobby for pages on"
    printf '%s\n' "wait 12" >"$scratch/host.txt"
    play host --script "$scratch/host.txt" --host 31866 --lobby "$lobby_address"
    wait_for host "peers on the internet join at"
    wait_for host "session code: "
    local code
    code="$(sed -n 's/.*session code: \([A-Z0-9]*\).*/\1/p' "$scratch/host/err.txt")"
    # The forwarding reaches the lobby on the host's next turns.
    sleep 0.5
    play watcher --watch "$code" --lobby "$lobby_address"
    wait "${played[@]}"
    for name in host watcher; do
        [ "$(cat "$scratch/$name/status")" = 0 ] || fail "the $name did not end with status 0"
    done
    grep -q "watching the session at $(lab_router_address a):31866 (direct)" \
        "$scratch/watcher/err.txt" || fail "the watcher did not join at the forwarded port"
    cmp -s "$scratch/host/last.txt" "$scratch/watcher/last.txt" ||
        fail "the watcher's last screen differs from the host's"
    echo "home a's host was joined by code at its forwarded port, directly"
}

if [ "${1:-}" = --in-lab ]; then
    shift
    inside "$@"
else
    outside "$@"
fi
