#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and runs each one over its seeds, then for the given number of
# seconds (default 5). New inputs go to build-fuzz/corpus/<target>; an input that fails is kept as
# build-fuzz/artefacts/<target>-crash-… and the script stops with an error.
#   bash scripts/fuzz.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
duree="${1:-5}"
shift || true
bash scripts/install-deps.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --parallel "${JOBS:-$(nproc)}" --target fuzz
cibles=("$@")
if [ ${#cibles[@]} -eq 0 ]; then
    for d in fuzz/corpus/*/; do cibles+=("$(basename "$d")"); done
fi
mkdir -p build-fuzz/artefacts
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
for c in "${cibles[@]}"; do
    mkdir -p "build-fuzz/corpus/$c"
    echo "== fuzz_$c: ${duree} s"
    journal="build-fuzz/journal_$c.txt"
    if ! "build-fuzz/fuzz/fuzz_$c" -max_total_time="$duree" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artefacts/$c-" "build-fuzz/corpus/$c" "fuzz/corpus/$c" >"$journal" 2>&1; then
        tail -n 60 "$journal"
        echo "fuzz_$c a échoué : voir build-fuzz/artefacts/" >&2
        exit 1
    fi
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec" "$journal" || true
    echo "corpus : $(find "build-fuzz/corpus/$c" "fuzz/corpus/$c" -type f | wc -l) entrées"
done
