#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Text files of records whose fields are separated by ";" (the catalogue update files, the catalogue sources,
// the stand-in grouping program's tables): one reader for all of them. A field that opens with a double quote
// runs to the closing quote and may hold ";" and doubled quotes; a quote further inside a field is part of it.
namespace ChampsSepares {

// Number of the error raised by a record that cannot be read (a quote left open).
inline constexpr int kErreurDonnees = 13;

// The fields of one line. Throws Erreur, naming the file and the line number given, on a quote left open.
[[nodiscard]] QStringList decouperLigne(const QString& ligne, const QString& nomFichier, qsizetype numero);

// Records of a text, its first line (the header) left out, blank lines skipped. Throws Erreur as decouperLigne.
[[nodiscard]] std::vector<QStringList> lireEnregistrements(const QString& texte, const QString& nomFichier);

// The same, from a Windows-1252 file. Throws Erreur when the file cannot be read.
[[nodiscard]] std::vector<QStringList> lireFichier(const QString& chemin);

} // namespace ChampsSepares
