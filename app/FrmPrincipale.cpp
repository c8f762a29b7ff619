#include "FrmPrincipale.h"

#include "Ansi.h"
#include "Base.h"
#include "BaseCatalogue.h"
#include "Commande.h"
#include "CommandesAdministrer.h"
#include "CommandesComplements.h"
#include "CommandesFichiers.h"
#include "CommandesPreferences.h"
#include "CommandesRHS.h"
#include "CurseurOccupe.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Fermeture.h"
#include "Fichiers.h"
#include "Form6.h"
#include "Form7.h"
#include "FrmInfoDemar.h"
#include "frmSplash.h"
#include "Images.h"
#include "Ini.h"
#include "InterlocuteurFenetre.h"
#include "Rapport.h"
#include "Reglages.h"
#include "Schema.h"
#include "ui_FrmPrincipale.h"
#include "Version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

const QString kInformation = QStringLiteral("Information");
const QString kAucuneFenetre = QStringLiteral("(aucune fenêtre ouverte)");

// Messages of the upgrade routines: the routine's own text, no icon, the program's title.
void signalerSansIcone(QWidget* parent, const QString& texte)
{
    (void)Dialogues::message(parent, texte, QString::fromLatin1(Version::kTitreProgramme), QMessageBox::NoIcon);
}

// One load step: a failure is told, then the step is skipped.
void etape(QWidget* parent, const std::function<void()>& f)
{
    try {
        f();
    } catch (const Erreur& e) {
        signalerSansIcone(parent, e.description());
    } catch (const std::exception& e) {
        signalerSansIcone(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        signalerSansIcone(parent, QStringLiteral("Erreur inattendue."));
    }
}

} // namespace

FrmPrincipale::FrmPrincipale(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::FrmPrincipale>())
{
    ui->setupUi(this);
    setWindowIcon(Images::iconeProgramme());

    // Items stay disabled until their command is wired.
    for (QAction* a : findChildren<QAction*>()) {
        if (!a->isSeparator() && !a->menu() && !a->objectName().isEmpty())
            a->setEnabled(false);
    }
    ui->mnuFichierInfoDemarr->setVisible(false);
    ui->mnuFichierSepar2->setVisible(false);
    ui->mnuAdministrerSupprTemp->setVisible(false);
    etatBloque(ui->mnuFichierInfoDemarr, true);
    etatBloque(ui->mnuAdministrerUtilisateurs, true);
    // The submenu itself, not only its item: a menu enabled again with its window (the start-up disables the main
    // window, then enables it) would take its item along.
    ui->mnuAdministrerSuppr->setEnabled(false);

    // "&Fenêtres" lists the open child windows.
    ui->mnuFenetres->menuAction()->setEnabled(true);
    connect(ui->mnuFenetres, &QMenu::aboutToShow, this, &FrmPrincipale::remplirFenetres);
    // Ctrl+F4 belongs to "&Quitter": a child window's own close shortcut would make the key ambiguous, and
    // then neither would run.
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this,
            [quitter = ui->mnuFichierQuitter->shortcut()](QMdiSubWindow* w) {
                if (!w || !w->systemMenu())
                    return;
                for (QAction* a : w->systemMenu()->actions()) {
                    QList<QKeySequence> raccourcis = a->shortcuts();
                    if (raccourcis.removeAll(quitter) > 0)
                        a->setShortcuts(raccourcis);
                }
            });

    brancher(ui->mnuFichierInfoDemarr, [this] { afficherInformations(); });
    brancher(ui->mnuFichierQuitter, [this] { close(); });
    brancher(ui->mnuAffichageSej_Pat, [this] { Form6::afficher(zoneMdi()); });
    brancher(ui->mnuAffichageRappBd, [this] { afficherRapport(); });
    brancher(ui->mnuAdministrerCompressBase, [this] { compacter(); });
    brancher(ui->mnuAidesAPropos, [this] { aPropos(); });
    brancher(ui->mnuAidesSupportTech, [this] { support(); });
    brancher(ui->mnuAideEnvoiTutelle, [this] { envoiTutelle(); });

    // Code catalogues, by their viewer's catalogue number.
    const std::pair<QAction*, int> catalogues[] = {
        {ui->mnuComplementsCatalogueActesM, 0},
        {ui->mnuComplementsCatalogueDiagsM, 1},
        {ui->mnuCataloguesCMC, 2},
        {ui->mnuCataloguesGHJ, 3},
        {ui->mnuComplementsCatalogueCodeErr, 4},
        {ui->mnuComplementsCatalogueCCAM, 5},
        {ui->mnuComplementsCatalogueCCAM0b, 6},
        {ui->mnuComplementsCatalogueRecodCCAM, 7},
    };
    for (const auto& [action, numero] : catalogues)
        brancher(action, [numero] { Module6::AfficherCatalogue(numero); });

    CommandesAdministrer::brancher(*this);
    CommandesComplements::brancher(*this);
    CommandesFichiers::brancher(*this);
    CommandesPreferences::brancher(*this);
    CommandesRHS::brancher(*this);
}

