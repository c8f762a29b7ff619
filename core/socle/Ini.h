#pragma once

#include <QString>
#include <QStringList>

// Settings files in profile ("ini") form: sections and keys matched without regard to case, blanks and
// enclosing quotation marks stripped, in-place updates that keep every other line, Windows-1252 on disk.
namespace Module6 {

// The value of the key; "" for a missing file, section or key.
[[nodiscard]] QString LireIni(const QString& fichier, const QString& section, const QString& cle);

// Writes the value, creating the file, the section and the key as needed. False when the write failed
// or was refused (a section, key or value that would break the file's lines, a character the code page
// cannot hold); the file is then left as it was.
[[nodiscard]] bool EcrireIni(const QString& fichier, const QString& section, const QString& cle, const QString& valeur);

// True when EcrireIni could write into the file now: the file, when it exists, is a regular file not marked
// read-only, and its folder takes the copy written beside it. Writes nothing.
[[nodiscard]] bool IniModifiable(const QString& fichier);

// Reads the whole section: keys[i] and valeurs[i] for i from 1 in file order; index 0 stays empty. A
// missing or empty section leaves only index 0.
void LireSectionIni(const QString& section, QStringList& cles, QStringList& valeurs, const QString& fichier);

} // namespace Module6
