#pragma once

#include <QString>

// Compaction of a database file and the file utilities shared by the commands.
namespace Module6 {

// Compacts the database in place. True when it was compacted; false, with the file as it was, when it
// cannot be (missing, not a database, held by another writer). SQLite has no password: the argument is
// kept for the callers' settings and not used. Never creates a file.
[[nodiscard]] bool CompacterBase(const QString& chemin, const QString& motDePasse);

// Copies the source over the target, replacing it; the target is written beside and renamed into
// place, and a new target takes the source's permissions. The same file as source and target is left
// as it is. Throws Erreur (missing source, unwritable target).
void CopierFichier(const QString& source, const QString& cible);
void CopierFichierRef(const QString& source, const QString& cible);

// True when a file (not a folder) of that path exists, whatever the case of its name.
[[nodiscard]] bool FichierExiste(const QString& chemin);

} // namespace Module6
