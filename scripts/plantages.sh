#!/usr/bin/env bash
# The crash test at length: builds the project, then kills each operation (the summary import, the RHS export
# over an older file, the period export with its companion files, one summary save) at random moments for the
# given number of seconds per operation (default 60), checking the database, the files and the instance lock
# after each kill. The test suite runs the same test for a few seconds only.
#   bash scripts/plantages.sh [seconds per operation] [operation...]
set -euo pipefail
cd "$(dirname "$0")/.."
duree="${1:-60}"
shift || true
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}" --target tst_Plantages
fonctions=()
for o in "$@"; do fonctions+=("plantage:$o"); done
# The test framework's watchdog ends a test function after five minutes unless told otherwise.
QTEST_FUNCTION_TIMEOUT=$(((duree + 300) * 1000)) QT_QPA_PLATFORM=offscreen \
    build/tests/tst_Plantages --secondes "$duree" "${fonctions[@]}"
