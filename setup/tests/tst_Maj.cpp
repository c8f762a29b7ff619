/*
 * Tests of the updater: reading setup.ini, choosing the target folder, refusing a folder that is
 * not the program's, and the full installation from maj.cmp, dll.cmp and regdll.lst. Also tests
 * the instance lock and the process launcher. Each test builds a MiseAJour, a temporary root with
 * the updater's folder MiseAJour and a program folder Vantor beside it. It writes the package
 * files into the first and runs Maj functions against the second. Messages meant for the user are
 * caught by Enregistreur, so the tests can compare them with the failures that Resultat returns.
 */
#include "Ansi.h"
#include "FmxUtils.h"
#include "Maj.h"
#include "OutilsTest.h"
#include "ZipTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The updater's own folder and a program folder beside it.
struct MiseAJour
{
    // Both folders sit under this directory and are removed with it when the test ends.
    QTemporaryDir racine;
    QString propre = racine.filePath(QStringLiteral("MiseAJour"));
    QString cible = racine.filePath(QStringLiteral("Vantor"));

    MiseAJour()
    {
        QDir().mkpath(propre);
        QDir().mkpath(cible);
    }

    // Writes setup.ini into the updater's folder. The caller must check the result, since a
    // missing file changes every setting.
    [[nodiscard]] bool ini(const QByteArray& contenu) const
    {
        return OutilsTest::ecrireOctets(propre + "/setup.ini", contenu);
    }
    [[nodiscard]] QString fichier(const QString& nom) const { return propre + QLatin1Char('/') + nom; }
};

// Records each message and its title in two parallel lists instead of showing them, so index i of
// textes goes with index i of titres.
class Enregistreur : public Maj::Interlocuteur
{
public:
    void message(const QString& texte, const QString& titre) override
    {
        textes << texte;
        titres << titre;
    }
    QStringList textes;
    QStringList titres;
};

} // namespace

