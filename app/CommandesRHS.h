#pragma once

#include <QString>

class FrmPrincipale;

// The main window's commands on RHS files: export of the summaries grouped or not, import of a summary file,
// grouping of an outside file, and the export over a period.
namespace CommandesRHS {

// The two filters of the summary export, five entries each: the entry chosen is the export's format choice.
inline const QString kFiltreGroupe = QStringLiteral(
    "Fichier M11 - Ancien CdAM(*.txt)|*.txt|Fichier M12 - Nouveau CdAM (*.txt)|*.txt|"
    "Fichier M13 - CCAM (*.txt)|*.txt|Fichier Tous formats (*.txt)|*.txt|Fichier M14 - CCAM (*.txt)|*.txt");
inline const QString kFiltreNonGroupe = QStringLiteral(
    "Fichier M01 - Ancien CdAM(*.txt)|*.txt|Fichier M02 - Nouveau CdAM (*.txt)|*.txt|"
    "Fichier M03 - CCAM (*.txt)|*.txt|Fichier Tous formats (*.txt)|*.txt|Fichier M04 - CCAM (*.txt)|*.txt");
inline const QString kFiltreTexte = QStringLiteral("Fichier texte (*.txt)|*.txt");

// Wires the menu items of the commands below to the main window.
void brancher(FrmPrincipale& principale);

// Exports every stored summary, grouped (iGroupage 0) or not (1), into the file chosen, then compacts the main
// database. Throws Erreur when the export fails; an older file is then kept.
void ExporterSejours(FrmPrincipale& principale, int iGroupage);

// Imports the summary file chosen; the service asks, tells and opens its report itself.
void ImporterSejours(FrmPrincipale& principale);

// Shows the export over a period on the main database.
void ExporterPeriode(FrmPrincipale& principale);

// Groups the file chosen with the current grouping function and tells the grouped file and the journal.
void GrouperFichierExterne(FrmPrincipale& principale);

} // namespace CommandesRHS
