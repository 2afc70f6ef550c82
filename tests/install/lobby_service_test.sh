#!/usr/bin/env bash
# The lobby's system service and man page, as the package ships them: the unit passes
# `systemd-analyze verify` and keeps the lobby shut away (an exposure of at most 2 of 10 by
# `systemd-analyze security`), and the page formats without a warning.
#
#   lobby_service_test.sh UNIT MAN_PAGE [PROGRAM]
#
# PROGRAM is the built lobby; without it (a tree that does not build it yet) the unit is
# checked as if it started any program that is there. Prints "SKIPPED: ..." and exits 77
# where systemd-analyze or man is missing.
set -euo pipefail
unit=$1 page=$2 program=${3:-}

for tool in systemd-analyze man; do
    command -v "$tool" >/dev/null || {
        echo "SKIPPED: $tool is not installed"
        exit 77
    }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# verify wants the program to be there: the installed path is not, in a build tree.
[ -n "$program" ] && [ -x "$program" ] || program="$(command -v true)"
checked="$scratch/korvalidy-lobby.service"
sed "s|^ExecStart=[^ ]*|ExecStart=$program|" "$unit" >"$checked"
grep -q "^ExecStart=$program " "$checked" || {
    echo "FAILED: $unit has no line ExecStart=PROGRAM ARGUMENTS"
    exit 1
}

status=0
said="$(systemd-analyze verify --man=no "$checked" 2>&1)" || status=$?
if [ "$status" -ne 0 ] || [ -n "$said" ]; then
    echo "FAILED: systemd-analyze verify finds fault with $unit:"
    echo "$said"
    exit 1
fi
if ! said="$(systemd-analyze security --offline=yes --threshold=20 "$checked" 2>&1)"; then
    echo "FAILED: $unit leaves the lobby more exposed than 2 of 10 (20 of 100):"
    grep -v "^✓" <<<"$said"
    exit 1
fi
echo "$said" | tail -n 1

said="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
if [ -n "$said" ]; then
    echo "FAILED: $page formats with warnings:"
    echo "$said"
    exit 1
fi
echo "the lobby's service verifies and is shut away; its man page formats cleanly"
