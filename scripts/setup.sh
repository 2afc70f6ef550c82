#!/usr/bin/env bash
# Shared by play.sh and test.sh: installs the Debian packages that are missing (none when all
# are there) and builds the release configuration into build/. The program lands in
# build/korvalidy and the game's content files in build/game/.
#
#   scripts/setup.sh [TARGET...]   builds only the given targets (default: everything)
set -euo pipefail

# Everything the build, the game and the tests need on a fresh Debian 12 machine.
PACKAGES=(
    cmake g++ make pkg-config
    libsdl2-dev libpng-dev libenet-dev libwebsockets-dev
    libwslay-dev libhttp-parser-dev  # the web port's WebSocket frames and upgrade requests
    libnatpmp-dev libminiupnpc-dev  # a host's port forwarding by the home router
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang-format  # the layout check of the sources
    desktop-file-utils appstream man-db dpkg-dev file lintian
    xvfb xdotool openbox
    util-linux mount  # prlimit, setpriv, unshare and mount for the file-fault tests
    iproute2 nftables vde-switch vde-wirefilter  # the network-fault test's namespaces and link
    miniupnpd-nftables  # the router lab's home router that forwards ports
)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$p"
    done
}

# Installs what is missing of the packages given, through apt-get, without ever asking.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "setup: need root or sudo to install ${missing[*]}" >&2
            exit 1
        }
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q </dev/null
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# The release preset, into build/; presets are read from the source directory, so the caller's
# directory is left as it was.
build() {
    local jobs t targets=()
    jobs="$(nproc 2>/dev/null || echo 2)"
    for t in "$@"; do targets+=(--target "$t"); done
    (
        cd "$root"
        cmake --preset release
        cmake --build --preset release -j "$jobs" "${targets[@]}"
    )
}

# Run as a program: install and build. Sourced (benchmarks): only the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    install_packages "${PACKAGES[@]}"
    build "$@"
fi
