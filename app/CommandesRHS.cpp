/*
 * Wires five RHS items of the main window to their commands, skipping any item that is absent. The
 * commands drive the shared file dialog, the service and the grouping call. The export and import
 * commands pick a file, split its path with decouper and run the service under a busy cursor; the
 * export then reports its totals and compacts the main database. The external grouping first
 * writes the tables for the current function. An interlocutor subclass records the files it opens,
 * so the journal is not shown twice.
 */
#include "CommandesRHS.h"

#include "Cdlg.h"
#include "Class1.h"
#include "CommandesFichiers.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "ExecutionGroupage.h"
#include "Fichiers.h"
#include "FichiersTravail.h"
#include "Form6.h"
#include "FrmExportations.h"
#include "FrmPrincipale.h"
#include "Groupage.h"
#include "InterlocuteurFenetre.h"
#include "Reglages.h"
#include "Version.h"

#include <QAction>

namespace CommandesRHS {

namespace {

using CommandesFichiers::Chemin;
using CommandesFichiers::decouper;

// The window's interlocutor, noting the files it opened, so a listing already shown is not opened twice.
class InterlocuteurNotant : public InterlocuteurFenetre
{
public:
    using InterlocuteurFenetre::InterlocuteurFenetre;
    // Records the name before the base class opens the file, so the check after grouping sees
    // every file opened during the run.
    void ouvrir(const QString& fichier) override
    {
        ouverts << fichier;
        InterlocuteurFenetre::ouvrir(fichier);
    }
    QStringList ouverts;
};

// Unlike item() in the other command files, this skips a missing menu item without asserting.
void relier(FrmPrincipale& principale, const char* nom, std::function<void()> commande)
{
    if (auto* a = principale.findChild<QAction*>(QLatin1String(nom)))
        principale.brancher(a, std::move(commande));
}

} // namespace

void brancher(FrmPrincipale& principale)
{
    // The second argument selects a grouped (0) or non-grouped (1) export and also chooses which
    // filter is shown.
    relier(principale, "mnuFichierExporterSejours", [&principale] { ExporterSejours(principale, 0); });
    relier(principale, "mnuFichierExporterSejoursNGRP", [&principale] { ExporterSejours(principale, 1); });
    relier(principale, "mnuFichierImporterSejours", [&principale] { ImporterSejours(principale); });
    relier(principale, "mnuExportationSpecif", [&principale] { ExporterPeriode(principale); });
    relier(principale, "mnuComplementGrpFicExt", [&principale] { GrouperFichierExterne(principale); });
}

void ExporterSejours(FrmPrincipale& principale, int iGroupage)
{
    Cdlg& dialogue = CDLG();
    dialogue.titre = iGroupage == 0 ? QStringLiteral("Exporter les séjours groupés")
                                    : QStringLiteral("Exporter les séjours non-groupés");
    dialogue.filtre = iGroupage == 0 ? kFiltreGroupe : kFiltreNonGroupe;
    // Entry 4 is "Tous formats" in both filters. Whichever entry the user ends on is read back
    // from indexFiltre and passed to the service as the format choice.
    dialogue.indexFiltre = 4;
    dialogue.drapeaux = Cdlg::kCacherLectureSeule;
    dialogue.extensionDefaut = QStringLiteral("txt");
    const bool choisi = dialogue.enregistrer(&principale);
    // The shared dialog's other users open files under their own names.
    dialogue.extensionDefaut.clear();
    // The extension is cleared before the cancel check, so it is reset on both paths.
    if (!choisi)
        return;
    const QString chemin = dialogue.nomFichier;
    const Chemin c = decouper(chemin);

    // Gathers what the service fills into ecrits and nonExportes, for conclure to report.
    ExportRHS::Bilan bilan;
    // Declared outside the cursor block because conclure still uses it after the service is gone.
    InterlocuteurFenetre interlocuteur(&principale);
    {
        const CurseurOccupe occupe;
        Class1 service(interlocuteur);
        service.ConnAdo(principale.sConnexion());
        // The service writes beside the file and renames: an older file stays until the new one is whole.
        service.Exporter(c.nom, c.dossier, bilan.ecrits, QString(), QString(), dialogue.indexFiltre, iGroupage,
                         bilan.nonExportes);
    }
    ExportRHS::conclure(interlocuteur, chemin, bilan);
    const QString base = Reglages::cheminBase();
    // A blank database path skips compaction, and the result of the compaction is discarded.
    if (!base.trimmed().isEmpty())
        (void)Module6::CompacterBase(base, QString());
}

void ImporterSejours(FrmPrincipale& principale)
{
    Cdlg& dialogue = CDLG();
    dialogue.titre = QStringLiteral("Importer des séjours");
    dialogue.filtre = kFiltreTexte;
    dialogue.indexFiltre = 1;
    dialogue.drapeaux = Cdlg::kCacherLectureSeule;
    dialogue.extensionDefaut.clear();
    if (!dialogue.ouvrir(&principale))
        return;
    const Chemin c = decouper(dialogue.nomFichier);
    // A chosen path ending in "/" leaves the name empty, and the import stops.
    if (c.nom.isEmpty())
        return;
    {
        const CurseurOccupe occupe;
        InterlocuteurFenetre interlocuteur(&principale);
        Class1 service(interlocuteur);
        service.ConnAdo(principale.sConnexion());
        service.Importer(c.nom, c.dossier, interlocuteur);
    }
    // The summaries stored go under their movements in the browser.
    Form6::actualiserOuvert(false);
}

void ExporterPeriode(FrmPrincipale& principale)
{
    // partage gives the window to show. It receives the current connection on every call, before
    // it is shown.
    FrmExportations* fenetre = FrmExportations::partage();
    fenetre->Connexion(principale.sConnexion());
    fenetre->afficher(principale.zoneMdi());
}

void GrouperFichierExterne(FrmPrincipale& principale)
{
    Cdlg& dialogue = CDLG();
    dialogue.titre = QStringLiteral("Grouper un fichier");
    dialogue.filtre = kFiltreTexte;
    dialogue.indexFiltre = 1;
    // No flags are set here, so whatever flags the previous use of the shared dialog left still
    // apply.
    dialogue.extensionDefaut.clear();
    if (!dialogue.ouvrir(&principale))
        return;
    QString fichier = dialogue.nomFichier;

    const QString fonction = QLatin1String(Version::kCommentaire);
    // The tables are defined in the grouping folder of the function taken from
    // Version::kCommentaire. If they cannot be written, Erreur is thrown before any grouping runs.
    if (!Reglages::definirTables(Reglages::dossierGroupage(fonction)))
        throw Erreur(QStringLiteral("Le fichier de paramètres ne peut pas être écrit."));

    InterlocuteurNotant interlocuteur(&principale);
    QString groupe, cmc, ghj, codeRet;
    (void)Module6::ExecuterGroupage(QStringLiteral("2007"), QString(), groupe, interlocuteur, fichier, 0, 1, cmc, ghj,
                                    codeRet);
    const QString journal = Groupage::remplacerExtension(fichier, QStringLiteral(".err"));
    Dialogues::information(&principale,
                           QStringLiteral("* Fonction Groupage : ") + fonction + QStringLiteral("\r\n") +
                               QString(49, u'-') + QStringLiteral("\r\n* Fichier Groupé : ") + groupe +
                               QStringLiteral("\r\n* Fichier Journal : ") + journal,
                           QStringLiteral("Groupage d'un fichier externe"));
    // The bridge opens the journal itself after a failure or errors that do not block.
    if (!interlocuteur.ouverts.contains(journal + QStringLiteral(".txt")))
        FichiersTravail::ouvrirListing(journal, interlocuteur, QStringLiteral("Groupage d'un fichier externe"));
}

} // namespace CommandesRHS
