#pragma once

#include "Ini.h"

#include <QList>
#include <QString>

// What the preferences window shows of Vantor.ini: the sections it lets the user change, and how it reads
// the carry-over switches.
namespace Preferences {

// The sections shown, spelt exactly so (a section spelt another way is not shown).
inline const QString kEtablissement = QStringLiteral("Etablissement");
inline const QString kBases = QStringLiteral("Bases");
inline const QString kVariables = QStringLiteral("Variables");

// The sections shown of the settings file, in file order, each with its keys in file order; a section
// without keys has one key of empty name. A missing file gives none.
[[nodiscard]] QList<Module6::SectionIni> ChargerArbreIni(const QString& fichierIni);
// The same for a file that exists.
[[nodiscard]] QList<Module6::SectionIni> RemplirArbreIni(const QString& fichierIni);

// A section the window shows, whatever its letter case (the settings file matches sections so): writing
// into any other takes the administrator.
[[nodiscard]] bool sectionLibre(const QString& section);

// The carry-over option of a value of Variables: 1 "Non" (not carried over) for a number that rounds to 1,
// 0 "Oui" for anything else.
[[nodiscard]] int optionReprise(const QString& valeur);
// The value an option writes: "0" for "Oui", "1" for "Non".
[[nodiscard]] QString valeurReprise(int option);

} // namespace Preferences
