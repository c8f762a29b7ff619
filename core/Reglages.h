#pragma once

#include <QString>

// The settings file "Vantor.ini": completion at every start, creation at the first login and the
// layout mark written when the main window loads.
namespace Module1 {

// Writes the default of every blank key of Fichiers and Variables into the given settings file.
void CompleterIni(const QString& fichierIni);

} // namespace Module1

namespace Reglages {

// Default paths, under the program folder.
[[nodiscard]] QString baseParDefaut();
[[nodiscard]] QString cimParDefaut();
[[nodiscard]] QString dossierGroupage(const QString& fonction);

// Creates the settings file with its first keys, only when it does not exist. True when it wrote.
bool CreerIniDefaut(const QString& fichierIni);

// Marks the settings layout and points Tables to the pre-2007 grouping folder and Tables2007 to the
// current one.
void MigrerIni(const QString& fichierIni);

} // namespace Reglages
