#pragma once

#include <QString>

// Compaction of a database file and the file utilities shared by the commands.
namespace Module6 {

// Compacts the database in place. True when it was compacted; false, with the file as it was, when it
// cannot be (missing, not a database, held by another writer), with why in *cause when asked. SQLite has no
// password: the argument is kept for the callers' settings and not used. Never creates a file.
[[nodiscard]] bool CompacterBase(const QString& chemin, const QString& motDePasse, QString* cause = nullptr);

// Copies the source over the target, replacing it; the target is written beside and renamed into
// place, and a new target takes the source's permissions. The same file as source and target is left
// as it is. Throws Erreur (missing source, unwritable target).
void CopierFichier(const QString& source, const QString& cible);
void CopierFichierRef(const QString& source, const QString& cible);

// The same for a work file the program wrote itself and only ever replaces whole: the target becomes a second
// name of the source's data where the file system allows it, which costs no copy, else a copy. The older target is
// replaced at once either way. Throws Erreur as CopierFichier does.
void CopierFichierTravail(const QString& source, const QString& cible);

// True when a file (not a folder) of that path exists, whatever the case of its name.
[[nodiscard]] bool FichierExiste(const QString& chemin);

// Rewrites an exported text file of the folder so that each line holds its bare record: a line written as
// one quoted value ("…", a quote inside written twice) loses its outer quotes and gets its doubled quotes back
// as one; any other line (our exports write bare lines) stays as it is. Each line adds one to the counter,
// which is never reset. A work copy of an earlier run, the file's name followed by "$", is deleted first; the
// new content is written beside the file and renamed over it (FichierRemplace). A missing file changes nothing.
// Throws Erreur when the file cannot be read or the new one written or put in place; the file then keeps its
// lines and the counter its value.
void RetirerGuillemets(const QString& nom, const QString& dossier, int& compteur);

} // namespace Module6