class TestMaj : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reglages_data()
    {
        QTest::addColumn<QString>("nomFichier");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QStringList>("attendu"); // titrefen, typInst, repInst, nomExe, nomProd, msgFin

        // Without setup.ini the defaults are the title Mise à jour and typInst 1, and everything
        // else is empty.
        QTest::newRow("sans_setup_ini") << "" << QByteArray() << QStringList{"Mise à jour", "1", "", "", "", ""};
        // CRLF line ends, and msgFin holds the Latin-1 byte 0xE9, expected back as é.
        QTest::newRow("complet") << "setup.ini"
                                 << QByteArray("[NEWPACK]\r\ntitrefen=Vantor 2.5\r\ntypInst=0\r\nrepInst=/opt/v\r\n"
                                               "nomExe=vantor\r\nnomProd=Vantor\r\nmsgFin=Termin\xe9 !\r\n")
                                 << QStringList{"Vantor 2.5", "0", "/opt/v", "vantor", "Vantor", "Terminé !"};
        // A key present with an empty value gives an empty string, not the default: typInst is
        // expected empty here instead of 1.
        QTest::newRow("cles_presentes_vides") << "setup.ini" << QByteArray("[NEWPACK]\r\ntitrefen=\r\ntypInst=\r\n")
                                              << QStringList{"", "", "", "", "", ""};
        // The file name, the section and the keys are matched ignoring case, and plain LF line
        // ends are accepted.
        QTest::newRow("casse_du_fichier_et_des_cles")
            << "SETUP.INI" << QByteArray("[newpack]\nTITREFEN=Titre\nNOMEXE=vantor\n")
            << QStringList{"Titre", "1", "", "vantor", "", ""};
        // Keys outside [NEWPACK] are ignored, so the defaults remain.
        QTest::newRow("autre_section") << "setup.ini" << QByteArray("[AUTRE]\r\ntitrefen=Non\r\n")
                                       << QStringList{"Mise à jour", "1", "", "", "", ""};
    }

    void reglages()
    {
        QFETCH(QString, nomFichier);
        QFETCH(QByteArray, contenu);
        QFETCH(QStringList, attendu);
        MiseAJour m;
        if (!nomFichier.isEmpty())
            QVERIFY(OutilsTest::ecrireOctets(m.fichier(nomFichier), contenu));
        const Maj::Reglages r = Maj::lireReglages(m.propre);
        QCOMPARE((QStringList{r.titrefen, r.typInst, r.repInst, r.nomExe, r.nomProd, r.msgFin}), attendu);
    }

    void depart_data()
    {
        QTest::addColumn<QString>("typInst");
        QTest::addColumn<QString>("repInst"); // relative to the test folder; "-" for none
        QTest::addColumn<QString>("nomExe");
        QTest::addColumn<bool>("propose");
        QTest::addColumn<QString>("erreur");

        // typInst 0 creates the requested folder, nested levels included. With no folder, the
        // expected error is Ne peut créer le répertoire.
        QTest::newRow("installation_dossier_a_creer") << "0"
                                                      << "a/b/c"
                                                      << "" << true << "";
        QTest::newRow("installation_sans_dossier") << "0"
                                                   << "-"
                                                   << "" << false << "Ne peut créer le répertoire";
        // typInst 1 proposes the folder only when nomExe names a file in it, case ignored. A
        // sub-folder name (Bd), a missing file, or an empty name with another type gives neither a
        // proposal nor an error.
        QTest::newRow("mise_a_jour_programme_present") << "1"
                                                       << "Vantor"
                                                       << "vantor" << true << "";
        QTest::newRow("mise_a_jour_programme_en_casse") << "1"
                                                        << "Vantor"
                                                        << "VANTOR" << true << "";
        QTest::newRow("mise_a_jour_programme_absent") << "1"
                                                      << "Vantor"
                                                      << "autre" << false << "";
        QTest::newRow("mise_a_jour_nom_de_dossier") << "1"
                                                    << "Vantor"
                                                    << "Bd" << false << "";
        QTest::newRow("mise_a_jour_sans_nom") << "7"
                                              << "Vantor"
                                              << "" << false << "";
    }

    void depart()
    {
        QFETCH(QString, typInst);
        QFETCH(QString, repInst);
        QFETCH(QString, nomExe);
        QFETCH(bool, propose);
        QFETCH(QString, erreur);
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "programme"));
        QVERIFY(QDir().mkpath(m.cible + "/Bd"));
        Maj::Reglages r;
        r.typInst = typInst;
        // The dash leaves repInst empty; every other value is made absolute under the test root.
        r.repInst = repInst == "-" ? QString() : m.racine.filePath(repInst);
        r.nomExe = nomExe;

        const Maj::Depart d = Maj::preparer(r);

        QCOMPARE(d.erreur, erreur);
        // When nothing is proposed, the folder is expected to be empty.
        QCOMPARE(d.dossier, propose ? r.repInst : QString());
        if (typInst == "0" && propose)
            QVERIFY(QFileInfo(r.repInst).isDir());
    }

    void refus_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("accepte");
        const QByteArray message = "Le dossier indiqué ne correspond pas au dossier de Vantor !";
        // The folder is accepted when nomExe names a file, not a folder, in the target, or when
        // typInst 0 marks an installation, where nomExe is not checked.
        QTest::newRow("programme_present") << QByteArray("[NEWPACK]\nnomExe=vantor\nnomProd=Vantor\n") << true;
        QTest::newRow("programme_absent") << QByteArray("[NEWPACK]\nnomExe=autre\nnomProd=Vantor\n") << false;
        QTest::newRow("nom_de_dossier") << QByteArray("[NEWPACK]\nnomExe=Bd\nnomProd=Vantor\n") << false;
        QTest::newRow("sans_setup_ini") << QByteArray() << false;
        QTest::newRow("installation") << QByteArray("[NEWPACK]\ntypInst=0\nnomExe=autre\n") << true;
    }

    void refus()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, accepte);
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "programme"));
        QVERIFY(QDir().mkpath(m.cible + "/Bd"));
        if (!ini.isEmpty())
            QVERIFY(m.ini(ini));
        const QString r = Maj::refus(m.propre, m.cible);
        // The refusal text names the product from nomProd. Without setup.ini that name is empty.
        if (accepte)
            QCOMPARE(r, QString());
        else
            QCOMPARE(r, QStringLiteral("Le dossier indiqué ne correspond pas au dossier de %1 !")
                            .arg(ini.isEmpty() ? QString() : QStringLiteral("Vantor")));
    }

    // The whole installation: the program's files with their folders, the libraries bare in lib/, one
    // message for each line of regdll.lst that cannot be registered, and a real library's version link.
    void installation()
    {
        MiseAJour m;
        QVERIFY(m.ini("[NEWPACK]\r\nnomExe=vantor\r\nmsgFin=Mise à jour terminée\r\n"));
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "ancien"));
        // maj.cmp keeps its folders. dll.cmp holds the real test library under sub/ and a text
        // file under a climbing name, and both are expected bare in lib/.
        QVERIFY(ZipTest::creer(m.fichier("maj.cmp"),
                               {ZipTest::fichier("vantor", "nouveau", 0755), ZipTest::fichier("Pub/rhs.nfo", "aide")}));
        const QByteArray bibliotheque = OutilsTest::lireOctets(QStringLiteral(ESSAI_DLL));
        QVERIFY(!bibliotheque.isEmpty());
        const QByteArray nomBibliotheque = QFileInfo(QStringLiteral(ESSAI_DLL)).fileName().toUtf8();
        QVERIFY(ZipTest::creer(m.fichier("dll.cmp"), {ZipTest::fichier("sub/" + nomBibliotheque, bibliotheque),
                                                      ZipTest::fichier("..\\..\\y.so", "pas une bibliotheque")}));
        // regdll.lst names the library, an empty line that is skipped, ../z.so and y.so. Each of
        // the last two is expected to fail registration with its own message, in list order.
        QVERIFY(OutilsTest::ecrireOctets(m.fichier("regdll.lst"), nomBibliotheque + "\r\n\r\n../z.so\r\ny.so\r\n"));
        Enregistreur e;

        const Maj::Resultat r = Maj::Installer(m.propre, m.cible, e);

        const QString lib = m.cible + "/lib";
        QCOMPARE(e.textes, (QStringList{"Impossible d'enregistrer " + lib + "/../z.so",
                                        "Impossible d'enregistrer " + lib + "/y.so"}));
        QCOMPARE(e.titres, (QStringList{"Mise à jour", "Mise à jour"}));
        QCOMPARE(OutilsTest::lireOctets(m.cible + "/vantor"), QByteArray("nouveau"));
        QCOMPARE(OutilsTest::lireOctets(m.cible + "/Pub/rhs.nfo"), QByteArray("aide"));
        QCOMPARE(OutilsTest::lireOctets(lib + "/" + nomBibliotheque), bibliotheque);
        QCOMPARE(OutilsTest::lireOctets(lib + "/y.so"), QByteArray("pas une bibliotheque"));
        // Registering the real library leaves, in lib/, a link named by its soname that points to
        // the delivered file.
        const QFileInfo version(lib + "/libessai.so.1");
        QVERIFY(version.isSymLink());
        QCOMPARE(QFileInfo(version.symLinkTarget()).fileName(), QString::fromUtf8(nomBibliotheque));
        // The climbing line ../z.so must not create anything in the test root.
        QVERIFY(!QFileInfo(m.racine.filePath("z.so")).exists());
        // Every message shown is also a failure of the result, and the closing text becomes the
        // failure report instead of msgFin.
        QCOMPARE(r.echecs, e.textes);
        QCOMPARE(r.texteFin, "La mise à jour a échoué :\n" + e.textes.join('\n'));
        QVERIFY(!r.modulesEnAttente);
    }

    void fin_data()
    {
        QTest::addColumn<bool>("avecMaj");
        QTest::addColumn<QString>("kdl");
        QTest::addColumn<QString>("texteFin");
        QTest::addColumn<bool>("enAttente");
        // regdll.lst names ../z.so, but no row has dll.cmp, so it is not acted on and msgFin Fini
        // closes the run. A .KDL file in the updater's folder is expected to set modulesEnAttente.
        // Without maj.cmp the report names the missing archive.
        QTest::newRow("succes_liste_sans_dll") << true << ""
                                               << "Fini" << false;
        QTest::newRow("modules_en_attente") << true << "AUTRE.KDL"
                                            << "Fini" << true;
        QTest::newRow("maj_absent") << false << ""
                                    << "La mise à jour a échoué :\nmaj.cmp : archive introuvable" << false;
    }

    // The closing text only after a complete success; regdll.lst only read with dll.cmp.
    void fin()
    {
        QFETCH(bool, avecMaj);
        QFETCH(QString, kdl);
        QFETCH(QString, texteFin);
        QFETCH(bool, enAttente);
        MiseAJour m;
        QVERIFY(m.ini("[NEWPACK]\r\nmsgFin=Fini\r\n"));
        if (avecMaj)
            QVERIFY(ZipTest::creer(m.fichier("maj.cmp"), {ZipTest::fichier("a.txt", "a")}));
        if (!kdl.isEmpty())
            QVERIFY(OutilsTest::ecrireOctets(m.fichier(kdl), "module"));
        QVERIFY(OutilsTest::ecrireOctets(m.fichier("regdll.lst"), "../z.so\r\n"));
        Enregistreur e;

        const Maj::Resultat r = Maj::Installer(m.propre, m.cible, e);

        QCOMPARE(r.texteFin, texteFin);
        QCOMPARE(r.modulesEnAttente, enAttente);
        QVERIFY(e.textes.isEmpty());
        // No lib folder may be made, which shows that regdll.lst was not acted on.
        QVERIFY(!QFileInfo::exists(m.cible + "/lib"));
        QCOMPARE(QFileInfo::exists(m.cible + "/a.txt"), avecMaj);
    }

    // A refused dll.cmp registers nothing: its refusal is the one report.
    void dll_refuse()
    {
        MiseAJour m;
        QVERIFY(ZipTest::creer(m.fichier("maj.cmp"), {ZipTest::fichier("a.txt", "a")}));
        // A link entry refuses the whole of dll.cmp, so no registration is attempted and
        // regdll.lst brings no message.
        QVERIFY(ZipTest::creer(m.fichier("dll.cmp"), {ZipTest::lien("libx.so", "/usr/lib")}));
        QVERIFY(OutilsTest::ecrireOctets(m.fichier("regdll.lst"), "libx.so\r\n"));
        Enregistreur e;

        const Maj::Resultat r = Maj::Installer(m.propre, m.cible, e);

        QVERIFY(e.textes.isEmpty());
        QCOMPARE(r.echecs, (QStringList{"dll.cmp : entrée « libx.so » refusée (lien symbolique)",
                                        "dll.cmp : rien n'a été installé"}));
        QVERIFY(!QFileInfo::exists(m.cible + "/lib"));
    }

    // The update folder that the build makes installs the program's own files over an installation and
    // leaves its data alone.
    void paquet_du_programme()
    {
        MiseAJour m;
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/vantor", "ancien"));
        QVERIFY(QDir().mkpath(m.cible + "/Bd"));
        // User data in Bd must survive the package untouched.
        QVERIFY(OutilsTest::ecrireOctets(m.cible + "/Bd/Bdio.mdb", "données saisies"));
        const QString dossier = QStringLiteral(VANTOR_MISEAJOUR_DIR);
        // The built update folder must accept this target, which holds a file named vantor.
        QCOMPARE(Maj::refus(dossier, m.cible), QString());
        Enregistreur e;

        const Maj::Resultat r = Maj::Installer(dossier, m.cible, e);

        QVERIFY2(r.echecs.isEmpty(), qPrintable(r.echecs.join('\n')));
        QCOMPARE(r.texteFin, Maj::lireReglages(dossier).msgFin);
        QVERIFY(r.texteFin.startsWith(QStringLiteral("La mise à jour de Vantor est terminée.")));
        QCOMPARE(OutilsTest::lireOctets(m.cible + "/vantor"), OutilsTest::lireOctets(VANTOR_PROGRAM_DIR "/vantor"));
        QVERIFY(QFileInfo(m.cible + "/vantor").isExecutable());
        QVERIFY(QFileInfo(m.cible + "/Groupage/Kz34/telbun.exe").isExecutable());
        QVERIFY(QFileInfo(m.cible + "/Cfg_Mvt.ini").isFile());
        QCOMPARE(OutilsTest::lireOctets(m.cible + "/Bd/Bdio.mdb"), QByteArray("données saisies"));
        QVERIFY(e.textes.isEmpty());

        // Every program the build puts in the program folder comes with it, as just built: none stays behind
        // at its old version (the libraries of lib/ come with dll.cmp).
        const QDir programme(QStringLiteral(VANTOR_PROGRAM_DIR));
        // Collects every executable file that the build put in the program folder, lib/ left out.
        QDirIterator it(programme.path(), QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
        QStringList executables;
        while (it.hasNext()) {
            const QString relatif = programme.relativeFilePath(it.next());
            if (!relatif.startsWith(QLatin1String("lib/")))
                executables << relatif;
        }
        // A few known programs must be among them, so an empty listing cannot pass the loop below.
        for (const char* attendu : {"vantor", "morpel.exe", "morsev.exe", "Groupage/Kz12/telbun.exe"})
            QVERIFY2(executables.contains(QLatin1String(attendu)), attendu);
        for (const QString& f : executables) {
            QVERIFY2(QFileInfo(m.cible + '/' + f).isExecutable(), qPrintable(f));
            QVERIFY2(OutilsTest::lireOctets(m.cible + '/' + f) == OutilsTest::lireOctets(programme.filePath(f)),
                     qPrintable(f));
        }
    }

    void verrou()
    {
        QTemporaryDir d;
        const QString chemin = d.filePath("Setup.lck");
        {
            // The first lock is held for this block. A second attempt on the same path fails while
            // it lives and succeeds once it has been released.
            const auto premier = Maj::VerrouInstance(chemin);
            QVERIFY(premier);
            QVERIFY(!Maj::VerrouInstance(chemin));
        }
        QVERIFY(Maj::VerrouInstance(chemin));

        // A lock left by a process that has ended does not block the next start.
        QProcess fini;
        fini.start(QStringLiteral("true"));
        QVERIFY(fini.waitForStarted());
        const qint64 pid = fini.processId();
        QVERIFY(fini.waitForFinished());
        // A lock file written by hand, with lines for a process id, an application name and the
        // host name. The id belongs to a process that has already ended.
        QVERIFY(OutilsTest::ecrireOctets(chemin, QByteArray::number(pid) + "\nSetup\n" +
                                                     QSysInfo::machineHostName().toUtf8() + "\n"));
        QVERIFY(Maj::VerrouInstance(chemin));
    }

    void lancer_et_attendre()
    {
        // Starts at 99 so that the check proves the exit code was written.
        int code = 99;
        QVERIFY(
            FmxUtils::LancerEtAttendre(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, &code));
        QCOMPARE(code, 3);
        // Arguments reach the program as they are, never through a shell.
        QTemporaryDir d;
        // If a shell ran the argument, the touch c after the semicolon would make a second file.
        // Exactly one file, named by the whole string, is expected.
        QVERIFY(FmxUtils::LancerEtAttendre(QStringLiteral("touch"), {QStringLiteral("a b; touch c")}, &code, d.path()));
        QCOMPARE(code, 0);
        QCOMPARE(QDir(d.path()).entryList(QDir::Files), QStringList{"a b; touch c"});
        // A program that does not exist makes the call return false.
        QVERIFY(!FmxUtils::LancerEtAttendre(d.filePath(QStringLiteral("absent")), {}, &code));
    }
};

QTEST_GUILESS_MAIN(TestMaj)
#include "tst_Maj.moc"
