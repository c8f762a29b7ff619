#!/usr/bin/env bash
# Installs the dependencies and builds, in build/, the given target: by default all of them (the program folder
# build/Vantor, the update folder, the tests and the benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --parallel "$(nproc)" ${1:+--target "$1"}
