/*
 * Tests the frame commands that open the preferences editor, the medical units list and the user
 * accounts window. Each case builds a Programme fixture and an FrmPrincipale, triggers a menu item
 * or slot, then checks the form returned by its static ouvert() and the dialogs recorded by the
 * GardeDialogues member. init clears those records, and cleanup closes the windows left open.
 * Preference entries are typed into three fields and submitted with Return. Changing Fichiers/Base
 * requires every other child window to close first, so one child that ignores its close event
 * stops the change.
 */
#include "Administrer.h"
#include "Demarrage.h"
#include "Dialogues.h"
#include "EditeurPreferences.h"
#include "Form6.h"
#include "frmAdministrerUsers.h"
#include "FrmListeUM.h"
#include "FrmPreferences.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "Programme.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QtTest>

namespace {

// A child window that refuses to close, as one whose own question was answered "Annuler".
class Refus : public QWidget
{
protected:
    // Ignoring the event leaves the window visible, which is what makes the preferences refuse the
    // change of base.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

} // namespace

class TestCommandesPreferences : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

    // Fills section, key and value, then presses Return in the value field to submit the entry to
    // the editor.
    static void entree(FrmPreferences& f, const QString& section, const QString& cle, const QString& valeur)
    {
        trouver<QLineEdit>(f, QStringLiteral("Text1"))->setText(section);
        trouver<QLineEdit>(f, QStringLiteral("Text2"))->setText(cle);
        auto* champ = trouver<QLineEdit>(f, QStringLiteral("Text3"));
        champ->setText(valeur);
        QTest::keyClick(champ, Qt::Key_Return);
    }

    // A second main database, its establishment in it.
    static QString autreBase(const Programme& p)
    {
        const QString chemin = p.chemin(QStringLiteral("Bd/Autre.mdb"));
        // Creates the schema of a main database at this path and inserts one establishment, whose
        // name the change of base must copy into the settings.
        Schema::creerBaseCourante(chemin);
        const Base::Connexion c(chemin);
        c.executer(QStringLiteral("INSERT INTO ETABLISSEMENT (Etab_Nom, Finess) VALUES ('Clinique des Pins', "
                                  "'330000001')"));
        return chemin;
    }

    // Only visible subwindows count, so a closed one that the area still lists adds nothing.
    static int fenetresOuvertes(const FrmPrincipale& f)
    {
        int n = 0;
        for (const QMdiSubWindow* w : f.zoneMdi()->subWindowList())
            n += w->isVisible() ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init() { Dialogues::Test::effacer(); }
    // Runs after every test so the next one starts without forms left open by an earlier case.
    void cleanup() { fermerFenetres(); }

    // Enter on Fichiers, Base: the browser open on the former database closes first, with the patient card open
    // beside it, then the key is written, the establishment of the new database copied, and the main window's
    // connection string follows. The card's close does not bring the browser back.
    void changer_de_base()
    {
        Demarrage::installerFenetres();
        const Programme p;
        const QString autre = autreBase(p);
        FrmPrincipale f;
        f.Charger();
        f.setSecurite(1);
        f.show();
        declencher(f, QStringLiteral("mnuAffichageSej_Pat"));
        QVERIFY(Form6::ouvert());
        // Insert on the browser's grid opens the patient card, which makes three visible windows
        // with the browser and the preferences.
        QTest::keyClick(trouver<QTableView>(*Form6::ouvert(), QStringLiteral("DataGrid1")), Qt::Key_Insert);
        declencher(f, QStringLiteral("mnuFichierPreferences"));
        FrmPreferences* pref = FrmPreferences::ouvert();
        QVERIFY(pref);
        QCOMPARE(pref->editeur().base(), p.base);
        QCOMPARE(fenetresOuvertes(f), 3);

        Dialogues::Test::effacer();
        entree(*pref, QStringLiteral("Fichiers"), QStringLiteral("Base"), autre);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{EditeurPreferences::kSauvegardeReussie});
        // Lets queued events run before the windows and the browser's accessor are checked.
        QCoreApplication::processEvents();
        QVERIFY(!Form6::ouvert());
        QCOMPARE(FrmPreferences::ouvert(), pref);
        // Only the preferences remain visible; the card's closing did not reopen the browser.
        QCOMPARE(fenetresOuvertes(f), 1);
        QCOMPARE(p.lire("Fichiers", "Base"), autre);
        QCOMPARE(p.lire("Etablissement", "Etab_Nom"), QStringLiteral("Clinique des Pins"));
        QCOMPARE(f.sConnexion(), Base::chaineConnexion(autre));
        QCOMPARE(pref->editeur().base(), autre);
    }

