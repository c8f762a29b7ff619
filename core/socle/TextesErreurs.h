#pragma once

#include "Erreur.h"

#include <QString>

class QFileDevice;

// The causes of failures that come from the system or the database engine, in French, as the user reads them
// after the action that failed ("… : plus de place sur le disque"). Never the system's English text.
namespace TextesErreurs {

// The cause of a failed system call, from its errno value.
[[nodiscard]] QString systeme(int code);

// The cause of a failed database statement, from SQLite's result code (primary or extended) and, for a failed read
// or write of its files, the errno value the engine kept of the system call (0 when unknown): a full disk is told
// as such, not as a disk that fails.
[[nodiscard]] QString base(int code, int erreurSysteme = 0);

// The description of a database failure as an Erreur carries it: the cause as a sentence ("La base est utilisée
// par un autre programme ; réessayez."), then the engine's own text on a line of its own, for support.
[[nodiscard]] QString descriptionBase(int code, const QString& original, int erreurSysteme = 0);

// The cause of a failed file operation, from the device's error.
[[nodiscard]] QString causeFichier(const QFileDevice& fichier);

// The same for a file the system refused: the cause from the device's error ("Plus de place sur le disque."),
// then the system's own text.
[[nodiscard]] QString descriptionFichier(const QFileDevice& fichier);

// An error as every message shows it: "Erreur" and its number on a first line when it has one, then its
// description.
[[nodiscard]] QString message(const Erreur& e);

} // namespace TextesErreurs
