/*
 * Drives the main window FrmPrincipale through its menus against a prepared Programme environment.
 * Each test builds a Programme first, then the window, finds actions by object name and triggers
 * them. It then checks the result through the enabled and visible state of actions, the top-level
 * and MDI windows left open, or the dialogs recorded by Dialogues::Test. init clears that record
 * before each test and cleanup runs fermerFenetres after it. kArbre holds the expected menu tree,
 * which arbre_des_menus compares entry by entry and then parent by parent.
 */
#include "Ansi.h"
#include "Dialogues.h"
#include "FrmInfoDemar.h"
#include "FrmPrincipale.h"
#include "frmSplash.h"
#include "GardeDialogues.h"
#include "Programme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include <sqlite3.h>

namespace {

// One expected menu entry: its parent's object name ("menubar" for the bar itself), its own name,
// its label with its & mnemonic, its shortcut text, and its visibility and enabled state for each
// of the two security levels.
struct Element
{
    // Either "menubar" or the object name of the QMenu that holds this entry.
    const char* parent;
    const char* nom;
    const char* libelle;
    // Empty for no shortcut, because an empty QKeySequence converts to an empty string.
    const char* raccourci;
    bool visible;
    // Expected enabled state at level 1 and at level 2. Neither is checked for separators.
    bool actifNiveau1;
    bool actifNiveau2;
};

// The whole menu tree in display order. Items whose command belongs to a window not yet in the program
// are present and disabled.
const Element kArbre[] = {
    {"menubar", "mnuFichier", "&Fichier", "", true, true, true},
    {"mnuFichier", "mnuFichierImporter", "&Importer", "", true, true, true},
    {"mnuFichierImporter", "mnuFichierImporterPatients", "des &Patients", "", true, true, true},
    {"mnuFichierImporter", "mnuFichierImporterCorrespondance", "un fichier de &correspondance Patient/Séjour", "", true,
     true, true},
    {"mnuFichierImporter", "mnuFichierImporterSejours", "des &Séjours (RHS)", "", true, true, true},
    {"mnuFichier", "mnuFichierExporter", "&Exporter", "", true, true, true},
    {"mnuFichierExporter", "mnuFichierExporterPatients", "les &Patients", "", true, true, true},
    {"mnuFichierExporter", "mnuFichierExporterSejours", "les &Séjours Groupés (RHS groupés)", "", true, true, true},
    {"mnuFichierExporter", "mnuFichierExporterSejoursNGRP", "les Séjours &Non-Groupés (RHS non groupés)", "", true,
     true, true},
    {"mnuFichierExporter", "mnuFichierSepar3", "-", "", true, true, true},
    {"mnuFichierExporter", "mnuExportationSpecif", "sur &une Période", "", true, true, true},
    {"mnuFichier", "mnuFichierPreferences", "&Préférences", "", true, true, true},
    {"mnuFichier", "mnuFichierSepar1", "-", "", true, true, true},
    {"mnuFichier", "mnuFichierInfoDemarr", "&Informations", "", false, false, false},
    {"mnuFichier", "mnuFichierSepar2", "-", "", false, true, true},
    {"mnuFichier", "mnuFichierQuitter", "&Quitter", "Ctrl+F4", true, true, true},
    {"menubar", "mnuAffichage", "&Affichage", "", true, true, true},
    {"mnuAffichage", "mnuAffichageSej_Pat", "&Liste des Patients et Séjours", "Ctrl+L", true, true, true},
    {"mnuAffichage", "mnuComplementsCatalogues", "&Catalogues", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueCCAM", "de la CCAM (version: 0)", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueCCAM0b", "de la CCAM (version 0Bis + version 1)", "", true,
     true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueRecodCCAM", "de Trans-Codage : CCAM v0 --> v0Bis", "", true,
     true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueActesM", "des &Actes médicaux (CdAM)", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueDiagsM", "des &Diagnostics médicaux (CIM10)", "", true, true,
     true},
    {"mnuComplementsCatalogues", "mnuCataloguesSepar1", "-", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuCataloguesCMC", "liste des Catégories &Majeures Cliniques (CMC)", "", true, true,
     true},
    {"mnuComplementsCatalogues", "mnuCataloguesGHJ", "liste des &Groupes Homogènes de Journées (GHJ)", "", true, true,
     true},
    {"mnuComplementsCatalogues", "mnuCataloguesSepar2", "-", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueCodeErr", "des &Codes Erreurs", "", true, true, true},
    {"mnuComplementsCatalogues", "mnuComplementsCatalogueUM", "des &Unités médicales", "", true, true, true},
    {"mnuAffichage", "mnuAffichageRappBd", "&Rapport sur le contenu de la base", "", true, true, true},
    {"menubar", "mnuComplements", "&Compléments", "", true, true, true},
    {"mnuComplements", "mnuComplementsFusion", "&Fusionner les données", "", true, true, true},
    {"mnuComplements", "mnuComplementsRequetes", "&Requête (SQL)", "", true, true, true},
    {"mnuComplements", "mnuSepar1", "-", "", true, true, true},
    {"mnuComplements", "mnuComplementGrpFicExt", "Grou&per un fichier externe", "", true, true, true},
    {"menubar", "mnuAdministrer", "Ad&ministrer", "", true, true, true},
    {"mnuAdministrer", "mnuadministrerBase", "la &Base courante", "", true, true, true},
    {"mnuadministrerBase", "mnuAdministrerCompressBase", "&Compacter", "", true, true, true},
    {"mnuadministrerBase", "mnuadministrerBaseDupli", "&Dupliquer", "", true, true, true},
    {"mnuadministrerBase", "mnuAdministrerReparer", "&Réparer", "", true, true, true},
    {"mnuadministrerBase", "mnuAdministrerSepar1", "-", "", true, true, true},
    {"mnuadministrerBase", "mnuAdministrerAnalyser", "&Analyser", "", true, true, true},
    {"mnuAdministrer", "mnuAdministrerSuppr", "&Supprimer", "", true, true, false},
    {"mnuAdministrerSuppr", "mnuAdministrerSupprBase", "la &Base actuelle", "", true, true, false},
    {"mnuAdministrerSuppr", "mnuAdministrerSupprPat", "Uniquement la liste des &Patients", "", true, true, false},
    {"mnuAdministrerSuppr", "mnuAdministrerSupprSej", "Uniquement les Sé&jours", "", true, true, false},
    {"mnuAdministrerSuppr", "mnuAdministrerSupprTemp", "la table &Temporaire", "", false, false, false},
    {"mnuAdministrer", "mnuAdministrerUtilisateurs", "&Mot de passe", "", true, true, false},
    {"menubar", "mnuFenetres", "&Fenêtres", "", true, true, true},
    {"menubar", "mnuAideS", "&?", "", true, true, true},
    {"mnuAideS", "mnuAidesAPropos", "&A propos ...", "", true, true, true},
    {"mnuAideS", "mnuAidesSupportTech", "Support &technique", "", true, true, true},
    {"mnuAideS", "mnuAideSepar1", "-", "", true, true, true},
    {"mnuAideS", "mnuAideEnvoiTutelle", "&Envoi Tutelle?", "", true, true, true},
};

// A submenu sits in its parent's action list as its menuAction, so the name to compare with kArbre
// is the QMenu's object name, not the action's.
QString nomDe(const QAction* a)
{
    return a->menu() ? a->menu()->objectName() : a->objectName();
}

// A child window that refuses to close (an entry window whose user keeps it open).
class FenetreQuiRefuse : public QWidget
{
protected:
    // Ignoring the event leaves the window shown, which is how the quitter test plays a user who
    // keeps an entry window open.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Collects only the visible FrmInfoDemar top-level windows, so a hidden one left over does not
// count toward a test's total.
QList<FrmInfoDemar*> fenetresTexte()
{
    QList<FrmInfoDemar*> l;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<FrmInfoDemar*>(w); f && f->isVisible())
            l << f;
    }
    return l;
}

} // namespace

