/*
 * Drives the folder dialog, the wait window and the start in a scratch folder, with the
 * message-box hook switched on for each test so boxes are recorded instead of shown. MiseAJour
 * makes a temporary root holding the updater folder and a target folder with a Bd subfolder, and
 * writes setup.ini into the updater folder. enfant finds widgets by the object names set in the
 * forms. Each test builds a Tfprinc on that folder, acts on its widgets with QTest, and checks the
 * dialog's folder, the recorded boxes, the target's contents and the count of termine signals.
 */
#include "DemarrageSetup.h"
#include "DialoguesSetup.h"
#include "OutilsTest.h"
#include "TfAttente.h"
#include "Tfprinc.h"
#include "ZipTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct MiseAJour
{
    QTemporaryDir racine;
    // Member initialisers run in declaration order, so racine exists before these paths are built
    // from it.
    QString propre = racine.filePath(QStringLiteral("MiseAJour"));
    QString cible = racine.filePath(QStringLiteral("Vantor"));

    MiseAJour()
    {
        // At first only the updater folder and target/Bd exist; each test adds setup.ini, archives
        // or the executable as it needs.
        QDir().mkpath(propre);
        QDir().mkpath(cible + "/Bd");
    }
    [[nodiscard]] bool ini(const QByteArray& contenu) const
    {
        return OutilsTest::ecrireOctets(propre + "/setup.ini", contenu);
    }
    [[nodiscard]] QString fichier(const QString& nom) const { return propre + QLatin1Char('/') + nom; }
};

template <typename T> T* enfant(const QObject& parent, const char* nom)
{
    return parent.findChild<T*>(QString::fromLatin1(nom));
}

} // namespace

