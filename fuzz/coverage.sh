#!/usr/bin/env bash
# How much of each reader the fuzz corpus reaches: builds the fuzz targets with clang's
# source coverage (no sanitizers) beside the fuzz build, runs every target once over its
# corpus (what fuzz/run.sh grew, and the committed seeds) and prints llvm-cov's line,
# branch and function figures for the readers and the file layer under them.
#
#   fuzz/coverage.sh          after fuzz/run.sh; KORVALIDY_FUZZ_BUILD as there
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVALIDY_FUZZ_BUILD:-$root/build-fuzz}"
cov="$build-coverage"
jobs="${KORVALIDY_FUZZ_JOBS:-$(nproc)}"

cmake -S "$root" -B "$cov" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVALIDY_FUZZ=ON -DKORVALIDY_FUZZ_COVERAGE=ON -DKORVALIDY_TESTS=OFF \
    -DKORVALIDY_BENCHMARKS=OFF >/dev/null
# The build-time tools are instrumented too; their profiles are not wanted.
LLVM_PROFILE_FILE=/dev/null cmake --build "$cov" -j "$jobs" --target korv_fuzz_targets >/dev/null

rm -rf "$cov/profiles"
mkdir -p "$cov/profiles"
objects=()
for seeds in "$root"/fuzz/corpus/*/; do
    target="$(basename "$seeds")"
    dirs=("$seeds")
    [ -d "$build/fuzz-work/$target" ] && dirs+=("$build/fuzz-work/$target")
    LLVM_PROFILE_FILE="$cov/profiles/$target.profraw" ASAN_OPTIONS=detect_leaks=0 \
        "$cov/fuzz/$target" -runs=0 "${dirs[@]}" >"$cov/profiles/$target.log" 2>&1
    # llvm-cov takes the first program as it is and the others behind -object.
    objects+=(${objects[0]+-object} "$cov/fuzz/$target")
done
llvm-profdata merge -sparse "$cov"/profiles/*.profraw -o "$cov/profiles/all.profdata"

src="$root/src"
llvm-cov report "${objects[@]}" -instr-profile="$cov/profiles/all.profdata" \
    "$src/shell/setup_file.cpp" "$src/common/high_scores.cpp" "$src/common/text_blocks.cpp" \
    "$src/campaign/slot_format.cpp" "$src/hosts/headless/script.cpp" \
    "$src/assets/pcx_loader.cpp" "$src/platform/files.cpp" "$src/platform/number_text.cpp" \
    "$src/hosts/journal/journal.cpp" "$src/hosts/journal/journal_check.cpp"