FrmPrincipale::~FrmPrincipale() = default;

QMdiArea* FrmPrincipale::zoneMdi() const
{
    return ui->mdiArea;
}

void FrmPrincipale::etatBloque(QAction* action, bool bloque)
{
    if (bloque)
        m_bloquees.insert(action);
    else
        m_bloquees.remove(action);
    action->setEnabled(!bloque && m_branchees.contains(action));
}

void FrmPrincipale::brancher(QAction* action, std::function<void()> commande, Acces acces)
{
    m_branchees.insert(action);
    // The administrator's items stay disabled until the login level grants them.
    if (acces == Acces::Administrateur && m_securite != 1) {
        m_reservees.insert(action);
        m_bloquees.insert(action);
    }
    action->setEnabled(!m_bloquees.contains(action));
    connect(action, &QAction::triggered, this, [this, commande = std::move(commande), acces] {
        Commande::executer(this, [&] {
            // A disabled item is not the only guard: the command itself checks the level.
            if (acces == Acces::Administrateur && m_securite != 1)
                throw Erreur(QStringLiteral("Cette commande est réservée à l'administrateur."));
            commande();
        });
    });
}

void FrmPrincipale::setSecurite(qint16 niveau)
{
    m_securite = niveau;
    if (niveau != 1)
        return;
    ui->mnuAdministrerSuppr->setEnabled(true);
    etatBloque(ui->mnuAdministrerUtilisateurs, false);
    for (QAction* a : std::as_const(m_reservees))
        etatBloque(a, false);
    m_reservees.clear();
}

void FrmPrincipale::relireConnexion()
{
    m_sConnexion = Base::chaineConnexion(Reglages::cheminBase());
}

void FrmPrincipale::mnuComplementsCatalogueUM_Click()
{
    Commande::executer(this, [this] { CommandesPreferences::catalogueUM(*this); });
}

bool FrmPrincipale::fermerAutresFenetres(const QWidget* garder)
{
    const bool fermees = Fermeture::fermerSousFenetres(*ui->mdiArea, garder);
    // The windows closed let their connections go now, before the caller uses another database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fermees;
}

void FrmPrincipale::Charger()
{
    const QString ini = Environnement::fichierIni();
    Reglages::MigrerIni(ini);
    const QString base = Reglages::cheminBase();
    m_sConnexion = Base::chaineConnexion(base);

    const QString catalogue = BaseCatalogue::chaineConnexion();
    etape(this, [&] {
        if (Module1::TableManquante(QStringLiteral("Recod"), catalogue) != 0)
            etatBloque(ui->mnuComplementsCatalogueRecodCCAM, true);
    });
    etape(this, [&] {
        if (Module1::TableManquante(QStringLiteral("CCAM0B"), catalogue) != 0)
            etatBloque(ui->mnuComplementsCatalogueCCAM0b, true);
    });

    InterlocuteurFenetre interlocuteur(this);
    Module1::MettreANiveauBase(base, interlocuteur);
}

