/*
 * Export and import commands for the exchange files, built on one shared file dialog.
 * preparerDialogue sets the dialog up, its save or open call picks a path, and the service works
 * on that path under a busy cursor. Imports then refresh the browser, announce the end and open
 * the service's error report from the temporary folder. Each menu item is looked up by object name
 * when it is wired.
 */
#include "CommandesFichiers.h"

#include "Cdlg.h"
#include "Class4.h"
#include "Class6.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "FichiersTravail.h"
#include "Form6.h"
#include "FrmPrincipale.h"
#include "InterlocuteurFenetre.h"

#include <QAction>
#include <QDir>

namespace {

// Looks up a menu item by its object name. In debug builds a missing item stops at the assertion,
// which names it; in release builds the null pointer goes to the caller.
QAction* item(const FrmPrincipale& principale, const char* nom)
{
    auto* a = principale.findChild<QAction*>(QLatin1String(nom));
    Q_ASSERT_X(a, "CommandesFichiers", nom);
    return a;
}

// The file chosen in the open dialog of an import, or "" when none was.
QString choisirImport(FrmPrincipale& principale, const QString& titre)
{
    // Called before each dialog so that the previous command's title, filter and flags do not
    // carry over into this one.
    CommandesFichiers::preparerDialogue(titre, CommandesFichiers::kFiltreTexte, Cdlg::kCacherLectureSeule);
    Cdlg& d = CDLG();
    return d.ouvrir(&principale) ? d.nomFichier : QString();
}

void terminerImport(FrmPrincipale& principale, const QString& rapport)
{
    // The patients and stays imported show in the browser.
    Form6::actualiserOuvert(true);
    Dialogues::information(&principale, QStringLiteral("Importation terminée."), QStringLiteral("Information"));
    CommandesFichiers::ouvrirRapport(&principale, rapport);
}

} // namespace

namespace CommandesFichiers {

void brancher(FrmPrincipale& principale)
{
    FrmPrincipale* p = &principale;
    p->brancher(item(*p, "mnuFichierExporterPatients"), [p] { exporterPatients(*p); });
    p->brancher(item(*p, "mnuFichierImporterPatients"), [p] { importerPatients(*p); });
    p->brancher(item(*p, "mnuFichierImporterCorrespondance"), [p] { importerCorrespondance(*p); });
}

Chemin decouper(const QString& chemin)
{
    // Example: "/data/x.txt" gives folder "/data" and name "x.txt"; "/x.txt" gives "/" and
    // "x.txt". A path with no slash has i = -1, so the folder is empty and the name is the whole
    // path.
    const qsizetype i = chemin.lastIndexOf(QLatin1Char('/'));
    // A file of the root folder keeps its folder.
    return {i == 0 ? QStringLiteral("/") : chemin.left(qMax<qsizetype>(i, 0)), chemin.mid(i + 1)};
}

void preparerDialogue(const QString& titre, const QString& filtre, int drapeaux)
{
    Cdlg& d = CDLG();
    d.titre = titre;
    d.filtre = filtre;
    // The filter entries are counted from 1, so 1 selects the first entry.
    d.indexFiltre = 1;
    d.drapeaux = drapeaux;
    d.extensionDefaut.clear();
}

void ouvrirRapport(QWidget* parent, const QString& nom)
{
    InterlocuteurFenetre interlocuteur(parent);
    // The report's path is built in the temporary work folder and resolved through trouverFichier
    // before it is opened as a listing.
    FichiersTravail::ouvrirListing(Environnement::trouverFichier(QDir(FichiersTravail::dossierTemp()).filePath(nom)),
                                   interlocuteur, QStringLiteral("Information"));
}

void exporterPatients(FrmPrincipale& principale)
{
    preparerDialogue(QStringLiteral("Exporter les Patients"), kFiltreTexte, Cdlg::kCacherLectureSeule);
    Cdlg& d = CDLG();
    if (!d.enregistrer(&principale))
        return;
    const QString chemin = d.nomFichier;
    const Chemin c = decouper(chemin);
    // This stays 0 when the service writes nothing, and then no count message is shown.
    int nombre = 0;
    {
        // An existing file is replaced only once the new one is whole: it is not deleted first.
        const CurseurOccupe occupe;
        // The block ends the busy cursor and destroys the service before any message appears.
        InterlocuteurFenetre interlocuteur(&principale);
        Class4 service(interlocuteur);
        service.Connexion(principale.sConnexion());
        service.Exporter(c.nom, c.dossier, nombre);
    }
    if (nombre > 0)
        Dialogues::information(&principale,
                               QString::number(nombre) +
                                   QStringLiteral(" Patient(s)\r\n\r\nEcrit dans le fichier:\r\n") + chemin,
                               QStringLiteral("Information"));
}

void importerPatients(FrmPrincipale& principale)
{
    const QString chemin = choisirImport(principale, QStringLiteral("Importer des patients"));
    // An empty path means the dialog was cancelled or nothing was chosen.
    if (chemin.isEmpty())
        return;
    {
        const CurseurOccupe occupe;
        InterlocuteurFenetre interlocuteur(&principale);
        Class4 service(interlocuteur);
        service.Connexion(principale.sConnexion());
        int nombre = 0;
        // The service fills in a count, but this command does not use it.
        service.Importer(chemin, nombre);
    }
    // Reached only when Importer returns normally; each service has its own report file name.
    terminerImport(principale, QStringLiteral("Import_Pat.err"));
}

void importerCorrespondance(FrmPrincipale& principale)
{
    const QString chemin =
        choisirImport(principale, QStringLiteral("Importer un fichier de correspondance Patient/Séjour"));
    if (chemin.isEmpty())
        return;
    {
        const CurseurOccupe occupe;
        // Unlike Class4, Class6 is built without an interlocutor.
        Class6 service;
        service.Connexion(principale.sConnexion());
        int nombre = 0;
        service.Importer(chemin, nombre);
    }
    terminerImport(principale, QStringLiteral("Import_Cor.err"));
}

} // namespace CommandesFichiers
