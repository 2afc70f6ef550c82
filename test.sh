#!/usr/bin/env bash
# Installs what is missing, builds everything in release mode and runs every test through
# CTest. Needs no display: the window test runs on SDL's offscreen driver.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
