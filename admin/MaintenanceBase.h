#pragma once

#include "Erreur.h"
#include "Groupage.h"

#include <QString>

#include <vector>

// Maintenance of the main database: a copy under a new name, the repair (codes of old summaries, then the
// file itself) and the deletions, whole or by part. Nothing here shows anything: the menu commands ask the
// names and report the errors; the deletions ask their own confirmation through the interlocutor.
namespace Administrer {

// The name proposed for a copy: the file's name without folder and extension, followed by "1".
[[nodiscard]] QString NomPropose(const QString& chemin);

// Where a copy of that name goes: the database's folder, the name as typed, ".mdb".
[[nodiscard]] QString CheminCopie(const QString& chemin, const QString& nom);

// Copies the database into its folder under the name (as typed) with ".mdb" added. An existing file of
// that name is never replaced. The copy is read through the database engine, so that it holds every
// committed change, those another connection has not yet written into the file included; it is readable
// by its owner only. Throws Erreur (a name holding a folder, a file of that name already there, the
// database missing or unreadable, the folder not writable); nothing is left behind then.
void DupliquerBase(const QString& chemin, const QString& nom);

// On every summary of a week before 2002, each of CodeP, CodeM, CodeE and Diag1 to Diag5 becomes its value
// without surrounding spaces, padded with spaces to 6 characters. A value longer than 6 once trimmed is kept
// as it is, a missing value stays missing, a summary whose week is not six digits is left alone. All or
// nothing: throws Erreur and changes nothing on a failure.
void ReparerLongueurCodes(const QString& chaineConnexion);

// Checks the database file, then rebuilds its indexes and the file itself. The problems found, in order
// (every line of the check, then a failure of a later step); none when the database is sound.
[[nodiscard]] std::vector<Erreur> ReparerBase(const QString& chemin);

// Each asks its own confirmation (OK/Cancel, "Information"); on OK empties its tables in one transaction
// (PATIENT, SEJOUR, MVT, RHS; PATIENT alone; SEJOUR, MVT, RHS), says "Suppression terminée." and returns 1.
// Cancel returns 0 and deletes nothing. A failure throws Erreur and deletes nothing.
[[nodiscard]] int SupprimerBase(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur);
[[nodiscard]] int SupprimerPatients(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur);
[[nodiscard]] int SupprimerSejours(const QString& chaineConnexion, Groupage::Interlocuteur& interlocuteur);

} // namespace Administrer
