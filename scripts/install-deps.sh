#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the program; with --fuzz, also what the fuzz
# targets need.
set -euo pipefail
PKGS=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n qt6-l10n-tools
    libsqlite3-dev sqlite3 libgl-dev libsodium-dev libzip-dev
    xvfb xauth fonts-dejavu-core clang-format git
)
# The fuzz targets need clang, which brings libFuzzer and the sanitizers' run-time.
if [ "${1:-}" = "--fuzz" ]; then
    PKGS+=(clang)
fi
missing=()
for p in "${PKGS[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
