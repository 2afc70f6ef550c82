#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the release configuration into
# build/ and runs `cpack -G DEB` there. The package lands in
# build/korvalidy_VERSION-REVISION_ARCH.deb; its dependencies on Debian's runtime libraries
# come from dpkg-shlibdeps. lintian then checks it, and any error or warning fails the build.
#
#   ./package.sh                 build and check the package
#   ./package.sh --install-test  build and check it, install it with apt-get, start the
#                                installed /usr/games/korvalidy headless up to the title menu,
#                                start and stop the lobby where the package has it, and
#                                remove the package again (needs root or sudo; safe to run
#                                again)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"

"$root/scripts/setup.sh"
(cd "$build" && cpack -G DEB)
deb="$(ls -t "$build"/korvalidy_*.deb | head -n 1)"
echo "package: $deb ($(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" \
    Installed-Size) KiB)"
# Informational tags (I:) are shown but pass.
if ! lintian --fail-on error,warning "$deb"; then
    echo "package.sh: lintian found errors or warnings in $deb" >&2
    exit 1
fi
echo "package.sh: lintian reports no error and no warning"
[ "${1:-}" = "--install-test" ] || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# A package left by an earlier run that stopped halfway goes first, so every run starts alike.
"${sudo[@]}" apt-get remove -y -q korvalidy </dev/null >/dev/null 2>&1 || true
scratch="$(mktemp -d)"
cleanup() {
    "${sudo[@]}" apt-get remove -y -q korvalidy </dev/null >/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
"${sudo[@]}" apt-get install -y -q --no-install-recommends "$deb" </dev/null

# The menu entry starts the program where Debian keeps games, not through a PATH that may
# lack /usr/games (root's does).
# Its actions too.
starts="$(sed -n 's/^Exec=//p' /usr/share/applications/net.korvalidy.Korvalidy.desktop)"
[ "$starts" = "$(printf '%s\n' /usr/games/korvalidy '/usr/games/korvalidy --online')" ] || {
    echo "package.sh: the menu entry and its action start '$starts', not /usr/games/korvalidy" >&2
    exit 1
}
# Started from an empty directory, the installed game makes its data directory, reads its
# content from /usr/share/korvalidy and reaches the title menu.
printf 'wait 14\n' >"$scratch/menu.txt"
(cd "$scratch" && env XDG_DATA_HOME="$scratch/data" /usr/games/korvalidy --headless \
    --script menu.txt --last-text menu-text.txt)
grep -q 'Н а ч а т ь   и г р у' "$scratch/menu-text.txt" || {
    echo "package.sh: the installed game did not reach the title menu" >&2
    cat "$scratch/menu-text.txt" >&2
    exit 1
}
[ -f "$scratch/data/korvalidy/setup.ini" ] || {
    echo "package.sh: the installed game made no data directory" >&2
    exit 1
}

# The lobby, when the package has it: the installed program takes a port, names it and ends on
# SIGTERM, and systemd accepts its service, which starts it there.
lobby=/usr/games/korvalidy-lobby
unit=/usr/lib/systemd/system/korvalidy-lobby.service
if [ -e "$lobby" ]; then
    grep -qx "ExecStart=$lobby --port 31868 --web-port 31869" "$unit" || {
        echo "package.sh: $unit does not start $lobby on the usual ports" >&2
        exit 1
    }
    "$lobby" --port 127.0.0.1:0 --web-port 0 2>"$scratch/lobby.txt" </dev/null &
    pid=$!
    for _ in $(seq 50); do
        grep -q "lobby on 127\.0\.0\.1:[0-9]" "$scratch/lobby.txt" && break
        sleep 0.1
    done
    grep -q "lobby on 127\.0\.0\.1:[0-9]" "$scratch/lobby.txt" || {
        echo "package.sh: the installed lobby named no port:" >&2
        cat "$scratch/lobby.txt" >&2
        kill "$pid"
        exit 1
    }
    kill -TERM "$pid"
    status=0
    timeout 10 tail --pid="$pid" -f /dev/null || status=$?
    [ "$status" -eq 0 ] || {
        echo "package.sh: the installed lobby did not end on SIGTERM" >&2
        exit 1
    }
    if command -v systemd-analyze >/dev/null; then
        systemd-analyze verify "$unit"
    fi
    echo "package.sh: the installed lobby named its port and ended on SIGTERM; its service verifies"
fi
echo "package.sh: installed with apt-get, reached the title menu, removed again"
