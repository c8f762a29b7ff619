#!/usr/bin/env bash
# Builds the whole project with the address and undefined-behaviour sanitizers in build-sanitiseurs/ and runs
# every test there. Any report fails the run; only the leaks of Qt's and fontconfig's own libraries are
# suppressed (scripts/sanitiseurs.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-sanitiseurs -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_SANITISEURS=ON >/dev/null
cmake --build build-sanitiseurs --parallel "${JOBS:-$(nproc)}"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitiseurs.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitiseurs --output-on-failure --parallel "${JOBS:-$(nproc)}"