class TestFenetres : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hook goes on before each test and is fully reset after it, callback and queued answers
    // included.
    void init() { DialoguesSetup::Test::activer(); }
    void cleanup() { DialoguesSetup::Test::desactiver(); }

    void ouverture_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<bool>("surRepInst");
        // Each "@" is replaced with the target path, so repInst points at the target folder.
        QTest::newRow("mise_a_jour") << QByteArray("[NEWPACK]\ntitrefen=Vantor 2.5.1\nrepInst=@\nnomExe=vantor\n")
                                     << "Vantor 2.5.1" << true;
        QTest::newRow("titre_vide") << QByteArray("[NEWPACK]\ntitrefen=\nrepInst=@\nnomExe=vantor\n") << "" << true;
        // Here nomExe names a file not present in the target, and the test expects the default
        // caption and the current folder instead of repInst.
        QTest::newRow("titre_absent") << QByteArray("[NEWPACK]\nrepInst=@\nnomExe=absent\n") << "Mise à jour" << false;
    }

    // The caption, and the folder the dialog opens on: repInst when valid, else the current folder.
    void ouverture()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, titre);
        QFETCH(bool, surRepInst);
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "programme"));
        // The path is inserted in the byte form QFile::encodeName gives for the file system.
        QVERIFY(m.ini(ini.replace("@", QFile::encodeName(m.cible))));

        Tfprinc f(m.propre);

        QCOMPARE(f.windowTitle(), titre);
        const QString attendu = surRepInst ? m.cible : QDir::currentPath();
        QCOMPARE(f.dossierCourant(), attendu);
        QCOMPARE(enfant<QLabel>(f, "etqNomRep")->text(), attendu);
        const QListWidget* liste = enfant<QListWidget>(f, "lstRep");
        QCOMPARE(liste->currentItem()->data(Qt::UserRole).toString(), attendu);
        QVERIFY(!enfant<QComboBox>(f, "lstLect")->currentText().isEmpty());
        // A valid start shows no box.
        QVERIFY(DialoguesSetup::Test::vus().empty());
    }

    // The folder list moves on Enter (not pressing OK), and the label follows it.
    void navigation()
    {
        MiseAJour m;
        // repInst is the temporary root, so the target folder is one of the list's entries.
        QVERIFY(m.ini("[NEWPACK]\ntypInst=0\nrepInst=" + QFile::encodeName(m.racine.path()) + "\n"));
        Tfprinc f(m.propre);
        QSignalSpy fin(&f, &Tfprinc::termine);
        QListWidget* liste = enfant<QListWidget>(f, "lstRep");
        // MatchEndsWith ignores the indentation spaces before each name.
        const auto trouves = liste->findItems(QStringLiteral("Vantor"), Qt::MatchEndsWith);
        QCOMPARE(trouves.size(), 1);
        liste->setCurrentItem(trouves.first());

        // Return goes through the event filter, which opens the folder instead of pressing OK.
        QTest::keyClick(liste, Qt::Key_Return);

        QCOMPARE(f.dossierCourant(), m.cible);
        QCOMPARE(enfant<QLabel>(f, "etqNomRep")->text(), m.cible);
        QVERIFY(!liste->findItems(QStringLiteral("Bd"), Qt::MatchEndsWith).isEmpty());
        QVERIFY(!f.attente().isVisible());
        // Only Bd in the target: the key installed nothing.
        QVERIFY(ZipTest::contenu(m.cible) == QStringList{"Bd"});
        // No termine: moving through folders does not end the program.
        QCOMPARE(fin.count(), 0);
    }

    void installation_creee()
    {
        MiseAJour m;
        const QString nouveau = m.racine.filePath("opt/Vantor");
        // repInst names a folder that does not exist yet; the start checks are expected to create
        // it and open the list on it.
        QVERIFY(m.ini("[NEWPACK]\ntypInst=0\nrepInst=" + QFile::encodeName(nouveau) + "\n"));
        Tfprinc f(m.propre);
        QCOMPARE(f.dossierCourant(), nouveau);
        QVERIFY(QFileInfo(nouveau).isDir());
    }

    void installation_sans_dossier()
    {
        MiseAJour m;
        // typInst=0 with no repInst: the test expects the error box and the current folder.
        QVERIFY(m.ini("[NEWPACK]\ntypInst=0\n"));
        Tfprinc f(m.propre);
        QCOMPARE(DialoguesSetup::Test::textesVus(), QStringList{"Ne peut créer le répertoire"});
        QCOMPARE(f.dossierCourant(), QDir::currentPath());
    }

    // A wrong folder: the message quoting the product, the dialog stays, nothing installed.
    void mauvais_dossier()
    {
        MiseAJour m;
        // No repInst, and the target lacks the executable named by nomExe, so OK is expected to be
        // refused.
        QVERIFY(m.ini("[NEWPACK]\nnomExe=vantor\nnomProd=Vantor\n"));
        QVERIFY(ZipTest::creer(m.fichier("maj.cmp"), {ZipTest::fichier("a.txt", "a")}));
        Tfprinc f(m.propre);
        f.show();
        // Moved by hand because the settings give no folder.
        f.allerA(m.cible);

        QTest::mouseClick(enfant<QPushButton>(f, "btnOK"), Qt::LeftButton);

        QCOMPARE(DialoguesSetup::Test::textesVus(),
                 QStringList{"Le dossier indiqué ne correspond pas au dossier de Vantor !"});
        // The refusal uses an information box.
        QCOMPARE(DialoguesSetup::Test::vus().front().icone, QMessageBox::Information);
        QVERIFY(f.isVisible());
        QVERIFY(!f.attente().isVisible());
        // The archive was not extracted.
        QCOMPARE(ZipTest::contenu(m.cible), QStringList{"Bd"});
    }

    // OK on the right folder: the wait window works, warns once about waiting modules after the
    // extractions and before the closing text, then shows the closing text and its OK, which ends.
    void installation()
    {
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "ancien"));
        QVERIFY(m.ini("[NEWPACK]\nrepInst=" + QFile::encodeName(m.cible) + "\nnomExe=vantor\nmsgFin=C'est fini.\n"));
        // The archive replaces the executable's content "ancien" with "nouveau"; the two module
        // files, with .kdl and .KDL extensions, are expected to raise a single warning.
        QVERIFY(ZipTest::creer(m.fichier("maj.cmp"), {ZipTest::fichier("vantor", "nouveau", 0755)}));
        QVERIFY(OutilsTest::ecrireOctets(m.fichier("a.kdl"), "module"));
        QVERIFY(OutilsTest::ecrireOctets(m.fichier("b.KDL"), "module"));
        Tfprinc f(m.propre);
        QSignalSpy fin(&f, &Tfprinc::termine);
        f.show();
        TfAttente& attente = f.attente();
        QLabel* info = enfant<QLabel>(attente, "etqInfo");
        QPushButton* ok = enfant<QPushButton>(attente, "btnOK");
        // Before OK, the label holds the form's own text.
        QCOMPARE(info->text(), QStringLiteral("Travail en cours. Veuillez patienter S.V.P."));
        QStringList auMoment;
        // The callback runs when the warning box would appear and records the label, the
        // executable's content, the OK button's state and whether an override cursor is set.
        DialoguesSetup::Test::pendant([&](const DialoguesSetup::Vu&) {
            auMoment << info->text() << QString::fromLatin1(OutilsTest::lireOctets(m.cible + "/vantor"))
                     << (ok->isVisible() ? "OK visible" : "OK caché")
                     << (QGuiApplication::overrideCursor() ? "sablier" : "curseur normal");
        });

        QTest::mouseClick(enfant<QPushButton>(f, "btnOK"), Qt::LeftButton);

        QCOMPARE(DialoguesSetup::Test::textesVus(),
                 QStringList{"ATTENTION : il vous reste encore la mise à jour des modules à effectuer dans Kardelo !"});
        // At the warning the files are already extracted, the label still shows the work text, OK
        // is hidden and the busy cursor is already gone.
        QCOMPARE(auMoment, (QStringList{"Extraction des fichiers ...", "nouveau", "OK caché", "curseur normal"}));
        QVERIFY(!f.isVisible());
        QVERIFY(attente.isVisible());
        // The title comes from the form, and the flags from TfAttente's constructor: on top, with
        // no close button.
        QCOMPARE(attente.windowTitle(), QStringLiteral("Information"));
        QVERIFY(attente.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(attente.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(info->text(), QStringLiteral("C'est fini."));
        QVERIFY(ok->isVisible());
        // termine comes only from the wait window's OK.
        QCOMPARE(fin.count(), 0);

        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(fin.count(), 1);
    }

    // A failure takes the place of the closing text.
    void echec()
    {
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "ancien"));
        // No repInst and no maj.cmp: the install is expected to fail on the missing archive.
        QVERIFY(m.ini("[NEWPACK]\nnomExe=vantor\nmsgFin=C'est fini.\n"));
        Tfprinc f(m.propre);
        f.allerA(m.cible);

        QTest::mouseClick(enfant<QPushButton>(f, "btnOK"), Qt::LeftButton);

        QCOMPARE(enfant<QLabel>(f.attente(), "etqInfo")->text(),
                 QStringLiteral("La mise à jour a échoué :\nmaj.cmp : archive introuvable"));
        QVERIFY(enfant<QPushButton>(f.attente(), "btnOK")->isVisible());
        // The failure is reported in the wait window, not in a box.
        QVERIFY(DialoguesSetup::Test::vus().empty());
    }

    // "Annuler" asks first; the close button ends without a question.
    void quitter()
    {
        MiseAJour m;
        Tfprinc f(m.propre);
        QSignalSpy fin(&f, &Tfprinc::termine);
        f.show();
        QPushButton* annuler = enfant<QPushButton>(f, "btnAnnul");

        // A queued no: the confirmation is recorded and the dialog stays.
        DialoguesSetup::Test::repondre(false);
        QTest::mouseClick(annuler, Qt::LeftButton);
        QCOMPARE(fin.count(), 0);
        QVERIFY(f.isVisible());
        const DialoguesSetup::Vu question = DialoguesSetup::Test::vus().front();
        QCOMPARE(question.texte, QStringLiteral("Voulez-vous vraiment quitter le progamme ?"));
        QCOMPARE(question.boutons, (QStringList{"&Oui", "&Non"}));

        // A queued yes ends with one termine.
        DialoguesSetup::Test::repondre(true);
        QTest::mouseClick(annuler, Qt::LeftButton);
        QCOMPARE(fin.count(), 1);

        // Records are cleared so the check below sees only boxes from the second dialog.
        DialoguesSetup::Test::effacer();
        Tfprinc g(m.propre);
        QSignalSpy finG(&g, &Tfprinc::termine);
        g.show();
        // close runs reject while the dialog is visible, which hides it, so close returns true and
        // termine is emitted without a confirmation box.
        QVERIFY(g.close());
        QCOMPARE(finG.count(), 1);
        QVERIFY(DialoguesSetup::Test::vus().empty());
    }

    // A second start while the first runs says so and opens no dialog.
    void deuxieme_instance()
    {
        MiseAJour m;
        // The lock file sits in the scratch folder, so the test leaves the real lock path alone.
        const QString verrou = m.racine.filePath("Setup.lck");
        // premier keeps its lock for the rest of the test, so the second call cannot take it.
        const DemarrageSetup::Programme premier = DemarrageSetup::Demarrer(m.propre, verrou);
        QVERIFY(premier.fprinc);
        QVERIFY(DialoguesSetup::Test::vus().empty());

        const DemarrageSetup::Programme second = DemarrageSetup::Demarrer(m.propre, verrou);

        QVERIFY(!second.fprinc);
        // Only the instance message is recorded.
        QCOMPARE(DialoguesSetup::Test::textesVus(), QStringList{"Une instance de ce programme est déjà lancé !"});
    }
};

QTEST_MAIN(TestFenetres)
#include "tst_Fenetres.moc"