    void une_fenetre_refuse_de_fermer()
    {
        const Programme p;
        const QString autre = autreBase(p);
        FrmPrincipale f;
        f.Charger();
        f.setSecurite(1);
        f.show();
        // A refusing child added straight to the area; with the preferences open, two windows are
        // visible.
        f.zoneMdi()->addSubWindow(new Refus)->show();
        const QString avant = f.sConnexion();
        declencher(f, QStringLiteral("mnuFichierPreferences"));
        FrmPreferences* pref = FrmPreferences::ouvert();
        QVERIFY(pref);
        Dialogues::Test::effacer();
        entree(*pref, QStringLiteral("Fichiers"), QStringLiteral("Base"), autre);
        // The only message asks for windows to be closed. The Base key, the connection string and
        // the editor's base all stay as they were.
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{EditeurPreferences::kFermerFenetres});
        QCOMPARE(p.lire("Fichiers", "Base"), p.base);
        QCOMPARE(f.sConnexion(), avant);
        QCOMPARE(pref->editeur().base(), p.base);
        QCOMPARE(fenetresOuvertes(f), 2);
    }

    // The preferences receive the login level: an ordinary user cannot change Fichiers.
    void niveau_utilisateur()
    {
        const Programme p;
        FrmPrincipale f;
        f.Charger();
        // Security level 2, against 1 in the tests that change Fichiers.
        f.setSecurite(2);
        declencher(f, QStringLiteral("mnuFichierPreferences"));
        FrmPreferences* pref = FrmPreferences::ouvert();
        QVERIFY(pref);
        const QString tables = p.lire("Fichiers", "Tables");
        Dialogues::Test::effacer();
        entree(*pref, QStringLiteral("Fichiers"), QStringLiteral("Tables"), QStringLiteral("/tmp/ailleurs"));
        // Exactly one message, the refusal, and the Tables setting left unchanged.
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(p.lire("Fichiers", "Tables"), tables);
    }

    void unites_medicales_une_fenetre()
    {
        const Programme p;
        FrmPrincipale f;
        f.Charger();
        f.show();
        declencher(f, QStringLiteral("mnuComplementsCatalogueUM"));
        FrmListeUM* unites = FrmListeUM::ouvert();
        QVERIFY(unites);
        QVERIFY(qobject_cast<QMdiSubWindow*>(unites->parentWidget()));
        // Called directly instead of through the menu: the second request returns the same list,
        // with no new subwindow and no message.
        f.mnuComplementsCatalogueUM_Click();
        QCOMPARE(FrmListeUM::ouvert(), unites);
        QCOMPARE(fenetresOuvertes(f), 1);
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // A main database that cannot be opened is told, and no window opens.
    void unites_medicales_base_absente()
    {
        const Programme p;
        // Base points at a file that does not exist; the test then checks the failing command did
        // not create it.
        p.reglage("Base", p.chemin(QStringLiteral("Bd/Absente.mdb")));
        FrmPrincipale f;
        // Called on a frame that was never loaded, straight through the slot.
        f.mnuComplementsCatalogueUM_Click();
        QVERIFY(!FrmListeUM::ouvert());
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QVERIFY(!QFile::exists(p.chemin(QStringLiteral("Bd/Absente.mdb"))));
    }

    void comptes_seulement_avec_le_fichier()
    {
        const Programme p;
        FrmPrincipale f;
        f.setSecurite(1);
        // Without the users file, the command opens nothing and says nothing.
        declencher(f, QStringLiteral("mnuAdministrerUtilisateurs"));
        QVERIFY(!frmAdministrerUsers::ouvert());
        QVERIFY(Dialogues::Test::vus().empty());

        QFile psw(Administrer::fichierUtilisateurs());
        // Writes the users file with one account (AjouterUtilisateur returns 1 here); once that
        // file exists, the same command opens the window.
        QVERIFY(psw.open(QIODevice::WriteOnly));
        QCOMPARE(Administrer::AjouterUtilisateur(QStringLiteral("chef"), QStringLiteral("secret"), psw), 1);
        psw.close();
        declencher(f, QStringLiteral("mnuAdministrerUtilisateurs"));
        QVERIFY(frmAdministrerUsers::ouvert());
        QVERIFY(Dialogues::Test::vus().empty());
    }
};

QTEST_MAIN(TestCommandesPreferences)
#include "tst_CommandesPreferences.moc"
