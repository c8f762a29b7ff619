#pragma once

#include "OperationsDisque.h"

#include <QByteArray>
#include <QString>

// The program's own files, which no file written at a name the user chose may replace and no recovery may move or
// remove: the main database and its journal files, the code catalogue and its journal files (those the settings
// name, and those of the program folder's default places whatever the settings say or when they cannot be read), the
// users file and the settings file. A name is compared as the system finds files: the same folder, however its path
// is spelt (links, "..", a relative path, bytes that are no text), and the same name whatever its case; a second name
// of the same file (a hard link) is one of them too.
namespace FichiersProteges {

// What the file is ("la base de données principale"), or "" for a file that is none of them.
[[nodiscard]] QString nature(const QString& chemin);
// The same, for a path as the system's bytes, judged on those very bytes.
[[nodiscard]] QString nature(const QByteArray& chemin);
// nature() for the many paths a recovery judges (the journals of sets, the register of work names): the settings that
// name the program's files are read once, at its first path.
[[nodiscard]] OperationsDisque::Protection protection();

// Throws Erreur, naming the file and what it is, when the path is one of them.
void refuser(const QString& chemin);

} // namespace FichiersProteges
