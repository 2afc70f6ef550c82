# shellcheck shell=bash
# A small network of test hosts on one machine, sourced by the network-fault test and the
# network figures: each host is a network namespace with one link to a common bridge; a host's
# link can be slowed (a delay with jitter, both ways) and made to lose packets.
#
#   lab_missing                     prints why the lab cannot be made here (nothing: it can)
#   lab_enter SECONDS SCRIPT ARGS...  runs bash SCRIPT ARGS... in a new, empty lab, ended
#                                   with all it started after SECONDS at the latest
#   lab_host NAME ADDRESS           (in the lab) a host NAME at ADDRESS on the bridge
#   lab_slow NAME DELAY             its link delayed by DELAY ms both ways ("150+30": 120-180)
#   lab_lossy NAME PERCENT [WAYS]   its link drops PERCENT % of the packets each way (WAYS
#                                   both), or only of those to the host (in) or from it (out)
#   lab_firewall NAME PERCENT       a firewall in host NAME drops PERCENT % of what it sends
#   lab_dropped [NAME]              how many packets the wires lost so far (host NAME's
#                                   firewall dropped)
#   lab_in NAME COMMAND...          runs COMMAND in host NAME
#   lab_fail MESSAGE...             (in the lab) says FAILED: MESSAGE and, for each directory
#                                   of $scratch with an err.txt, its status and stderr, all on
#                                   stderr (seen from a command substitution too); exits 1
#   lab_test WHAT SECONDS SCRIPT FILE...  a test's way in: prints "SKIPPED: ..." and exits 77
#                                   where the lab cannot be made (or $lab_needs, a command,
#                                   is missing); else runs SCRIPT --in-lab FILE... (made
#                                   absolute) in a new lab, FAILED when it outlasts SECONDS
#
# The lab lives in namespaces of its own (network, mount, process ids): when lab_enter's
# process ends, the kernel ends every process in it, daemons too, and removes every link,
# bridge and tap with its network namespace; nothing of it is left on the machine.

lab_missing() {
    [ "$(id -u)" -eq 0 ] || {
        echo "it needs root for network namespaces, bridges and taps"
        return
    }
    local tool
    for tool in ip nft vde_switch wirefilter unshare timeout setsid mount; do
        command -v "$tool" >/dev/null || {
            echo "$tool is not installed (./test.sh installs it)"
            return
        }
    done
    [ -c /dev/net/tun ] || {
        echo "there is no /dev/net/tun for tap devices"
        return
    }
    unshare --net --mount --pid --fork --kill-child true 2>/dev/null ||
        echo "new network namespaces are not allowed here"
}

lab_enter() {
    local seconds=$1
    shift
    # shellcheck disable=SC2016 # the inner shell expands them
    timeout --kill-after=5 "$seconds" \
        unshare --net --mount-proc --pid --fork --kill-child --propagation private \
        bash -c 'source "$0" && lab_start && export lab_dir && exec bash "$@"' \
        "${BASH_SOURCE[0]}" "$@"
}

# In the new namespaces: the names of the hosts' namespaces go to a /run of the lab's own, and
# the lab's bridge comes up.
lab_start() {
    mount -t tmpfs lab /run
    lab_dir="$(mktemp -d /run/lab.XXXXXX)"
    ip link set lo up
    ip link add lab0 type bridge
    ip link set lab0 up
}

lab_host() {
    local name=$1 address=$2
    ip netns add "$name"
    ip link add "v_$name" type veth peer name eth0 netns "$name"
    ip -n "$name" addr add "$address/24" dev eth0
    ip -n "$name" link set lo up
    ip -n "$name" link set eth0 up
    ip link set "v_$name" master lab0 up
}

# The host's link goes to a bridge of its own with tap a_NAME, which a hub joins to a
# wirefilter, whose other end is tap b_NAME on the lab's bridge: every packet to or from the
# host waits in the wirefilter. (The kernel here has no netem; dpipe would damage packets.)
lab_slow() {
    local name=$1 delay=$2
    ip tuntap add "a_$name" mode tap
    ip tuntap add "b_$name" mode tap
    ip link add "s_$name" type bridge
    ip link set "v_$name" nomaster
    ip link set "v_$name" master "s_$name"
    ip link set "a_$name" master "s_$name"
    ip link set "b_$name" master lab0
    local link
    for link in "s_$name" "a_$name" "b_$name"; do ip link set "$link" up; done
    vde_switch --daemon --hub --tap "a_$name" --sock "$lab_dir/hub_$name" \
        </dev/null >"$lab_dir/hub_$name.log" 2>&1
    setsid -f sh -c "sleep infinity | wirefilter -v $lab_dir/hub_$name:tap://b_$name -d $delay" \
        </dev/null >"$lab_dir/wire_$name.log" 2>&1
}

# Dropped on the lab's bridges, as a wire would lose them: a drop in a host's own output would
# fail the program's send instead, which real loss on the way never does.
lab_lossy() {
    local name=$1 percent=$2 ways=${3:-both} rules=""
    [ "$ways" = in ] ||
        rules+="iifname \"v_$name\" numgen random mod 100 < $percent counter drop;"
    [ "$ways" = out ] ||
        rules+="oifname \"v_$name\" numgen random mod 100 < $percent counter drop;"
    nft -f - <<EOF
table bridge lab_loss_$name {
    chain forward {
        type filter hook forward priority 0; policy accept;
        $rules
    }
}
EOF
}

# A firewall in the host itself that drops PERCENT % of what it sends: those sends fail.
lab_firewall() {
    local name=$1 percent=$2
    ip netns exec "$name" nft -f - <<EOF
table inet lab_firewall {
    chain outgoing {
        type filter hook output priority 0; policy accept;
        oifname "eth0" numgen random mod 100 < $percent counter drop
    }
}
EOF
}

lab_dropped() {
    local rules
    if [ "$#" -gt 0 ]; then rules="$(ip netns exec "$1" nft list ruleset)"; else
        rules="$(nft list ruleset)"
    fi
    sed -n 's/.*counter packets \([0-9]*\).*/\1/p' <<<"$rules" | awk '{ n += $1 } END { print n + 0 }'
}

lab_in() {
    local name=$1
    shift
    ip netns exec "$name" "$@"
}

lab_test() {
    local what=$1 seconds=$2 script=$3 why
    shift 3
    why="$(lab_missing)"
    [ -n "$why" ] || [ -z "${lab_needs:-}" ] || command -v "$lab_needs" >/dev/null ||
        why="$lab_needs is not installed (./test.sh installs it)"
    if [ -n "$why" ]; then
        echo "SKIPPED: $what cannot run here: $why"
        exit 77
    fi
    local files=() file status=0
    for file in "$@"; do files+=("$(realpath "$file")"); done
    lab_enter "$seconds" "$script" --in-lab "${files[@]}" || status=$?
    [ "$status" -ne 124 ] || echo "FAILED: $what did not end within $seconds s"
    return "$status"
}

lab_fail() {
    {
        echo "FAILED: $*"
        local dir
        for dir in "${scratch:?}"/*/; do
            [ -e "$dir/err.txt" ] || continue
            echo "--- $(basename "$dir") (status $(cat "$dir/status" 2>/dev/null)):"
            cat "$dir/err.txt"
        done
    } >&2
    exit 1
}
