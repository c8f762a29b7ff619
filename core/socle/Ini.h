#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Settings files in profile ("ini") form: sections and keys matched without regard to case, blanks and
// enclosing quotation marks stripped, in-place updates that keep every other line, Windows-1252 on disk.
namespace Module6 {

// The value of the key; "" for a missing file, section or key.
[[nodiscard]] QString LireIni(const QString& fichier, const QString& section, const QString& cle);

// Writes the value, creating the file, the section and the key as needed. False when the write failed
// or was refused (a section, key or value that would break the file's lines, a key the reader would take for a
// section header or a comment, a character the code page cannot hold); the file is then left as it was.
[[nodiscard]] bool EcrireIni(const QString& fichier, const QString& section, const QString& cle, const QString& valeur);

// One value of a settings file.
struct ValeurIni
{
    QString section;
    QString cle;
    QString valeur;
};
// Writes the values in one replacement of the file, as EcrireIni would one after the other (several values that
// go together cost one write to the disk). False when one of them was refused, the others being written all the
// same, or when the write failed, the file then left as it was.
[[nodiscard]] bool EcrireIni(const QString& fichier, const QList<ValeurIni>& valeurs);

// True when EcrireIni could write into the file now: the file, when it exists, is a regular file not marked
// read-only, and its folder takes the copy written beside it. Writes nothing.
[[nodiscard]] bool IniModifiable(const QString& fichier);

// Reads the whole section: keys[i] and valeurs[i] for i from 1 in file order; index 0 stays empty. A
// missing or empty section leaves only index 0.
void LireSectionIni(const QString& section, QStringList& cles, QStringList& valeurs, const QString& fichier);

// A section as LireIni and EcrireIni address it: its name as first spelt in the file, and its keys in file order.
struct SectionIni
{
    QString nom;
    QStringList cles;
};

// Every section of the file with its keys, in file order, read in one pass. A section or a key met again in
// another spelling is the same one and comes once, with the keys of its first occurrence, the ones LireIni reads.
// A missing or unreadable file gives none.
[[nodiscard]] QList<SectionIni> LireSectionsIni(const QString& fichier);

} // namespace Module6
