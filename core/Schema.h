#pragma once

#include "Base.h"
#include "Erreur.h"
#include "Groupage.h"

#include <QString>
#include <QStringList>

namespace Base {
class Connexion;
}

// Layout of the main database (patients, stays, movements, weekly summaries, establishment, units) and
// the routines that bring older files up to it at start-up.
namespace Schema {

// Creates a new database file at the current layout. Throws Erreur (an existing file is refused and
// left alone; a failure leaves no file behind).
void creerBaseCourante(const QString& chemin);

// Creates a new database file at the oldest layout met in the field: RHS of 33 columns, SEJOUR without
// the administrative stay number, no note columns. For tests and benchmarks of the upgrades.
void creerAncienneBase(const QString& chemin);

// Column names of a table of the current layout, in order; empty for a table that is not part of it.
[[nodiscard]] QStringList colonnes(const QString& table);

// The twelve therapist-minute columns of RHS (TmpMeca to TmpBalneo), in the order of the summary's minutes.
[[nodiscard]] QStringList colonnesTemps();

// The 17 columns appended to the 33 of the oldest RHS, in order.
[[nodiscard]] QStringList colonnesAjouteesRhs();

// The ORDER BY terms that sort stored birth dates ("ddmmyyyy") by year, month and day; an index holds
// exactly these terms, so a sort written with them reads the index instead of sorting every row.
[[nodiscard]] QString ordreDateN();

// Adds the indexes of the current layout that the database lacks (a file made by an earlier version), the
// patients' search index included, in one transaction. Throws Erreur with the message to show; the database is
// then left as it was.
void creerIndex(const QString& chaineConnexion);

// The one-time upgrades of the main database are recorded in the database itself, in the transaction that makes
// them: one row of table MAJ per upgrade, its key named as in the settings' section of that name ("Recod"), its
// value the version of that upgrade that was done (1 for the first). So a later start checks a row, whatever
// became of the settings file, and an upgrade that grows a second version only redoes what that version adds.
// The version done, 0 for none (no such row, no table MAJ). Throws Erreur.
[[nodiscard]] int versionMiseANiveau(const Base::Connexion& c, const QString& cle);
// Records the version done; must run in the upgrade's own transaction. Throws Erreur.
void noterMiseANiveau(const Base::Connexion& c, const QString& cle, int version);

// The number of columns of the table in the database file. Throws Erreur, "Erreur d'initialisation de la base : "
// and the path, then the cause (the file cannot be opened, the table is not there).
[[nodiscard]] int nombreChamps(const QString& table, const QString& chemin);
// Whether the failure is the database's own (it cannot be opened, its disk is full, another program holds it, it is
// damaged) rather than one statement's: whatever else is tried on it fails the same way.
[[nodiscard]] bool baseInutilisable(const Erreur& e);

// The key of the completion of the summaries and stays that the start-up upgrades fill (MettreANiveauBase).
inline const QString kCompletion = QStringLiteral("Completion");
// The key of the weeks given the type of their stay when that type carries no dates (MettreANiveauBase).
inline const QString kTypesSemaines = QStringLiteral("TypesSemaines");

// The search index of the patient list: an FTS5 table whose rowids are those of PATIENT, holding the trigrams,
// case kept, of each patient's Nom, Prenom, IdPat, DateN and CodeGeo, each column followed by two
// kFinChampRecherche. Triggers on PATIENT note every change in kTableRechercheAttente, which
// mettreAJourRecherche writes into the index.
inline constexpr const char* kTableRecherche = "PATIENT_Recherche";
inline constexpr const char* kTableRechercheAttente = "PATIENT_Recherche_Attente";
inline constexpr char16_t kFinChampRecherche = u'\x01';
// Whether the database has the search index with all its triggers (read from the schema only).
[[nodiscard]] bool rechercheIndexee(const Base::Connexion& c);
// Whether changes of patients are not in the index yet.
[[nodiscard]] bool rechercheEnAttente(const Base::Connexion& c);
// Writes the changes noted since into the index, in one transaction. Throws Erreur; nothing is then written.
void mettreAJourRecherche(const Base::Connexion& c);
// The same inside the caller's transaction: a change of many patients (an import, a loader) brings the index up
// to date in its own transaction, so that the first search after it has nothing to write. Throws Erreur.
void ecrireRechercheEnAttente(const Base::Connexion& c);

} // namespace Schema

namespace Module1 {

// 0 when every row and column of the table can be read on a new connection, −1 otherwise (missing file,
// missing table). Never creates the file.
[[nodiscard]] int TableManquante(const QString& table, const QString& chaineConnexion);

// Number of columns of the table, or −1 when the database or the table cannot be read; then *message
// (when given) holds the text to show.
[[nodiscard]] int NombreChamps(const QString& table, const QString& chemin, QString* message = nullptr);

// Adds whichever of SEJOUR.Opt1 and MVT.Opt2 is missing, in one transaction; any failure but the
// opening is rolled back silently. Opening failures throw Erreur.
void AjouterChampsOpt(const QString& chaineConnexion);

// The routines below throw Erreur whose description is the whole message to show.

// Appends the 17 columns of the current RHS layout, all or none.
void AjouterChampsRHS(const QString& table, const QString& chaineConnexion);
// Adds NumAdminSejour; does nothing when the table already has it. True when it was added.
bool AjouterNumAdminSejour(const QString& table, const QString& chaineConnexion);
// Diag6 to Diag20 become eight blanks where null; ZoneReservee three blanks everywhere.
void CompleterChampsRHS(const QString& chaineConnexion);
// A summary without activity type takes its stay's (the stay number is the first 7 characters of IdMvt).
void CopierTypeActivRHS(const QString& chaineConnexion);
// A stay without administrative number takes its stay number padded on the left to 20 characters.
void RemplirNumAdminSejour(const QString& chaineConnexion);
// The same, and the completion recorded in the database (Schema::kCompletion) in its transaction: the last step of
// a completion whose other steps went through.
void RemplirNumAdminSejourEtNoter(const QString& chaineConnexion);

// The summaries completed in one pass over RHS: what CompleterChampsRHS and CopierTypeActivRHS do, each row
// written once.
void CompleterResumes(const QString& chaineConnexion);
// Once (Schema::kTypesSemaines, recorded in its transaction): the weeks of type 1 or 5 of the stays whose type carries
// no dates take that type (TypeEtSemaines::RetyperSemainesSansDates). A database whose record says it was done, or
// whose summaries have no type column yet, is left as it is.
void RetyperSemainesSansDates(const QString& chaineConnexion);

// The start-up upgrades of the main database at that path, in order: the 17 columns of the current RHS where it
// has the oldest 33, NumAdminSejour, the completion of the RHS columns with the summaries' activity types (one
// pass), the administrative stay numbers, the indexes the file lacks, the weeks of the stays whose type carries no
// dates (once). The completion reads every summary: once
// done it is recorded in the database (Schema::kCompletion), and a later start only checks that record, unless a
// column was added at this start. The writers of the program fill those columns themselves. A step that fails is
// told (its own message, no icon, the program's title) and the next one still runs; the completion is recorded
// only when its steps all went through.
void MettreANiveauBase(const QString& cheminBase, Groupage::Interlocuteur& interlocuteur);

// Copies the establishment's name and FINESS number from the first row of ETABLISSEMENT into section
// Etablissement of the settings file; whatever cannot be read is written empty.
void LireEtablissement(const QString& chaineConnexion);

} // namespace Module1
