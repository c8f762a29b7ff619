#pragma once

#include <QString>

// The database files this process holds connections on. On Linux, closing any descriptor of a file drops every
// lock the process holds on it, the engine's included: no reader or writer outside the engine may open one of
// them, and no file may be renamed over one. A file picked by the user (an import, a copy, an export's target)
// is checked here first.
namespace BasesOuvertes {

// The connection of that name on the file (its canonical path) begins; ends, giving its file when it was the last
// connection of the process on it ("" otherwise).
void debut(const QString& connexion, const QString& fichierCanonique);
[[nodiscard]] QString fin(const QString& connexion);

// True when the path names one of those files: another spelling of its path, a symbolic link or a second name of
// the same file (a hard link; files are compared by device and inode, learnt from their paths).
[[nodiscard]] bool contient(const QString& chemin);

// The sentence that refuses to use the file as another one.
[[nodiscard]] QString refus(const QString& chemin);

// Throws Erreur with refus() when the path names one of those files.
void verifier(const QString& chemin);

} // namespace BasesOuvertes
