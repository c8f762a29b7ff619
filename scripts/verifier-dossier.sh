#!/usr/bin/env bash
# Checks that the target the run command builds, dossier_programme, built alone in a fresh build folder, makes
# the program folder (Vantor/) and the update folder (MiseAJour/) that the full build makes, file for file: the
# same names, kinds, permissions and bytes. The full build is made fresh too, since a program folder that has been
# run holds an installation's own data: on a fresh clone it is build/ itself, which scripts/test.sh then finds
# built; otherwise build-complet/. Both folders sit beside build/, as deep as it, so that no path inside the
# files differs. They are removed once the check passes and kept for a look when it fails.
# Run on demand: it costs two fresh builds (minutes). The configuration itself checks, in milliseconds, that every
# target putting a file in either folder is a dependency of dossier_programme (cmake/DossierProgramme.cmake).
# JOBS sets the parallel jobs (all cores by default); both builds use the compiler launcher (ccache) that build/
# was configured with, or the one CMAKE_CXX_COMPILER_LAUNCHER and CMAKE_C_COMPILER_LAUNCHER name.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
programme=build-programme
complet=build-complet
[ -e build ] || complet=build

# The compiler launcher build/ was configured with (ccache), when there is one: it changes no file built.
lanceurs=()
for l in C CXX; do
    v=$(sed -n "s/^CMAKE_${l}_COMPILER_LAUNCHER:[A-Z]*=//p" build/CMakeCache.txt 2>/dev/null || true)
    [ -n "$v" ] && lanceurs+=("-DCMAKE_${l}_COMPILER_LAUNCHER=$v")
done

construire() { # <folder> [target]
    rm -rf "$1"
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${lanceurs[@]}" >/dev/null
    cmake --build "$1" --parallel "$jobs" ${2:+--target "$2"} >"$1.log" 2>&1 || {
        tail -n 30 "$1.log"
        echo "La construction de $1 a échoué (journal : $1.log)."
        exit 1
    }
    rm -f "$1.log"
}

# One line per entry: path, kind, permissions, then the link's target or the file's checksum.
inventaire() {
    (
        cd "$1"
        find . -mindepth 1 -printf '%P\t%y\t%m\t%l\n' | LC_ALL=C sort | while IFS=$'\t' read -r chemin genre droits lien; do
            [ "$genre" = f ] && lien=$(sha256sum <"$chemin" | cut -d' ' -f1)
            printf '%s\t%s\t%s\t%s\n' "$chemin" "$genre" "$droits" "$lien"
        done
    )
}

construire "$programme" dossier_programme
construire "$complet"
echec=0
for dossier in Vantor MiseAJour; do
    for d in "$complet" "$programme"; do
        [ -d "$d/$dossier" ] || { echo "$d/$dossier manque."; exit 1; }
    done
    if ! diff -u --label "$complet/$dossier (construction complète)" --label "$programme/$dossier (dossier_programme seul)" \
        <(inventaire "$complet/$dossier") <(inventaire "$programme/$dossier"); then
        echec=1
    fi
done
if [ $echec -ne 0 ]; then
    echo "Le dossier du programme de dossier_programme diffère de celui de la construction complète ($programme, $complet gardés)."
    exit 1
fi
rm -rf "$programme"
[ "$complet" = build ] || rm -rf "$complet"
echo "dossier_programme fait les dossiers Vantor et MiseAJour de la construction complète, fichier pour fichier."
