#pragma once

#include "ChampsSepares.h"

#include <QString>

// Loads the catalogue update files shipped in the program folder (";"-separated, read by ChampsSepares)
// into the code-catalogue database, once.
namespace MiseAjour {

inline const QString kFichierActes = QStringLiteral("VANTORCCAM.TXT");
inline const QString kFichierDiagnostics = QStringLiteral("VANTORCIM.TXT");

// Result when a file is missing and the update was never done.
inline constexpr int kFichierManquant = -1;
// Number of the error raised by a field that does not fit its column (the files' reader uses the same).
inline constexpr int kErreurDonnees = ChampsSepares::kErreurDonnees;

// 0 when the update is done now or was done before; kFichierManquant when a file is missing and the
// update was never done; otherwise the number of the error that stopped it, after the error was told
// (Avis). A failure leaves the catalogue as it was.
[[nodiscard]] int MettreAJourCatalogues();

} // namespace MiseAjour
