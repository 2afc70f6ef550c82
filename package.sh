#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the release configuration into
# build/ and runs `cpack -G DEB` there. The package lands in build/korvalidy_VERSION_ARCH.deb;
# its dependencies on Debian's runtime libraries come from dpkg-shlibdeps.
#
#   ./package.sh                 build the package
#   ./package.sh --install-test  build it, install it with apt-get, start the installed
#                                /usr/bin/korvalidy headless up to the title menu, and remove
#                                the package again (needs root or sudo; safe to run again)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"

"$root/scripts/setup.sh"
(cd "$build" && cpack -G DEB)
deb="$(ls -t "$build"/korvalidy_*.deb | head -n 1)"
echo "package: $deb ($(stat -c %s "$deb") bytes)"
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

# Started from an empty directory, the installed game makes its data directory, reads its
# content from /usr/share/korvalidy and reaches the title menu.
printf 'wait 14\n' >"$scratch/menu.txt"
(cd "$scratch" && env XDG_DATA_HOME="$scratch/data" /usr/bin/korvalidy --headless \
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
echo "package.sh: installed with apt-get, reached the title menu, removed again"
