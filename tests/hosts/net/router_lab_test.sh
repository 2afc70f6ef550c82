#!/usr/bin/env bash
# The router lab's homes map as router_lab.sh says, which the cases of punching and relaying
# stand on: one socket in a "plain" home keeps its port towards two hosts on the internet,
# one in a "symmetric" home gets another outside port for each.
#
#   router_lab_test.sh
#
# Prints "SKIPPED: ..." and exits 77 where the lab cannot be made (not root, a tool missing,
# no namespaces allowed).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/hosts/net/net_lab.sh
source "$here/net_lab.sh"
# shellcheck source=tests/hosts/net/router_lab.sh
source "$here/router_lab.sh"

# One datagram to each address given, from port 40000 of one socket.
send='import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 40000))
for host in sys.argv[1:]:
    s.sendto(b"x", (host, 5000))'
# Prints the source port of each datagram that comes to port 5000 within 3 s.
receive='import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 5000))
s.settimeout(3)
try:
    while True:
        print(s.recvfrom(16)[1][1], flush=True)
except socket.timeout:
    pass'

outside() {
    local why
    why="$(lab_missing)"
    [ -n "$why" ] || command -v python3 >/dev/null || why="python3 is not installed"
    if [ -n "$why" ]; then
        echo "SKIPPED: the router lab cannot be made here: $why"
        exit 77
    fi
    lab_enter 30 "${BASH_SOURCE[0]}" --in-lab
}

# The outside ports that HOME's host was seen from by the two hosts on the internet.
seen_from() {
    local home=$1
    lab_in far1 timeout 5 python3 -c "$receive" >"$lab_dir/far1_$home" &
    lab_in far2 timeout 5 python3 -c "$receive" >"$lab_dir/far2_$home" &
    local far waited=0
    for far in far1 far2; do
        until [ -n "$(lab_in "$far" ss -Hlun 'sport = :5000')" ]; do
            [ "$waited" -lt 50 ] || return 1
            sleep 0.1
            waited=$((waited + 1))
        done
    done
    lab_in "in_$home" timeout 5 python3 -c "$send" 100.128.0.3 100.128.0.4
    wait
    echo "$(cat "$lab_dir/far1_$home") $(cat "$lab_dir/far2_$home")"
}

inside() {
    lab_home b plain
    lab_home c symmetric
    lab_home_host b in_b 2
    lab_home_host c in_c 2
    lab_internet far1 100.128.0.3
    lab_internet far2 100.128.0.4
    local b c
    b="$(seen_from b)"
    c="$(seen_from c)"
    [ "$b" = "40000 40000" ] || {
        echo "FAILED: the plain home's socket was seen from ports '$b', not 40000 twice"
        exit 1
    }
    read -r one two <<<"$c"
    [ -n "$two" ] && [ "$one" != "$two" ] || {
        echo "FAILED: the symmetric home's socket was seen from ports '$c', not two different"
        exit 1
    }
    echo "a plain home keeps its port ($b), a symmetric one takes one a destination ($c)"
}

if [ "${1:-}" = --in-lab ]; then
    inside
else
    outside
fi
