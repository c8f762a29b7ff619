#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Loads the catalogue update files shipped in the program folder into the code-catalogue database,
// once.
namespace MiseAjour {

inline const QString kFichierActes = QStringLiteral("VANTORCCAM.TXT");
inline const QString kFichierDiagnostics = QStringLiteral("VANTORCIM.TXT");

// Result when a file is missing and the update was never done.
inline constexpr int kFichierManquant = -1;
// Number of the error raised by a field that does not fit its column.
inline constexpr int kErreurDonnees = 13;

// Records of a ";"-separated text, its first line (the header) left out, blank lines skipped. A field
// in double quotes may hold ";" and doubled quotes. Throws Erreur, naming the file and the line, on a
// quote left open.
[[nodiscard]] std::vector<QStringList> lireEnregistrements(const QString& texte, const QString& nomFichier);

// The same, from a Windows-1252 file. Throws Erreur when the file cannot be read.
[[nodiscard]] std::vector<QStringList> lireFichier(const QString& chemin);

// 0 when the update is done now or was done before; kFichierManquant when a file is missing and the
// update was never done; otherwise the number of the error that stopped it, after the error was told
// (Avis). A failure leaves the catalogue as it was.
[[nodiscard]] int MettreAJourCatalogues();

} // namespace MiseAjour
