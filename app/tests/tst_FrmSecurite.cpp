/*
 * Drives the login form FrmSecurite against real files in a fresh temporary program folder for
 * each test. init writes the two-account users file built once in initTestCase, points the program
 * folder there and clears the recorded dialogs. Each test then writes settings, opens the form,
 * fills its fields and clicks or types. Results are read back through the form's Securite() level,
 * the recorded dialogs and the settings and users files on disk. Securite() gives 1 for Admin, 2
 * for jean, 0 while refused with the form still open, and -1 on cancel or an unreadable users
 * file.
 */
#include "Administrer.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "Fenetres.h"
#include "FrmSecurite.h"
#include "GardeDialogues.h"
#include "Ini.h"
#include "LimiteTaille.h"
#include "OutilsTest.h"
#include "Reglages.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TstFrmSecurite : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    // Users file bytes built once in initTestCase and written again by init, so tests that empty,
    // remove or replace Vantor.psw do not affect the next one.
    QByteArray m_comptes;
    // Replaced in init, which removes the previous folder together with everything the last test
    // left in it.
    std::unique_ptr<QTemporaryDir> m_dossier;
    // Null until ouvrir runs; every control helper below dereferences it, so each test must open
    // the form before touching a control.
    std::unique_ptr<FrmSecurite> m_fenetre;

    QString chemin(const QString& nom) const { return m_dossier->filePath(nom); }
    QString ini() const { return chemin(QStringLiteral("Vantor.ini")); }
    // Reads the database path kept under Fichiers/Base, the value the tests expect to change only
    // after an accepted login.
    QString base() const { return Module6::LireIni(ini(), "Fichiers", "Base"); }

    template <class T> T* controle(const char* nom) { return trouver<T>(*m_fenetre, QString::fromLatin1(nom)); }
    QLineEdit* texte(const char* nom) { return controle<QLineEdit>(nom); }
    QComboBox* combo() { return controle<QComboBox>("Combo1"); }
    void cliquer(const char* nom) { controle<QPushButton>(nom)->click(); }

    void ouvrir()
    {
        // Making a new form drops the previous one, so a test can open twice and see the files as
        // they are now, as premierLancementAbandonne does.
        m_fenetre = std::make_unique<FrmSecurite>();
        m_fenetre->show();
    }

    void saisir(const QString& nom, const QString& motDePasse)
    {
        texte("Text1_0")->setText(nom);
        texte("Text1_1")->setText(motDePasse);
    }

    // A failed QVERIFY or QCOMPARE here returns from this helper only; the failure is still
    // recorded against the running test.
    void ecrire(const QString& nom, const QByteArray& octets)
    {
        QFile f(chemin(nom));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(octets), octets.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // 1 is the value AjouterUtilisateur gives on success here; the stored name keeps its
        // capital, which the rows of connexion then match as admin.
        QCOMPARE(Administrer::AjouterUtilisateur("Admin", "Secret", b), 1);
        QCOMPARE(Administrer::AjouterUtilisateur("jean", "azerty", b), 1);
        m_comptes = b.data();
    }

    void init()
    {
        // The previous form is destroyed before the reassignment below deletes the folder it was
        // opened on.
        m_fenetre.reset();
        m_dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid());
        // From here the form and Administrer resolve Vantor.ini and Vantor.psw in this folder, the
        // same paths ini() and chemin() build.
        Environnement::definirDossierProgramme(m_dossier->path());
        ecrire(QStringLiteral("Vantor.psw"), m_comptes);
        // Clears what the previous test recorded, so counts such as vus().size() cover this test
        // alone.
        Dialogues::Test::effacer();
    }

    void connexion_data()
    {
        QTest::addColumn<QString>("fichier"); // "comptes", "vide" or "dossier" (unreadable)
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("motDePasse");
        QTest::addColumn<int>("niveau");
        // The rows show that names and passwords match without regard to case (admin, SECRET,
        // Jean) but are not trimmed, and that an empty users file under existing settings refuses
        // everyone.
        QTest::newRow("administrateur") << "comptes"
                                        << "admin"
                                        << "SECRET" << 1;
        QTest::newRow("autre_compte") << "comptes"
                                      << "Jean"
                                      << "azerty" << 2;
        QTest::newRow("mot_de_passe_faux") << "comptes"
                                           << "admin"
                                           << "azerty" << 0;
        QTest::newRow("inconnu") << "comptes"
                                 << "paul"
                                 << "Secret" << 0;
        QTest::newRow("nom_non_rogne") << "comptes"
                                       << "admin "
                                       << "Secret" << 0;
        QTest::newRow("fichier_vide") << "vide"
                                      << "admin"
                                      << "Secret" << 0;
        // A folder named Vantor.psw cannot be read as the users file: the form gives -1 and
        // closes, with no dialog.
        QTest::newRow("fichier_illisible") << "dossier"
                                           << "admin"
                                           << "Secret" << -1;
    }

    void connexion()
    {
        QFETCH(QString, fichier);
        QFETCH(QString, nom);
        QFETCH(QString, motDePasse);
        QFETCH(int, niveau);
        if (fichier == "vide")
            ecrire(QStringLiteral("Vantor.psw"), {});
        if (fichier == "dossier") {
            QVERIFY(QFile::remove(chemin("Vantor.psw")));
            QVERIFY(QDir(m_dossier->path()).mkdir("Vantor.psw"));
        }
        QVERIFY(Module6::EcrireIni(ini(), "Fichiers", "Base", "/donnees/a.mdb"));
        ouvrir();
        // Settings and a users file are both present, so this is no first start and the
        // confirmation field stays hidden.
        QVERIFY(!texte("txtConfirmation")->isVisibleTo(m_fenetre.get()));
        QCOMPARE(combo()->currentText(), QStringLiteral("/donnees/a.mdb"));
        // A second database is chosen before confirming; it must reach the settings only when the
        // login is accepted.
        combo()->setEditText(QStringLiteral("/donnees/b.mdb"));
        saisir(nom, motDePasse);
        cliquer("Command1_0");

        QCOMPARE(m_fenetre->Securite(), niveau);
        // The form hides itself on any non-zero level and stays open on a refusal for another try.
        QCOMPARE(m_fenetre->isVisible(), niveau == 0);
        if (niveau == 0) {
            // A refusal shows exactly one dialog, the same whether the name or the password was
            // wrong, and leaves the typed fields as they were.
            QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
            const Dialogues::Vu vu = Dialogues::Test::vus()[0];
            QCOMPARE(vu.texte, QStringLiteral("Utilisateur inconnu"));
            QCOMPARE(vu.titre, QStringLiteral("Information"));
            QCOMPARE(vu.icone, QMessageBox::Information);
            QCOMPARE(texte("Text1_0")->text(), nom);
            QCOMPARE(texte("Text1_1")->text(), motDePasse);
            QCOMPARE(base(), QStringLiteral("/donnees/a.mdb"));
        } else {
            QVERIFY(Dialogues::Test::vus().empty());
            QCOMPARE(base(), QStringLiteral("/donnees/b.mdb"));
            QCOMPARE(m_fenetre->base(), QStringLiteral("/donnees/b.mdb"));
        }
    }

    void baseVideeRevientALaBaseDuChargement()
    {
        QVERIFY(Module6::EcrireIni(ini(), "Fichiers", "Base", "/donnees/a.mdb"));
        ouvrir();
        // A database text of spaces counts as none: the accepted login keeps the base read at load
        // instead of saving blanks.
        combo()->setEditText(QStringLiteral("  "));
        saisir("admin", "secret");
        cliquer("Command1_0");
        QCOMPARE(m_fenetre->Securite(), qint16(1));
        QCOMPARE(base(), QStringLiteral("/donnees/a.mdb"));
    }

    // A chosen database that the settings cannot keep: the login stays, since the start would open another.
    void baseNonEnregistree()
    {
        QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("Vantor.ini")));
        ouvrir();
        combo()->setEditText(QStringLiteral("/donnees/b.mdb"));
        saisir("admin", "Secret");
        cliquer("Command1_0");
        // The account is right, yet the level stays 0 because the settings path is a folder and
        // cannot be written.
        QCOMPARE(m_fenetre->Securite(), qint16(0));
        QVERIFY(m_fenetre->isVisible());
        QCOMPARE(Dialogues::Test::textesVus(),
                 QStringList(QStringLiteral("La base choisie n'a pas pu être enregistrée dans %1 : le logiciel "
                                            "ouvrirait une autre base.")
                                 .arg(ini())));
    }

    void listeDesBases()
    {
        QVERIFY(Module6::EcrireIni(ini(), "Fichiers", "Base", "/b.mdb"));
        // Bases holds a blank value, a non-numeric key and a second copy of the current base.
        QVERIFY(Module6::EcrireIni(ini(), "Bases", "1", "   "));
        QVERIFY(Module6::EcrireIni(ini(), "Bases", "x", "/b.mdb"));
        QVERIFY(Module6::EcrireIni(ini(), "Bases", "2", "/c.mdb"));
        ouvrir();
        QStringList vus;
        for (int i = 0; i < combo()->count(); ++i)
            vus << combo()->itemText(i);
        // Expected: the current base first, the blank entry left out, the duplicate kept, and
        // /b.mdb under key x before /c.mdb under key 2.
        QCOMPARE(vus, QStringList({"/b.mdb", "/b.mdb", "/c.mdb"}));
        QCOMPARE(combo()->currentText(), QStringLiteral("/b.mdb"));
    }

    void premierLancementSansIni()
    {
        // No settings file but a users file: a plain login, not a first start.
        ouvrir();
        combo()->setEditText(QStringLiteral("/x/b.mdb"));
        saisir("jean", "AZERTY");
        cliquer("Command1_0");
        QCOMPARE(m_fenetre->Securite(), qint16(2));
        // The accepted login creates the settings with the chosen base and fills other defaults
        // such as Cim and Temps_Intervenants.
        QCOMPARE(base(), QStringLiteral("/x/b.mdb"));
        QCOMPARE(Module6::LireIni(ini(), "Fichiers", "Cim"), Reglages::cimParDefaut());
        QCOMPARE(Module6::LireIni(ini(), "Variables", "Temps_Intervenants"), QStringLiteral("1"));
    }

    void annulerNEcritRien()
    {
        ouvrir();
        saisir("admin", "Secret");
        // Cancel gives -1 and closes without writing settings or touching the users file, even
        // with valid credentials typed.
        cliquer("Command1_1");
        QCOMPARE(m_fenetre->Securite(), qint16(-1));
        QVERIFY(!m_fenetre->isVisible());
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(Dialogues::Test::vus().empty());
        QFile psw(chemin("Vantor.psw"));
        QVERIFY(psw.open(QIODevice::ReadOnly));
        QCOMPARE(psw.readAll(), m_comptes);
    }

    void clavier()
    {
        ouvrir();
        saisir("admin", "Secret");
        // Return in the name field does not submit; only Enter in the password field does, giving
        // level 1 for this account.
        QTest::keyClick(texte("Text1_0"), Qt::Key_Return);
        QCOMPARE(m_fenetre->Securite(), qint16(0));
        QVERIFY(m_fenetre->isVisible());
        QTest::keyClick(texte("Text1_1"), Qt::Key_Enter);
        QCOMPARE(m_fenetre->Securite(), qint16(1));
        QVERIFY(!m_fenetre->isVisible());
    }

    void parcourir()
    {
        QVERIFY(Module6::EcrireIni(ini(), "Fichiers", "Base", "/donnees/a.mdb"));
        ouvrir();
        // An empty answer leaves the combo on the base read at load.
        Dialogues::Test::repondreTexte(QString());
        cliquer("Command1_2");
        QCOMPARE(combo()->currentText(), QStringLiteral("/donnees/a.mdb"));
        Dialogues::Test::repondreTexte(QStringLiteral("/autre/c.mdb"));
        cliquer("Command1_2");
        QCOMPARE(combo()->currentText(), QStringLiteral("/autre/c.mdb"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        // The first browse is recorded with the program folder as its text.
        QCOMPARE(Dialogues::Test::vus()[0].texte, Environnement::dossierProgramme());
        // Browsing changes only the combo; the settings still hold the base from load.
        QCOMPARE(base(), QStringLiteral("/donnees/a.mdb"));
    }

    // Vantor.ini without Vantor.psw: the users file was lost. No account is offered for creation and every
    // login is refused until it is restored; nothing is written.
    void fichierUtilisateursPerdu()
    {
        QVERIFY(QFile::remove(chemin("Vantor.psw")));
        QVERIFY(Module6::EcrireIni(ini(), "Fichiers", "Base", "/donnees/a.mdb"));
        const QByteArray iniAvant = OutilsTest::lireOctets(ini());
        ouvrir();
        QVERIFY(!texte("txtConfirmation")->isVisibleTo(m_fenetre.get()));
        saisir("intrus", "x");
        // Filling the hidden confirmation as a first start would is still refused.
        texte("txtConfirmation")->setText("x");
        cliquer("Command1_0");
        QCOMPARE(m_fenetre->Securite(), qint16(0));
        QVERIFY(m_fenetre->isVisible());
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QVERIFY2(Dialogues::Test::vus()[0].texte.contains(QStringLiteral("« Vantor.psw » est introuvable")),
                 qPrintable(Dialogues::Test::vus()[0].texte));
        QVERIFY(!QFile::exists(chemin("Vantor.psw")));
        QCOMPARE(OutilsTest::lireOctets(ini()), iniAvant);
        // Creating the administrator directly is refused as well (-1) and still writes no users
        // file.
        QCOMPARE(Administrer::CreerAdministrateur("intrus", "x"), -1);
        QVERIFY(!QFile::exists(chemin("Vantor.psw")));
    }

    // A first start given up before the account exists writes nothing and is still a first start.
    void premierLancementAbandonne()
    {
        QVERIFY(QFile::remove(chemin("Vantor.psw")));
        ouvrir();
        // With neither users file nor settings, the form offers a first start and shows the
        // confirmation field.
        QVERIFY(texte("txtConfirmation")->isVisibleTo(m_fenetre.get()));
        saisir("chef", "mdp");
        cliquer("Command1_1");
        QCOMPARE(m_fenetre->Securite(), qint16(-1));
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(!QFile::exists(chemin("Vantor.psw")));
        // Reopening offers the first start again, since the cancel wrote nothing.
        ouvrir();
        QVERIFY(texte("txtConfirmation")->isVisibleTo(m_fenetre.get()));
    }

    // A users file that cannot be written (here a file size limit, as a full disk would) is told with its cause,
    // and the first start can be tried again.
    void premierLancementEchecDit()
    {
        QVERIFY(QFile::remove(chemin("Vantor.psw")));
        ouvrir();
        saisir("chef", "mdp");
        texte("txtConfirmation")->setText("mdp");
        {
            // The limit is set for this click only, inside this block, so writing the users file
            // fails.
            const LimiteTaille limite(8);
            QVERIFY(limite.posee());
            cliquer("Command1_0");
        }
        // Level 0, no users file left behind and PremierLancement still true: the first start can
        // be retried.
        QCOMPARE(m_fenetre->Securite(), qint16(0));
        QCOMPARE(Dialogues::Test::textesVus(),
                 QStringList(QStringLiteral("Le compte administrateur n'a pas pu être enregistré dans le fichier des "
                                            "utilisateurs « Vantor.psw ».\r\nLe fichier %1 ne peut pas être écrit : "
                                            "fichier trop volumineux pour le disque ou pour la limite fixée.")
                                 .arg(chemin("Vantor.psw"))));
        QVERIFY(!QFile::exists(chemin("Vantor.psw")));
        QVERIFY(Administrer::PremierLancement());
    }

    // A first start stopped once the users file's name was taken but before the file was renamed over it leaves
    // an empty users file and no settings: the login offers the first start again, and it goes through.
    void premierLancementInterrompu()
    {
        // An empty users file with no settings, unlike the fichier_vide row of connexion, where
        // the settings exist and the login is refused.
        ecrire(QStringLiteral("Vantor.psw"), {});
        ouvrir();
        QVERIFY(texte("txtConfirmation")->isVisibleTo(m_fenetre.get()));
        saisir("chef", "mdp");
        texte("txtConfirmation")->setText("mdp");
        cliquer("Command1_0");
        // The first start must go through without any dialog; on failure the recorded messages are
        // printed.
        QVERIFY2(Dialogues::Test::vus().empty(), qPrintable(Dialogues::Test::textesVus().join(u'/')));
        QCOMPARE(m_fenetre->Securite(), qint16(1));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("chef"), QStringLiteral("mdp")), 1);
    }

    void premierLancementCreeLAdministrateur()
    {
        QVERIFY(QFile::remove(chemin("Vantor.psw")));
        ouvrir();
        // On a first start the combo offers the default base.
        QCOMPARE(combo()->currentText(), Reglages::baseParDefaut());
        QLineEdit* confirmation = texte("txtConfirmation");
        QVERIFY(confirmation->isVisibleTo(m_fenetre.get()));

        struct Essai
        {
            const char* nom;
            const char* motDePasse;
            const char* confirmation;
            const char* message;
        };
        // Refusals in turn: a confirmation that differs, a name of spaces, a password of one
        // space; the last two count as empty.
        const Essai refus[] = {
            {"chef", "mdp", "mdq", "Les deux mots de passe saisis sont différents."},
            {"  ", "mdp", "mdp", "Le nom d'utilisateur et le mot de passe ne peuvent pas être vides."},
            {"chef", " ", " ", "Le nom d'utilisateur et le mot de passe ne peuvent pas être vides."},
        };
        for (const Essai& e : refus) {
            // Cleared for each attempt, so each one expects only its own message.
            Dialogues::Test::effacer();
            saisir(QString::fromUtf8(e.nom), QString::fromUtf8(e.motDePasse));
            confirmation->setText(QString::fromUtf8(e.confirmation));
            // Enter moves from the password to its confirmation, then submits.
            QTest::keyClick(texte("Text1_1"), Qt::Key_Return);
            // The first Return has only moved on, so no dialog yet.
            QVERIFY(Dialogues::Test::vus().empty());
            QTest::keyClick(confirmation, Qt::Key_Return);
            QCOMPARE(Dialogues::Test::textesVus(), QStringList(QString::fromUtf8(e.message)));
            QCOMPARE(m_fenetre->Securite(), qint16(0));
            // A refused first start writes neither the users file nor the settings.
            QVERIFY(!QFile::exists(chemin("Vantor.psw")));
            QVERIFY(!QFile::exists(ini()));
        }

        Dialogues::Test::effacer();
        saisir("Chef", "Mdp");
        confirmation->setText("Mdp");
        cliquer("Command1_0");
        // Accepted: the account is found again with a lower-case name and password, giving 1, and
        // the default base is saved.
        QCOMPARE(m_fenetre->Securite(), qint16(1));
        QVERIFY(Dialogues::Test::vus().empty());
        QCOMPARE(Administrer::VerifierUtilisateur("chef", "mdp"), 1);
        QCOMPARE(base(), Reglages::baseParDefaut());
    }
};

QTEST_MAIN(TstFrmSecurite)
#include "tst_FrmSecurite.moc"
