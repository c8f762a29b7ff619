#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct FicheRHS;
struct FicheSM;
struct ResultatGroupage;

// Printed pages: an HTML page "impr$$.htm" written in Windows-1252, lines ended by CR LF, then handed to the
// desktop to open or print. A page is built as a list of lines; the page file is written only once the page
// is whole, beside the previous one and renamed over it.
namespace Impression {

// Values from the database or from the user go into pages through here: markup characters become
// entities, and a character that Windows-1252 cannot hold becomes a numeric reference.
[[nodiscard]] QString echapper(const QString& valeur);

// "impr$$.htm" of the folder.
[[nodiscard]] QString fichierPage(const QString& dossier);

// Writes the page and, once it exists, hands it to the desktop with the verb ("open" or "print").
// Throws Erreur when the page cannot be written; nothing is then handed over.
void publier(const QString& chemin, const QStringList& page, const QString& verbe);

} // namespace Impression

namespace Module6 {

// The five head lines shared by the printed pages.
void EcrireEnteteHtml(QStringList& page, const QString& sTitre);

// Sections of the stay page, each from one row of the stay query. Columns are found whatever their case;
// a column missing from the row throws Erreur; a column holding no value prints as empty.
void EcrireSectionPatient(QStringList& page, const QSqlRecord& ligne);
void EcrireSectionSejour(QStringList& page, const QSqlRecord& ligne);
void EcrireSectionMouvement(QStringList& page, const QSqlRecord& ligne);
void EcrireSectionRHS(QStringList& page, const QSqlRecord& ligne);

// Writes the summary page into the work folder (FichiersTravail::dossierTemp) and has it printed. The
// header text is an HTML fragment written as given; every other value is escaped. False when the page could
// not be written: nothing is then printed.
bool ImprimerRHS(const FicheRHS& F, const FicheSM& S, const ResultatGroupage& R, const QString& sEntete,
                 const QString& sTitre);

// Runs the stay query (its values bound in order) on the main database and, when it gives at least one
// row, writes the stay page into "Temp" of the program folder (FichiersTravail::dossierTempProgramme) and has it
// opened. False when the query gave no row: nothing is then written or opened. Throws Erreur on a failure of the
// database, of a column or of the page file; nothing is then opened.
bool ImprimerSejour(const QString& sRequete, const QVariantList& valeurs, const QString& sConnexion);

// Writes the patient page of a PATIENT row into the work folder (FichiersTravail::dossierTemp) and has it opened.
// Throws Erreur when the page cannot be written; nothing is then opened.
void ImprimerPatient(const QSqlRecord& ligne);

} // namespace Module6
