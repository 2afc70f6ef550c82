#!/usr/bin/env bash
# Installs what is missing, builds the game in release mode and starts it in a window, with
# build/game/ (where its files live) as the working directory. Arguments go to the program:
#   ./play.sh --fullscreen      ./play.sh --battle 3      ./play.sh --help
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" korvalidy korvalidy_content
cd "$root/build/game"
exec "$root/build/korvalidy" "$@"
