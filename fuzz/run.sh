#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for INPUTS inputs on all cores, starting from its
# committed seeds in fuzz/corpus/<target>/. Prints one line per target; exits 1 when a
# target found a fault (the input that shows it is kept under the build directory).
#
#   fuzz/run.sh [INPUTS]      default 1000000 inputs per target
#
# KORVALIDY_FUZZ_BUILD sets the build directory (default build-fuzz), KORVALIDY_FUZZ_JOBS
# the number of processes (default: every core). The corpus each run grows stays in
# <build>/fuzz-work/<target>/ for the next run and for fuzz/coverage.sh; the committed seeds
# are only read.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
inputs="${1:-1000000}"
build="${KORVALIDY_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${KORVALIDY_FUZZ_JOBS:-$(nproc)}"
if ! [[ "$inputs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: fuzz/run.sh [INPUTS]" >&2
    exit 2
fi

# The longest input worth trying per target: a few times its largest real file.
declare -A max_len=(
    [fuzz_pcx]=8192 [fuzz_slot]=1024 [fuzz_setup]=256
    [fuzz_records]=2048 [fuzz_text_blocks]=4096 [fuzz_script]=2048 [fuzz_journal]=16384
    [fuzz_net_messages]=512 [fuzz_lobby_messages]=4096 [fuzz_websocket_handshake]=8192 [fuzz_websocket_frames]=512
)

cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target korv_fuzz_targets >/dev/null

# The game's own code is built with the sanitizers too; any report of theirs is a fault.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

faults=0
for seeds in "$root"/fuzz/corpus/*/; do
    target="$(basename "$seeds")"
    work="$build/fuzz-work/$target"
    log="$build/fuzz-work/$target.log"
    mkdir -p "$work"
    rm -f "$build/fuzz-work/$target"-crash-* "$build/fuzz-work/$target"-timeout-* \
        "$build/fuzz-work/$target"-oom-* "$build/fuzz-work/$target"-leak-*
    start=$SECONDS
    status=ok
    # Fork mode spreads the inputs over the jobs and merges what they find into $work.
    "$build/fuzz/$target" -fork="$jobs" -runs="$inputs" -max_len="${max_len[$target]:-4096}" \
        -timeout=10 -artifact_prefix="$build/fuzz-work/$target-" "$work" "$seeds" \
        >"$log" 2>&1 || status=FAULT
    # The last progress line: "#RUNS: cov: C ft: F corp: N exec/s E ...".
    progress="$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)"
    runs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$progress")"
    cov="$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$progress")"
    corp="$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$progress")"
    if [ "$status" = ok ] && [ "${runs:-0}" -lt "$inputs" ]; then status="FAULT (stopped early)"; fi
    if [ "$status" != ok ]; then
        faults=$((faults + 1))
        artifact="$(find "$build/fuzz-work" -maxdepth 1 -type f -name "$target-*" | head -n 1)"
        status="$status: see $log${artifact:+, input $artifact}"
    fi
    printf '%-25s %12s inputs %6d s  edges %5s  corpus %5s  %s\n' "$target" "${runs:-?}" \
        $((SECONDS - start)) "${cov:-?}" "${corp:-?}" "$status"
done
[ "$faults" -eq 0 ]
