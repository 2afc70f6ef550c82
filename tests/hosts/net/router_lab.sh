# shellcheck shell=bash
# Home networks behind routers, on the lab of net_lab.sh (source both): the lab's bridge is
# "the internet", and each home is a router namespace with a home bridge of its own behind it.
#
#   lab_internet NAME ADDRESS     a host NAME on the internet at ADDRESS (in 100.128.0.0/24)
#   lab_home HOME KIND            home HOME (one letter: a, b, c ...) behind the router
#                                 namespace router_HOME at 100.128.0.1N on the internet (N the
#                                 letter's place: a 1, b 2 ...), its home network 10.0.N.0/24
#                                 with the router at 10.0.N.1. KIND is how the router maps:
#                                   mapping    masquerade keeping ports, and miniupnpd answering
#                                              UPnP IGD and NAT-PMP on the home side
#                                   upnp       the same, miniupnpd answering UPnP IGD alone
#                                   plain      masquerade keeping ports (one outside port for a
#                                              socket, whatever it talks to: punching works),
#                                              nothing answering port-mapping questions
#                                   symmetric  masquerade with a random outside port for each
#                                              destination (punching cannot guess it)
#   lab_home_host HOME NAME N     a host NAME in home HOME at 10.0.<HOME's N>.N (N 2-254), its
#                                 default route through the router
#   lab_router_address HOME       the router's internet address
#   lab_forwarded HOME            what router_HOME forwards now, one a line
#                                 ("udp 31866 10.0.1.2:31866"), read from its nftables rules
#   lab_upnp_log HOME             miniupnpd's log in a "mapping" home
#
# Every router drops what comes from the internet unasked, as a home router does; a "mapping"
# router lets in what miniupnpd forwards. Hosts on the internet reach each other and the
# routers' internet addresses; the homes' own addresses are not routed there. Start lab_in's
# programs under `timeout`: the lab's own time limit (lab_enter) ends everything at the latest.
#
# The internet's range must look public: miniupnpd refuses to forward for a router whose outside
# address is private or reserved (documentation, benchmarks, a provider's shared range).
# 100.128.0.0/24 lies just past the shared range; the lab has no link out of its own
# namespaces (net_lab.sh), so nothing sent to it leaves the machine.
#
# Cases for other tests, on the same calls: a lobby on the internet (lab_internet lobby
# 100.128.0.2), a host in home b ("plain") and a peer in home a that punches through to it, a
# peer in home c ("symmetric") that only the lobby's relay gets through, a page in home c.

# lab_dir is the lab's own directory, which net_lab.sh's lab_start makes.
# shellcheck disable=SC2154
lab_internet_prefix=100.128.0

lab_internet() {
    lab_host "$1" "$2"
    ip -n "$1" route add default dev eth0
}

lab_home_number() {
    local letters=abcdefghi
    local before="${letters%%"$1"*}"
    echo $((${#before} + 1))
}

lab_router_address() {
    echo "$lab_internet_prefix.1$(lab_home_number "$1")"
}

lab_home() {
    local home=$1 kind=$2 n router how=""
    n="$(lab_home_number "$home")"
    router="router_$home"
    lab_host "$router" "$(lab_router_address "$home")"
    ip -n "$router" link add lan type bridge
    ip -n "$router" addr add "10.0.$n.1/24" dev lan
    ip -n "$router" link set lan up
    ip netns exec "$router" sysctl -q -w net.ipv4.ip_forward=1
    # The internet is one hop: every address on it is on the router's link.
    ip -n "$router" route add default dev eth0
    [ "$kind" != symmetric ] || how=" random"
    ip netns exec "$router" nft -f - <<EOF
table ip home_nat {
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        oifname "eth0" masquerade$how
    }
}
EOF
    if [ "$kind" = mapping ] || [ "$kind" = upnp ]; then
        lab_router_miniupnpd "$home" "$n" "$([ "$kind" = mapping ] && echo yes || echo no)"
        return
    fi
    ip netns exec "$router" nft -f - <<EOF
table inet filter {
    chain forward {
        type filter hook forward priority 0; policy drop;
        ct state established,related accept
        iifname "lan" accept
    }
}
EOF
}

# miniupnpd in the router's namespace, in the foreground of a process of the lab's own (so it
# ends with the lab), with a configuration of the test's: UPnP IGD and NAT-PMP on the home
# bridge (NAT-PMP as NATPMP says: yes or no), its rules in the chains laid out here.
lab_router_miniupnpd() {
    local home=$1 n=$2 natpmp=$3 router="router_$1"
    ip netns exec "$router" nft -f - <<EOF
table inet filter {
    chain forward {
        type filter hook forward priority 0; policy drop;
        ct state established,related accept
        iifname "lan" accept
        jump miniupnpd
    }
    chain miniupnpd {
    }
    chain prerouting {
        type nat hook prerouting priority -100; policy accept;
        jump prerouting_miniupnpd
    }
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        jump postrouting_miniupnpd
    }
    chain prerouting_miniupnpd {
    }
    chain postrouting_miniupnpd {
    }
}
EOF
    cat >"$lab_dir/miniupnpd_$home.conf" <<EOF
ext_ifname=eth0
listening_ip=lan
http_port=0
enable_natpmp=$natpmp
enable_upnp=yes
secure_mode=yes
system_uptime=yes
notify_interval=60
uuid=4f2b8a6e-1c3d-4e5f-8a9b-0c1d2e3f4a5$n
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
allow 1024-65535 10.0.$n.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
    setsid -f ip netns exec "$router" miniupnpd -d -f "$lab_dir/miniupnpd_$home.conf" \
        -P "$lab_dir/miniupnpd_$home.pid" </dev/null >"$lab_dir/miniupnpd_$home.log" 2>&1
    # Ready once its last door is open: NAT-PMP's, after the HTTP one.
    local waited=0 ready="HTTP listening on port"
    [ "$natpmp" = no ] || ready="Listening for NAT-PMP"
    until grep -q "$ready" "$lab_dir/miniupnpd_$home.log" 2>/dev/null; do
        [ "$waited" -lt 50 ] || {
            echo "router_lab: miniupnpd did not start in $router:" >&2
            cat "$lab_dir/miniupnpd_$home.log" >&2
            return 1
        }
        sleep 0.1
        waited=$((waited + 1))
    done
}

lab_home_host() {
    local home=$1 name=$2 at=$3 n
    n="$(lab_home_number "$home")"
    ip netns add "$name"
    ip link add "v_$name" netns "router_$home" type veth peer name eth0 netns "$name"
    ip -n "$name" addr add "10.0.$n.$at/24" dev eth0
    ip -n "$name" link set lo up
    ip -n "$name" link set eth0 up
    ip -n "$name" route add default via "10.0.$n.1"
    ip -n "router_$home" link set "v_$name" master lan up
}

# miniupnpd's rules name the protocol by its number in the IP header: 17 UDP, 6 TCP.
lab_forwarded() {
    ip netns exec "router_$1" nft list chain inet filter prerouting_miniupnpd 2>/dev/null |
        sed -n 's/.* 0x\([0-9a-f]*\) th dport \([0-9]*\) dnat ip to \([0-9.:]*\).*/\1 \2 \3/p' |
        sed 's/^11 /udp /; s/^6 /tcp /'
}

lab_upnp_log() {
    cat "$lab_dir/miniupnpd_$1.log"
}
