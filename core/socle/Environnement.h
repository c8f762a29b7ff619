#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The one place the program folder and "today" come from, so tests run on a temporary folder and a
// fixed clock.
namespace Environnement {

// The program folder (no trailing separator): the executable's folder unless set.
[[nodiscard]] QString dossierProgramme();
void definirDossierProgramme(const QString& dossier);

// Today: the date clock when one is set, else the date of maintenant().
[[nodiscard]] QDate aujourdhui();
// An empty function restores the system clock.
void definirHorloge(std::function<QDate()> horloge);

// The date and time of now (backup names hold the second), from the clock set or the system's.
[[nodiscard]] QDateTime maintenant();
// An empty function restores the system clock.
void definirMaintenant(std::function<QDateTime()> horloge);

// Path of a file of the program folder, found whatever the case of its name.
[[nodiscard]] QString fichierProgramme(const QString& nom);

// "Vantor.ini" of the program folder.
[[nodiscard]] QString fichierIni();
// "Cfg_Mvt.ini" of the program folder.
[[nodiscard]] QString fichierCfgMvt();

// The path itself when it exists; otherwise a file of the same folder whose name differs only in
// case; otherwise the path as given (the spelling a new file takes).
[[nodiscard]] QString trouverFichier(const QString& chemin);

} // namespace Environnement