class TestFrmPrincipale : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    // Every test starts with an empty dialog record, so checks such as vus().size() == 1 count
    // only that test's dialogs.
    void init() { Dialogues::Test::effacer(); }
    // QtTest runs this after each test function, including one that failed.
    void cleanup() { fermerFenetres(); }

    void arbre_des_menus_data()
    {
        QTest::addColumn<int>("niveau");
        QTest::newRow("administrateur") << 1;
        QTest::newRow("utilisateur") << 2;
    }

    void arbre_des_menus()
    {
        QFETCH(int, niveau);
        // p is declared before the window, so it is destroyed after it.
        const Programme p;
        // As the start-up does it: disabled while it loads, the level given, then enabled again.
        FrmPrincipale f;
        f.setEnabled(false);
        f.Charger();
        f.setSecurite(qint16(niveau));
        f.setEnabled(true);

        // kArbre is in display order, so each parent's list collects its children in the order
        // they must appear. The QMap only sorts the parent keys, not the lists.
        QMap<QString, QStringList> enfantsAttendus;
        for (const Element& e : kArbre) {
            const QString nom = QLatin1String(e.nom);
            enfantsAttendus[QLatin1String(e.parent)] << nom;
            const QAction* a = action(f, nom);
            // Labels hold accented letters stored as UTF-8 in the source, so they are decoded from
            // UTF-8.
            const QString libelle = QString::fromUtf8(e.libelle);
            // Separator rows carry "-" as their label. For them only the separator flag is
            // checked, not the text.
            if (libelle == QLatin1String("-"))
                QVERIFY2(a->isSeparator(), e.nom);
            else
                QCOMPARE(a->text(), libelle);
            // For example, mnuFichierQuitter must give "Ctrl+F4", and every entry with "" must
            // have no shortcut at all.
            QCOMPARE(a->shortcut().toString(), QLatin1String(e.raccourci));
            // The action's own visible flag. mnuFichierInfoDemarr, mnuFichierSepar2 and
            // mnuAdministrerSupprTemp are the entries expected hidden.
            QCOMPARE(a->isVisible(), e.visible);
            // At level 2, mnuAdministrerSuppr, its three shown children and
            // mnuAdministrerUtilisateurs must be disabled. mnuFichierInfoDemarr and
            // mnuAdministrerSupprTemp are off at both levels.
            if (!a->isSeparator())
                QVERIFY2(a->isEnabled() == (niveau == 1 ? e.actifNiveau1 : e.actifNiveau2), e.nom);
        }
        // The second pass checks the structure. Each parent must hold exactly its listed children
        // in order, so an extra, missing or moved entry fails even when every entry passed above.
        for (auto it = enfantsAttendus.cbegin(); it != enfantsAttendus.cend(); ++it) {
            // "menubar" is not the name of any QMenu, so that key maps to the menu bar itself.
            const QWidget* parent = it.key() == QLatin1String("menubar") ? static_cast<QWidget*>(f.menuBar())
                                                                         : f.findChild<QMenu*>(it.key());
            QStringList vus;
            for (const QAction* a : parent->actions())
                vus << nomDe(a);
            QCOMPARE(vus, it.value());
        }
        // The window title and icon are checked only in this test.
        QCOMPARE(f.windowTitle(), QStringLiteral("VANTOR"));
        QVERIFY(!f.windowIcon().isNull());
    }

    // Each row drops one table from the p.cim database before the window loads. An empty name
    // drops nothing.
    void catalogues_selon_les_tables_data()
    {
        QTest::addColumn<QString>("tableSupprimee");
        QTest::addColumn<bool>("recodActif");
        QTest::addColumn<bool>("ccam0bActif");
        QTest::newRow("tables_presentes") << QString() << true << true;
        QTest::newRow("sans_recod") << QStringLiteral("Recod") << false << true;
        QTest::newRow("sans_ccam0b") << QStringLiteral("CCAM0b") << true << false;
    }

    void catalogues_selon_les_tables()
    {
        QFETCH(QString, tableSupprimee);
        QFETCH(bool, recodActif);
        QFETCH(bool, ccam0bActif);
        const Programme p;
        if (!tableSupprimee.isEmpty()) {
            // The connection belongs to the if block, so it is gone before FrmPrincipale is built.
            const Base::Connexion c(p.cim);
            c.executer(QStringLiteral("DROP TABLE ") + tableSupprimee);
        }
        FrmPrincipale f;
        QAction* recod = action(f, QStringLiteral("mnuComplementsCatalogueRecodCCAM"));
        QAction* ccam0b = action(f, QStringLiteral("mnuComplementsCatalogueCCAM0b"));
        // Both handlers are connected before Charger, so the enabled state read below is the one
        // Charger leaves after it looks at the tables.
        f.brancher(recod, [] {});
        f.brancher(ccam0b, [] {});
        f.Charger();
        // Dropping Recod disables only the transcoding catalogue, and dropping CCAM0b disables
        // only the 0Bis catalogue.
        QCOMPARE(recod->isEnabled(), recodActif);
        QCOMPARE(ccam0b->isEnabled(), ccam0bActif);
    }

    void commande_administrateur_verifie_le_niveau_data()
    {
        QTest::addColumn<int>("niveau");
        QTest::addColumn<bool>("executee");
        QTest::newRow("administrateur") << 1 << true;
        QTest::newRow("utilisateur") << 2 << false;
    }

    void commande_administrateur_verifie_le_niveau()
    {
        QFETCH(int, niveau);
        QFETCH(bool, executee);
        const Programme p;
        FrmPrincipale f;
        f.setSecurite(qint16(niveau));
        bool fait = false;
        QAction* a = action(f, QStringLiteral("mnuAdministrerUtilisateurs"));
        // Connected with the Administrateur access level: this sets the action's enabled state
        // from the level and guards the command when it runs.
        f.brancher(
            a, [&] { fait = true; }, FrmPrincipale::Acces::Administrateur);
        QCOMPARE(a->isEnabled(), executee);
        // Reached by another way than the menu: the command still refuses.
        a->setEnabled(true);
        // The action was enabled above, so the trigger reaches the connected command and any
        // refusal must come from the level check.
        a->trigger();
        QCOMPARE(fait, executee);
        // At level 2 the refusal shows a dialog and the command does not run. At level 1 the
        // command runs and no dialog shows.
        QCOMPARE(Dialogues::Test::vus().empty(), executee);
    }

    void quitter_data()
    {
        // The button the recorded dialog returns to the quit question.
        QTest::addColumn<int>("reponse");
        QTest::addColumn<bool>("enfantRefuse");
        QTest::addColumn<bool>("resteOuvert");
        QTest::addColumn<QStringList>("enfantsRestants");
        // Answering No leaves the main window and both children open, in the order they were
        // added.
        QTest::newRow("non_garde_les_fenetres")
            << int(QMessageBox::No) << false << true << QStringList{QStringLiteral("Liste"), QStringLiteral("Saisie")};
        // Answering Yes with no refusing child closes every child and hides the main window.
        QTest::newRow("oui_ferme_tout") << int(QMessageBox::Yes) << false << false << QStringList();
        // The windows after the one kept are not asked: the program stays.
        QTest::newRow("oui_une_fenetre_refuse")
            << int(QMessageBox::Yes) << true << true << QStringList{QStringLiteral("Refuse"), QStringLiteral("Saisie")};
    }

    void quitter()
    {
        QFETCH(int, reponse);
        QFETCH(bool, enfantRefuse);
        QFETCH(bool, resteOuvert);
        QFETCH(QStringList, enfantsRestants);
        const Programme p;
        FrmPrincipale f;
        // The window is shown so that its visibility afterwards tells whether the program stayed.
        f.show();
        auto* liste = new QWidget;
        liste->setWindowTitle(QStringLiteral("Liste"));
        // Children are added in the order Liste, then Refuse when asked for, then Saisie, which is
        // also the order the remaining titles are compared in.
        f.zoneMdi()->addSubWindow(liste)->show();
        if (enfantRefuse) {
            auto* refuse = new FenetreQuiRefuse;
            refuse->setWindowTitle(QStringLiteral("Refuse"));
            f.zoneMdi()->addSubWindow(refuse)->show();
        }
        auto* saisie = new QLineEdit;
        saisie->setWindowTitle(QStringLiteral("Saisie"));
        f.zoneMdi()->addSubWindow(saisie)->show();
        // A listing shown in a text window of its own goes with the program, never keeps it running.
        const QPointer<FrmInfoDemar> texte = FrmInfoDemar::afficher(QStringLiteral("Ligne 1 : avertissement"));
        // The shortcut is sent to a child, so the main window must be the active one for its
        // command to fire.
        QApplication::setActiveWindow(&f);
        saisie->setFocus();
        // Cleared again just before the key press, so the only dialog recorded is the quit
        // question.
        Dialogues::Test::effacer();
        // Queues the answer the next question will get, in place of a real user.
        Dialogues::Test::repondre(QMessageBox::StandardButton(reponse));
        // Its shortcut, typed in a child window, which has a close shortcut of its own.
        QTest::keyClick(saisie, Qt::Key_F4, Qt::ControlModifier);
        // Flushes pending deferred deletions, so windows deleted on close are gone before the
        // remaining ones are listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Exactly one question is asked, whatever the answer. This shows Ctrl+F4 in the child
        // reached the program's quit command rather than only the child's close.
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Sortir du logiciel ?")});
        QCOMPARE(f.isVisible(), resteOuvert);
        QStringList restants;
        // Only visible sub-windows count. In the refusing row, Liste closed, Refuse declined, and
        // Saisie after it was never asked, leaving Refuse and Saisie.
        for (const QMdiSubWindow* w : f.zoneMdi()->subWindowList()) {
            if (w->isVisible())
                restants << w->widget()->windowTitle();
        }
        QCOMPARE(restants, enfantsRestants);
        // texte is a QPointer, so it reads as null if the text window was deleted, and that counts
        // as closed.
        QCOMPARE(texte && texte->isVisible(), resteOuvert);
    }

    void rapport_dans_une_fenetre_de_texte()
    {
        const Programme p;
        {
            const Base::Connexion c(p.base);
            // Two patients, one of them archived, so the report must show 2 patients with 1
            // archived.
            c.executer(QStringLiteral("INSERT INTO PATIENT (IdPat, Sexe, Archiver) VALUES ('A', 1, 0), ('B', 2, 1)"));
        }
        FrmPrincipale f;
        QAction* rapport = action(f, QStringLiteral("mnuAffichageRappBd"));
        rapport->trigger();
        // Triggered twice to show that each report opens a new text window instead of reusing the
        // first.
        rapport->trigger();

        const auto fenetres = fenetresTexte();
        QCOMPARE(fenetres.size(), 2);
        for (const FrmInfoDemar* w : fenetres) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Information sur la Base"));
            // The report names the current base with its path in upper case.
            QVERIFY(w->texte().startsWith(QStringLiteral("> Base de données en cours : '") + p.base.toUpper()));
            QVERIFY(w->texte().contains(QStringLiteral("> Nombre de Patients présent: 2\n  \\ Archiver : 1\n")));
        }
    }

    void rapport_base_illisible()
    {
        const Programme p;
        // Points the base setting at a file that does not exist.
        p.ecrire("Fichiers", "Base", p.dossier.filePath(QStringLiteral("absente.mdb")));
        FrmPrincipale f;
        action(f, QStringLiteral("mnuAffichageRappBd"))->trigger();
        QVERIFY(fenetresTexte().isEmpty());
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().icone, QMessageBox::Warning);
        // Besides the single warning and no text window, the report must not create the missing
        // file by trying to open it.
        QVERIFY(!QFile::exists(p.dossier.filePath(QStringLiteral("absente.mdb"))));
    }

    // A failure says why: a file gone, a database another program is writing.
    void compacter_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("tenue");
        QTest::addColumn<QString>("message");
        // Base paths are relative to p.dossier, and "<base>" in a message stands for the full path
        // once resolved.
        QTest::newRow("reussie") << QStringLiteral("Bd/Bdio.mdb") << false << QStringLiteral("Compression terminé");
        QTest::newRow("fichier_absent") << QStringLiteral("Bd/Absente.mdb") << false
                                        << QStringLiteral("La compression a échoué.\r\nBase de données introuvable : "
                                                          "<base>");
        QTest::newRow("ecrite_par_un_autre_programme")
            << QStringLiteral("Bd/Bdio.mdb") << true
            << QStringLiteral(
                   "La compression a échoué.\r\nLa base est utilisée par un autre programme ; réessayez.\r\n");
        // With no base set, compaction shows no message at all.
        QTest::newRow("base_vide") << QString() << false << QString();
    }

    void compacter()
    {
        QFETCH(QString, base);
        QFETCH(bool, tenue);
        QFETCH(QString, message);
        const Programme p;
        const QString chemin = p.dossier.filePath(base);
        // The empty row writes two spaces rather than an empty value, so a blank setting must be
        // treated like no base.
        p.ecrire("Fichiers", "Base", base.isEmpty() ? QStringLiteral("  ") : chemin);
        sqlite3* autre = nullptr;
        if (tenue) {
            // BEGIN IMMEDIATE takes SQLite's write lock on a second connection, so the base is
            // busy for as long as the compaction runs.
            QCOMPARE(sqlite3_open(QFile::encodeName(chemin).constData(), &autre), SQLITE_OK);
            QCOMPARE(sqlite3_exec(autre, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        FrmPrincipale f;
        action(f, QStringLiteral("mnuAdministrerCompressBase"))->trigger();
        // Closing a null handle, as in the rows that held no lock, does nothing in SQLite.
        sqlite3_close(autre);
        const QStringList vus = Dialogues::Test::textesVus();
        if (message.isEmpty()) {
            QVERIFY(vus.isEmpty());
            return;
        }
        QCOMPARE(vus.size(), qsizetype(1));
        // Only the start is compared, because the text that follows may vary. On failure the
        // actual message is printed.
        QVERIFY2(vus[0].startsWith(message.replace(QStringLiteral("<base>"), chemin)), qPrintable(vus[0]));
    }

    void support_technique()
    {
        const Programme p;
        // The three support settings shown by the Support technique dialog.
        p.ecrire("Support", "Courriel", QStringLiteral("dim@exemple.fr"));
        p.ecrire("Support", "Telephone", QStringLiteral("01 02 03 04 05 (9h-17h)"));
        p.ecrire("Support", "Internet", QStringLiteral("https://exemple.fr"));
        FrmPrincipale f;
        action(f, QStringLiteral("mnuAidesSupportTech"))->trigger();
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Support Technique"));
        // The whole layout is compared, spacing included, so each setting must follow its label
        // exactly.
        QCOMPARE(Dialogues::Test::vus().front().texte,
                 QStringLiteral("En cas de problème, vous pouvez faire appel\nà notre support technique :\n\n"
                                "  Courriel : dim@exemple.fr\n  Téléphone: 01 02 03 04 05 (9h-17h)\n"
                                "  Internet : https://exemple.fr"));
    }

    void textes_d_aide_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::newRow("envoi_tutelle") << QStringLiteral("mnuAideEnvoiTutelle")
                                       << QStringLiteral("Envoi des RHS à la Tutelle")
                                       << QStringLiteral(
                                              "Allez dans le menu {Fichier - Exporter - sur une Période}\n\n1.")
                                       << QStringLiteral("patient.\n\n3. Quitter le logiciel et exécuter TORVEL");
        // This row reads NFO.TXT back: each line is followed by a newline, so the text starts with
        // the first line and ends with "dernière\n".
        QTest::newRow("fichier_informations") << QStringLiteral("mnuFichierInfoDemarr") << QStringLiteral("Information")
                                              << QStringLiteral("première ligne\n") << QStringLiteral("dernière\n");
    }

    void textes_d_aide()
    {
        QFETCH(QString, item);
        QFETCH(QString, titre);
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        const Programme p;
        // Writes the two lines the Informations entry is expected to show.
        QVERIFY(Ansi::ecrireLignes(p.dossier.filePath(QStringLiteral("NFO.TXT")),
                                   {QStringLiteral("première ligne"), QStringLiteral("dernière")}));
        FrmPrincipale f;
        QAction* a = action(f, item);
        // mnuFichierInfoDemarr is disabled in the menu at both levels, so it is enabled here to be
        // triggered at all.
        a->setEnabled(true);
        a->trigger();
        const auto fenetres = fenetresTexte();
        QCOMPARE(fenetres.size(), 1);
        QCOMPARE(fenetres.front()->windowTitle(), titre);
        QVERIFY2(fenetres.front()->texte().startsWith(debut), qPrintable(fenetres.front()->texte()));
        QVERIFY(fenetres.front()->texte().endsWith(fin));
    }

    void a_propos_un_seul_objet()
    {
        const Programme p;
        FrmPrincipale f;
        QAction* a = action(f, QStringLiteral("mnuAidesAPropos"));
        a->trigger();
        // Counts the visible frmSplash windows, which must come to exactly one after the first
        // trigger.
        QList<frmSplash*> vus;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<frmSplash*>(w); s && s->isVisible())
                vus << s;
        QCOMPARE(vus.size(), 1);
        vus.front()->close();
        a->trigger();
        // After closing, a second trigger shows the same object again instead of creating another,
        // with no start-up step text.
        QVERIFY(vus.front()->isVisible());
        QVERIFY(vus.front()->etape().isEmpty());
    }

    void liste_des_fenetres()
    {
        const Programme p;
        FrmPrincipale f;
        f.show();
        for (const char* titre : {"Liste", "Catalogue"}) {
            auto* w = new QWidget;
            w->setWindowTitle(QLatin1String(titre));
            f.zoneMdi()->addSubWindow(w)->show();
        }
        auto* menu = trouver<QMenu>(f, QStringLiteral("mnuFenetres"));
        // The list is built when the menu is about to show, so emitting the signal fills it
        // without opening the popup.
        Q_EMIT menu->aboutToShow();
        QStringList textes;
        for (const QAction* a : menu->actions())
            textes << a->text();
        // Entries are numbered with a & mnemonic in the order the windows were added.
        QCOMPARE(textes, (QStringList{QStringLiteral("&1 Liste"), QStringLiteral("&2 Catalogue")}));
        menu->actions().front()->trigger();
        // Triggering the first entry activates Liste, even though Catalogue was added last.
        QCOMPARE(f.zoneMdi()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Liste"));
    }

    // Dropped down from the menu bar with no child window, then again with eight: it lists them each time,
    // and is never an empty popup.
    void menu_fenetres_s_ouvre_a_chaque_fois()
    {
        const Programme p;
        FrmPrincipale f;
        f.show();
        // The mouse click below needs the window on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* menu = f.findChild<QMenu*>(QStringLiteral("mnuFenetres"));
        QMenuBar* barre = f.menuBar();
        auto derouler = [&] {
            // Clicks the centre of the menu's title in the bar, as a user would.
            QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(menu->menuAction()).center());
            // If the popup never appears, a marker line replaces the list, so the comparison fails
            // with a readable result.
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
                return QStringList{QStringLiteral("(pas déroulé)")};
            QStringList lignes;
            for (const QAction* a : menu->actions())
                lignes << (a->isEnabled() ? a->text() : QStringLiteral("[%1]").arg(a->text()));
            // Escape closes the popup so the next call starts from a closed menu. A marker is
            // added if it stays open.
            QTest::keyClick(menu, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return !menu->isVisible(); }))
                lignes << QStringLiteral("(resté ouvert)");
            return lignes;
        };
        // With no child window, the menu still opens and holds one disabled placeholder entry.
        QCOMPARE(derouler(), QStringList{QStringLiteral("[(aucune fenêtre ouverte)]")});
        QStringList attendu;
        // Eight windows give the entries &1 to &8, each titled "Fenêtre" with its number.
        for (int i = 1; i <= 8; ++i) {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("Fenêtre %1").arg(i));
            f.zoneMdi()->addSubWindow(w)->show();
            attendu << QStringLiteral("&%1 Fenêtre %1").arg(i);
        }
        QCOMPARE(derouler(), attendu);
        // Dropped down a second time with the same windows, to show it opens again and lists them
        // again.
        QCOMPARE(derouler(), attendu);
    }
};

QTEST_MAIN(TestFrmPrincipale)
#include "tst_FrmPrincipale.moc"
