#!/usr/bin/env bash
# The window backend's figures: CPU used while the game only polls (a menu, the banner's
# 2-second pause) and the periods of frames paced at 18.2 Hz. Runs the driver program
# benchmarks/window_pacing.cpp in a real X window under Xvfb (installed here when missing),
# then on SDL's dummy video driver.
#
#   benchmarks/window_cpu.sh [--frames N] [--menu SECONDS] [--pause SECONDS]
#
# Targets: at most 2% of one core while waiting; a median frame period within 0.5% of
# 54.945 ms and 99% of the periods within 2 ms of it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=../scripts/setup.sh
source "$root/scripts/setup.sh"

install_packages "${PACKAGES[@]}" xvfb xauth
build window_pacing
program="$root/build/benchmarks/window_pacing"
args=("$@")
[ "${#args[@]}" -eq 0 ] && args=(--frames 1000 --menu 10 --pause 2)

echo "== X11 window under Xvfb"
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "${args[@]}"
echo
echo "== SDL dummy video driver"
SDL_VIDEODRIVER=dummy "$program" "${args[@]}"
