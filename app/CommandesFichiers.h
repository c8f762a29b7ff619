#pragma once

#include <QString>

class FrmPrincipale;
class QWidget;

// The commands of the "&Fichier" menu that export and import the exchange files: each asks for a file in the
// shared file dialog, hands it to the service that does the work, and tells what came of it.
namespace CommandesFichiers {

// Wires the menu items of the commands below to the main window.
void brancher(FrmPrincipale& principale);

// The filter of the commands that take a plain text file.
inline const QString kFiltreTexte = QStringLiteral("Fichier texte (*.txt)|*.txt");

// A chosen path cut at its last "/": the folder without it ("/" for the root), and the file name.
struct Chemin
{
    QString dossier;
    QString nom;
};
[[nodiscard]] Chemin decouper(const QString& chemin);

// The shared dialog set up for one command: title, filter (its first entry selected) and flags; the file name
// last chosen stays.
void preparerDialogue(const QString& titre, const QString& filtre, int drapeaux);

// An import's report of the work folder, when there is one, copied to its name with ".txt" added and opened
// without waiting for it.
void ouvrirRapport(QWidget* parent, const QString& nom);

// "les &Patients" under "&Exporter": every patient to the file chosen, then their number.
void exporterPatients(FrmPrincipale& principale);
// "des &Patients" and "un fichier de &correspondance Patient/Séjour" under "&Importer".
void importerPatients(FrmPrincipale& principale);
void importerCorrespondance(FrmPrincipale& principale);

} // namespace CommandesFichiers
