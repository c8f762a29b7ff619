#pragma once

#include "Groupage.h"
#include "Reglages.h"

#include <QString>

// The program's work files: the work folder, the grouping folders, the listings shown to the user, and the sets of
// files that a stopped run left halfway.
namespace FichiersTravail {

// The work folder (setting Temp; blank: "Temp" of the program folder).
using Reglages::dossierTemp;
// The grouping folder of a year (Tables2007 for "2007", Tables otherwise; blank: the current function's).
using Reglages::dossierFonction;

// "Temp" of the program folder itself, whatever the setting says: where the stay page and the viewer's print
// go.
[[nodiscard]] QString dossierTempProgramme();

// Copies the listing to its name with ".txt" added and has the interlocutor open the copy (the desktop shows
// a ".txt" file where it would not know the listing's own extension). A missing listing opens nothing; a copy
// that fails is told with the title given.
void ouvrirListing(const QString& listing, Groupage::Interlocuteur& interlocuteur,
                   const QString& titre = QStringLiteral("Groupage"));

// The sets of files that a stopped run left halfway (their journals in the program folder) put back, or finished when
// whole, before anything writes their files again; each told with the title given. One that cannot be dealt with
// now is asked about: « Oui » gives it up, « Non » keeps it waiting. The program's own files are never touched.
void reprendreEcritures(Groupage::Interlocuteur& interlocuteur, const QString& titre);

} // namespace FichiersTravail