void FrmPrincipale::closeEvent(QCloseEvent* e)
{
    // The question comes first: "Non" keeps every child window as it was.
    if (Dialogues::message(this, QStringLiteral("Sortir du logiciel ?"), kInformation, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    // Then the child windows close, each in its own way, those holding typed work first with their question: one
    // kept keeps the program open.
    if (!Fermeture::fermerSousFenetres(*ui->mdiArea)) {
        e->ignore();
        return;
    }
    e->accept();
    // The text and help windows stand beside the main window: left open, they would keep the program running,
    // and its instance lock held, once the user has left it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
}

void FrmPrincipale::remplirFenetres()
{
    ui->mnuFenetres->clear();
    const QList<QMdiSubWindow*> fenetres = ui->mdiArea->subWindowList();
    int n = 0;
    for (QMdiSubWindow* w : fenetres) {
        if (!w->isVisible())
            continue;
        ++n;
        QAction* a = ui->mnuFenetres->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == ui->mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, ui->mdiArea, [zone = ui->mdiArea, w] { zone->setActiveSubWindow(w); });
    }
    // An empty menu drops down as a popup of no size, which the user can neither see nor dismiss, and the
    // menu bar may not open it again: the menu always holds a line.
    if (n == 0)
        ui->mnuFenetres->addAction(kAucuneFenetre)->setEnabled(false);
}

void FrmPrincipale::afficherInformations()
{
    const QString chemin = Environnement::fichierProgramme(QStringLiteral("nfo.txt"));
    const auto lignes = Ansi::lireLignes(chemin);
    if (!lignes)
        throw Erreur(QStringLiteral("Lecture impossible de (%1).").arg(chemin));
    QString texte;
    for (const QString& l : *lignes)
        texte += l + QStringLiteral("\r\n");
    FrmInfoDemar::afficher(texte);
}

void FrmPrincipale::afficherRapport()
{
    const QString texte = Module6::RapportBase(Reglages::connexionBase());
    FrmInfoDemar::afficher(texte, QStringLiteral("Information sur la Base"));
}

void FrmPrincipale::compacter()
{
    const QString base = Reglages::cheminBase();
    if (base.trimmed().isEmpty())
        return;
    bool ok = false;
    QString cause;
    {
        const CurseurOccupe sablier;
        ok = Module6::CompacterBase(base, QString(), &cause);
    }
    Dialogues::information(this, ok ? QStringLiteral("Compression terminé")
                                    : QStringLiteral("La compression a échoué.\r\n") + cause);
}

void FrmPrincipale::aPropos()
{
    if (!m_aPropos)
        m_aPropos = std::make_unique<frmSplash>();
    m_aPropos->show();
    m_aPropos->raise();
    m_aPropos->activateWindow();
}

void FrmPrincipale::support()
{
    // The contacts belong to the deployment: section Support of the settings file.
    const QString ini = Environnement::fichierIni();
    auto contact = [&](const char* cle) {
        return Module6::LireIni(ini, QStringLiteral("Support"), QLatin1String(cle));
    };
    const QString texte = QStringLiteral("En cas de problème, vous pouvez faire appel\n"
                                         "à notre support technique :\n\n"
                                         "  Courriel : %1\n"
                                         "  Téléphone: %2\n"
                                         "  Internet : %3")
                              .arg(contact("Courriel"), contact("Telephone"), contact("Internet"));
    Dialogues::information(this, texte, QStringLiteral("Support Technique"));
}

void FrmPrincipale::envoiTutelle()
{
    const QStringList lignes = {
        QStringLiteral("Allez dans le menu {Fichier - Exporter - sur une Période}"),
        QString(),
        QStringLiteral("1. Sélectionner le Semestre et l'Année d'exercice"),
        QString(),
        QStringLiteral("2. [Exporter] les données (donné un nom au fichier de RHS)"),
        QString(),
        QString(),
        QStringLiteral("La création du fichier HOSP-PMSI est indispensable si vous n'utilisez pas"),
        QStringLiteral("un numéro venant des Admissions dans le champ 'IPP' de la fiche patient."),
        QString(),
        QStringLiteral("3. Quitter le logiciel et exécuter TORVEL"),
    };
    FrmInfoDemar::afficher(lignes.join(QStringLiteral("\r\n")), QStringLiteral("Envoi des RHS à la Tutelle"));
}
