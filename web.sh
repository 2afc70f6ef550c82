#!/usr/bin/env bash
# Builds the game for a web browser into build-web/: installs what is missing (Debian's
# Emscripten among it), builds the content with the native tools, compiles the game to
# WebAssembly and puts the page beside it; and the same page with the speed benchmark's
# counters into build-web-bench/ (benchmarks/web_speed.sh). Then serve the directory and open
# the page:
#
#   ./web.sh
#   python3 -m http.server --bind 127.0.0.1 -d build-web 8000    # http://127.0.0.1:8000/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Sourced, setup.sh gives its functions only.
# shellcheck source=scripts/setup.sh
source "$root/scripts/setup.sh"

# The native content build (the picture tool draws with libpng; the project's configure looks
# for SDL and the online session's ENet, libwebsockets, wslay and http-parser) and Debian's
# Emscripten, whose JavaScript optimiser needs Debian's acorn.
WEB_PACKAGES=(
    cmake g++ make pkg-config libsdl2-dev libpng-dev libenet-dev libwebsockets-dev
    libwslay-dev libhttp-parser-dev
    emscripten node-acorn
)
install_packages "${WEB_PACKAGES[@]}"

# KORVALIDY_JOBS caps the parallel jobs on a machine shared with other builds.
jobs="${KORVALIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}"
web_build="$root/build-web-cmake"  # the web preset's tree
out="$root/build-web"

# Presets are read from the source directory.
cd "$root"

# td.dat and the nine pictures, made by the native tools into build-web-content/game/, where
# the web preset's KORVALIDY_WEB_CONTENT looks for them.
cmake --preset web-content
cmake --build --preset web-content -j "$jobs"

# Debian's Emscripten finds the acorn it installs only on this path, when the Node.js that
# runs it comes from elsewhere than Debian. emcmake adds its toolchain to the preset's cache.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake --preset web
cmake --build --preset web -j "$jobs" --target korvalidy korvalidy_bench

# The program linked into the directory $1 and the page's own files, into the directory $2.
put_page() {
    rm -rf "$2"
    mkdir -p "$2"
    cp "$1"/korvalidy.js "$1"/korvalidy.wasm "$1"/korvalidy.data "$2"/
    cp "$root"/web/index.html "$root"/web/korvalidy-*.js "$root"/web/korvalidy-page.css "$2"/
}
put_page "$web_build" "$out"
put_page "$web_build/bench" "$root/build-web-bench"

cat <<MESSAGE

The game for the browser is in $out. Serve it and open the page:

    python3 -m http.server --bind 127.0.0.1 -d "$out" 8000

then http://127.0.0.1:8000/ (arguments go in the query string: ?arg=--battle&arg=3).
MESSAGE
