/*
 * Connects the main window's administration menu actions to handlers that duplicate, repair,
 * analyse or delete from the main database. A blank database path from the settings makes a
 * handler stop before acting. Confirmations and inputs go through Dialogues, and Erreur exceptions
 * become message boxes worded by TextesErreurs. The three deletion commands share one routine and
 * are registered for administrators only.
 */
#include "CommandesAdministrer.h"

#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Ecran.h"
#include "Erreur.h"
#include "Fichiers.h"
#include "Form6.h"
#include "FrmAnalyser.h"
#include "FrmPrincipale.h"
#include "InterlocuteurFenetre.h"
#include "MaintenanceBase.h"
#include "Reglages.h"
#include "TextesErreurs.h"
#include "Version.h"

#include <QAction>

namespace {

const QString kInformation = QStringLiteral("Information");

// The main database's path, or "" when the setting is blank.
QString base()
{
    const QString chemin = Reglages::cheminBase();
    // A path made only of spaces counts as blank. Any other path is returned untrimmed.
    return chemin.trimmed().isEmpty() ? QString() : chemin;
}

void dupliquer(QWidget* parent)
{
    const QString chemin = base();
    if (chemin.isEmpty())
        return;
    // NomPropose(chemin) is offered as the default answer, and a blank answer stops the
    // duplication.
    const QString nom = Dialogues::saisie(parent, QStringLiteral("Entrer (uniquement) le nom de la nouvelle base :"),
                                          kInformation, Administrer::NomPropose(chemin));
    if (nom.trimmed().isEmpty())
        return;
    try {
        // The busy cursor is a local of the try block, so it is restored before the catch handler
        // shows any box.
        const CurseurOccupe sablier;
        Administrer::DupliquerBase(chemin, nom);
    } catch (const Erreur& e) {
        (void)Dialogues::message(parent, TextesErreurs::message(e), kInformation, QMessageBox::Warning);
        return;
    }
    Dialogues::information(parent, QStringLiteral("Duplication terminée."));
}

void reparer(QWidget* parent)
{
    if (Dialogues::message(parent, QStringLiteral("Réparer la base de données ?"), QStringLiteral("Reparation"),
                           QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // No database named: nothing to repair.
    const QString chemin = base();
    if (chemin.isEmpty()) {
        Dialogues::information(parent, QStringLiteral("Réparation terminée."));
        return;
    }
    // Records whether the code repair succeeded, so the final "terminée" message is skipped after
    // a failure.
    bool propre = true;
    try {
        const CurseurOccupe sablier;
        Administrer::ReparerLongueurCodes(Reglages::connexionBase());
    } catch (const Erreur& e) {
        propre = false;
        (void)Dialogues::message(
            parent, QStringLiteral("Echec de la réparation de la longueur des Codes.\r\n") + TextesErreurs::message(e),
            kInformation, QMessageBox::Warning);
    }
    // The file is repaired even when the codes could not be.
    std::vector<Erreur> problemes;
    {
        // The block ends the busy cursor before the problem boxes appear.
        const CurseurOccupe sablier;
        problemes = Administrer::ReparerBase(chemin);
    }
    // Each problem gets its own box, titled with the program title.
    for (const Erreur& e : problemes) {
        (void)Dialogues::message(parent, TextesErreurs::message(e), QString::fromLatin1(Version::kTitreProgramme),
                                 QMessageBox::NoIcon);
    }
    if (propre && problemes.empty())
        Dialogues::information(parent, QStringLiteral("Réparation terminée."));
}

void analyser(QMdiArea* zone)
{
    if (base().isEmpty())
        return;
    auto* f = new FrmAnalyser;
    // With WA_DeleteOnClose, closing the window deletes it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->setConnection(Reglages::connexionBase());
    f->setRecordset(nullptr);
    Ecran::montrerDansZone(*f, zone);
    f->Form_Load();
}

using Suppression = int (*)(const QString&, Groupage::Interlocuteur&);

// routine must return 1 for the open Form6 to be refreshed and the database compacted. Any other
// value stops here.
void supprimer(QWidget* parent, Suppression routine)
{
    if (Dialogues::message(parent, QStringLiteral("ATTENTION\n\nFermer les connexions sur la Base avant de continuer"),
                           kInformation, QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString chemin = base();
    if (chemin.isEmpty())
        return;
    InterlocuteurFenetre interlocuteur(parent);
    int r = 0;
    try {
        r = routine(Reglages::connexionBase(), interlocuteur);
    } catch (const Erreur& e) {
        // Nothing was deleted: nothing to compact either.
        (void)Dialogues::message(parent, TextesErreurs::message(e), kInformation, QMessageBox::Warning);
        return;
    }
    if (r != 1)
        return;
    Form6::actualiserOuvert(true);
    const CurseurOccupe sablier;
    (void)Module6::CompacterBase(chemin, QString());
}

QAction* action(const FrmPrincipale& f, const char* nom)
{
    auto* a = f.findChild<QAction*>(QLatin1String(nom));
    // Q_ASSERT only checks in debug builds; in a release build a missing action is returned as
    // null.
    Q_ASSERT(a);
    return a;
}

} // namespace

namespace CommandesAdministrer {

void brancher(FrmPrincipale& f)
{
    using A = FrmPrincipale::Acces;
    // The lambdas capture f by reference. The actions were found as children of f, so they are
    // destroyed along with it.
    f.brancher(action(f, "mnuadministrerBaseDupli"), [&f] { dupliquer(&f); });
    f.brancher(action(f, "mnuAdministrerReparer"), [&f] { reparer(&f); });
    f.brancher(action(f, "mnuAdministrerAnalyser"), [&f] { analyser(f.zoneMdi()); });
    // Unlike the three commands above, these are registered with A::Administrateur access.
    f.brancher(
        action(f, "mnuAdministrerSupprBase"), [&f] { supprimer(&f, &Administrer::SupprimerBase); }, A::Administrateur);
    f.brancher(
        action(f, "mnuAdministrerSupprPat"), [&f] { supprimer(&f, &Administrer::SupprimerPatients); },
        A::Administrateur);
    f.brancher(
        action(f, "mnuAdministrerSupprSej"), [&f] { supprimer(&f, &Administrer::SupprimerSejours); },
        A::Administrateur);
}

} // namespace CommandesAdministrer
