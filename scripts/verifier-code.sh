#!/usr/bin/env bash
# Checks what the compiler does not: the tree follows .clang-format, and no logic folder includes a widget or GUI
# header (logic must build and run headless). That every target putting a file in the program folder is one the run
# command builds is checked when the build is configured; scripts/verifier-dossier.sh compares the two folders file
# for file, on demand.
set -euo pipefail
cd "$(dirname "$0")/.."
echec=0

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
derive=()
for f in "${sources[@]}"; do
    [ -f "$f" ] || continue
    clang-format --style=file "$f" | cmp -s - "$f" || derive+=("$f")
done
if [ ${#derive[@]} -gt 0 ]; then
    echo "Fichiers non formatés (clang-format -i) :"
    printf '  %s\n' "${derive[@]}"
    echec=1
fi

# Headers of Qt Widgets and Qt Gui, by module path and by class name.
qtinc=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
noms=$( (ls "$qtinc/QtWidgets" "$qtinc/QtGui" 2>/dev/null || true) | grep -E '^Q[A-Za-z0-9]+$' | sort -u | paste -sd'|' -)
motif="#[[:space:]]*include[[:space:]]*<(QtWidgets|QtGui)(/|>)"
[ -n "$noms" ] && motif="$motif|#[[:space:]]*include[[:space:]]*<($noms)>"
logique=$(git ls-files 'core/*' 'records/*' 'summaries/*' 'admin/*' 'setup/*' 'platform/*' \
    | grep -E '\.(cpp|h)$' | grep -vE '(^|/)ui/|/tests/' || true)
if [ -n "$logique" ]; then
    fautifs=$(echo "$logique" | xargs grep -lE "$motif" || true)
    if [ -n "$fautifs" ]; then
        echo "En-têtes de fenêtres inclus dans une bibliothèque de logique :"
        echo "$fautifs" | sed 's/^/  /'
        echec=1
    fi
fi
exit $echec
