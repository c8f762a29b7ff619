#!/usr/bin/env bash
# Builds the program folder alone (no tests, no benchmarks), then starts the program from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh dossier_programme
exec ./build/Vantor/vantor "$@"
