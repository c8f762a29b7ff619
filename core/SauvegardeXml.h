#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

// Backups of rows about to be deleted, as XML files that a person or another program can read back: a schema
// part naming each column with its type, then a data part with one element per row holding every column's
// value. UTF-8, named in the declaration; blanks kept; a value XML cannot hold as text (a control character,
// binary data) is written in base64 and marked so.
namespace SauvegardeXml {

// Error numbers.
inline constexpr int kFichierExistant = 58;
inline constexpr int kEcritureImpossible = 75;

// The document for the rows of a table, whose columns are those of `colonnes` (names and types).
[[nodiscard]] QByteArray document(const QString& table, const QSqlRecord& colonnes, const QList<QSqlRecord>& lignes);

// Writes the document into a new file, beside it first and then renamed into place: a backup never replaces
// another file. Throws Erreur kFichierExistant when the file exists, kEcritureImpossible when it cannot be
// written (a missing folder, a full disk); nothing is then left behind.
void ecrire(const QString& chemin, const QString& table, const QSqlRecord& colonnes, const QList<QSqlRecord>& lignes);

} // namespace SauvegardeXml
