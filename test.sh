#!/usr/bin/env bash
# Installs what is missing, builds everything in release mode and runs every test through
# CTest. Needs no display: the window test runs on SDL's offscreen driver, the browser test
# in headless Chromium, on the WebAssembly build that web.sh makes into build-web/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
# shellcheck source=scripts/setup.sh
source "$root/scripts/setup.sh"
install_packages emscripten node-acorn chromium python3
"$root/web.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
