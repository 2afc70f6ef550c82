#!/usr/bin/env bash
# Fails when a C++ file of ours is not as clang-format lays it out with the repository's
# .clang-format, naming the files. Skipped (status 77) where clang-format is missing: the
# set-up installs it, but a bare checkout may run the tests without it.
#   check_format.sh ROOT            checks ROOT's src/ tests/ tools/ fuzz/ benchmarks/
#   check_format.sh --planted DIR   checks one badly laid-out file planted in DIR (must fail)
set -euo pipefail
root="$1"
if [ "$root" = "--planted" ]; then
    # A file written the way the style never lays it out, beside a copy of the style.
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    root="$2"
    mkdir -p "$root/src"
    cp "$here/.clang-format" "$root/"
    printf 'int  planted( ){return 0;}\n' >"$root/src/planted.cpp"
fi
format="$(command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "SKIPPED: clang-format is not installed"
    exit 77
fi
cd "$root"
mapfile -t files < <(find src tests tools fuzz benchmarks \( -name '*.cpp' -o -name '*.h' \) \
    -type f 2>/dev/null | sort)
bad=()
for f in "${files[@]}"; do
    "$format" --dry-run -Werror --style=file "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ "${#bad[@]}" -gt 0 ]; then
    echo "not laid out as .clang-format says (run clang-format -i on them):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
