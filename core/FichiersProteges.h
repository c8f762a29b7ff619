#pragma once

#include <QString>

// The program's own files, which no file written at a name the user chose may replace: the main database and its
// journal files, the code catalogue and its journal files, the users file and the settings file. A name is
// compared as the program finds files: the same folder, however its path is spelt (links, "..", a relative path),
// and the same name whatever its case; a second name of the same file (a hard link) is one of them too.
namespace FichiersProteges {

// What the file is ("la base de données principale"), or "" for a file that is none of them.
[[nodiscard]] QString nature(const QString& chemin);

// Throws Erreur, naming the file and what it is, when the path is one of them.
void refuser(const QString& chemin);

} // namespace FichiersProteges
