#!/usr/bin/env bash
# Native battle frames of this tree against another revision's, in one run: bench_battle of
# both builds, alternating round by round so that the machine's load falls on both alike,
# then the medians of the rounds with their spread and the ratio of the medians; and, with
# --callgrind, the instructions of the same battle frames counted by callgrind for both
# (benchmarks/battle_profile.cpp, repeatable on a busy machine where times are not).
#
#   benchmarks/native_speed.sh [--against REV] [--rounds N] [--filter REGEX] [--callgrind]
#
# REV (default: main) is checked out into a temporary worktree and built there, release,
# with its content; this tree is built as scripts/setup.sh does. The other revision may
# predate battle_profile.cpp: this tree's copy is built into it, as it calls nothing but the
# battle's frame and set-up. Default filter: every Battle and Duel benchmark; each round
# runs each for bench_battle's own minimum time. KORVALIDY_JOBS sets the build's -j
# (default 4, the machine being shared).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

against=main
rounds=5
filter='^(Battle|BattleStandingStill|Duel)/'
callgrind=0
while [ "$#" -gt 0 ]; do
    case "$1" in
        --against) against="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --filter) filter="$2"; shift 2 ;;
        --callgrind) callgrind=1; shift ;;
        *) echo "native_speed.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
jobs="${KORVALIDY_JOBS:-4}"

scratch="$(mktemp -d)"
other="$scratch/tree"
cleanup() {
    git -C "$root" worktree remove --force "$other" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

build_tree() {
    (
        cd "$1"
        cmake --preset release >/dev/null
        cmake --build --preset release -j "$jobs" --target bench_battle battle_profile \
            korvalidy_content >/dev/null
    )
}

git -C "$root" worktree add --detach "$other" "$against" >/dev/null 2>&1
cp "$root/benchmarks/battle_profile.cpp" "$other/benchmarks/"
echo "Building this tree and $against ($(git -C "$other" rev-parse --short HEAD))..."
build_tree "$root"
build_tree "$other"

# One round of one build: "NAME FRAMES_PER_SECOND" lines.
round() {
    "$1/build/benchmarks/bench_battle" --benchmark_filter="$filter" 2>/dev/null |
        awk '/frames\/s=/ {
            name = $1; sub(/\/min_time:.*/, "", name)
            match($0, /frames\/s=[0-9.]+[kM]?/)
            v = substr($0, RSTART + 9, RLENGTH - 9)
            m = 1
            if (v ~ /k$/) { m = 1e3; sub(/k$/, "", v) }
            if (v ~ /M$/) { m = 1e6; sub(/M$/, "", v) }
            printf "%s %.0f\n", name, v * m
        }'
}

results="$scratch/results"
for r in $(seq 1 "$rounds"); do
    echo "Round $r of $rounds..."
    round "$other" | sed 's/^/before /' >>"$results"
    round "$root" | sed 's/^/after /' >>"$results"
done

echo
echo "frames/s, median of $rounds rounds [lowest - highest]; after / before of the medians"
python3 - "$results" <<'EOF'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    side, name, value = line.split()
    runs.setdefault(name, {}).setdefault(side, []).append(float(value))
def shown(values):
    return "%9.0f [%.0f - %.0f]" % (statistics.median(values), min(values), max(values))
print("%-24s %-30s %-30s %s" % ("benchmark", "before", "after", "ratio"))
for name, sides in runs.items():
    b, a = sides["before"], sides["after"]
    print("%-24s %-30s %-30s %.2f" % (name, shown(b), shown(a),
                                      statistics.median(a) / statistics.median(b)))
EOF

if [ "$callgrind" = 1 ]; then
    echo
    echo "callgrind, instructions of 20000 frames of each battle (the autopilot's, as Battle/N)"
    for battle in 1 3 5; do
        for side in before after; do
            tree="$root"
            [ "$side" = before ] && tree="$other"
            out="$scratch/callgrind.$side.$battle"
            valgrind --tool=callgrind --callgrind-out-file="$out" \
                "$tree/build/benchmarks/battle_profile" "$battle" 20000 >"$out.said" 2>"$out.log"
            total="$(grep -o 'refs: *[0-9,]*' "$out.log" | tr -dc 0-9)"
            echo "battle $battle $side: $total instructions ($(cat "$out.said"))"
            callgrind_annotate "$out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '3,7p' |
                sed 's/^/    /'
        done
    done
fi
