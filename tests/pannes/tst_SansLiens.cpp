// The users file on a disk that gives a file no second name and no unnamed file (FAT, many network shares): created
// at the first start, an older reversible password turned into a hash at its login, the file rewritten by a
// deletion, as on any other disk; a file that exists is still never replaced by a creation, and no work copy is
// left beside it. The disk is a stand-in (sans_liens.c) preloaded into a child process of the test, which runs the
// checks; with or without the rename that refuses to replace its target.
#include "Administrer.h"
#include "Ansi.h"
#include "Avis.h"
#include "ComptesUtilisateurs.h"
#include "DossierProgramme.h"
#include "Environnement.h"
#include "FauxGroupeur.h"
#include "FichierRemplace.h"
#include "OutilsTest.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kEnfant = "VANTOR_TEST_SANS_LIENS_ENFANT";
// The child only runs a first start in the folder this names.
const char* const kPremierLancement = "VANTOR_TEST_PREMIER_LANCEMENT";

QProcessEnvironment surDisqueSansLiens(bool renommageExclusif)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTOR_SANS_LIENS));
    // A build with the sanitizers wants its runtime first; the stand-in only forwards to the system.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    if (!renommageExclusif)
        env.insert(QStringLiteral("VANTOR_SANS_RENOMMAGE_EXCLUSIF"), QStringLiteral("1"));
    return env;
}

} // namespace

// The checks, in the child on the stand-in disk.
class SurDisqueSansLiens : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;
    QString m_psw;

    [[nodiscard]] QStringList lignes() const { return Ansi::lireLignes(m_psw).value_or(QStringList{}); }
    [[nodiscard]] QStringList restes() const
    {
        QStringList r = QDir(m_p->racine()).entryList(QDir::Files | QDir::Hidden);
        r.removeOne(QStringLiteral("Vantor.psw"));
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_p = std::make_unique<DossierProgramme>();
        m_psw = m_p->chemin(QStringLiteral("Vantor.psw"));
        Avis::effacer();
    }
    void cleanup() { m_p.reset(); }

    // The stand-in is in place: otherwise the checks below would prove nothing.
    void disque_sans_second_nom()
    {
        const QByteArray a = QFile::encodeName(m_p->chemin(QStringLiteral("a")));
        QVERIFY(OutilsTest::ecrireOctets(m_p->chemin(QStringLiteral("a")), "a"));
        QCOMPARE(::link(a.constData(), (a + "2").constData()), -1);
        QCOMPARE(errno, EPERM);
        QCOMPARE(::open(QFile::encodeName(m_p->racine()).constData(), O_TMPFILE | O_WRONLY, 0600), -1);
        QCOMPARE(errno, EOPNOTSUPP);
    }

    void premier_lancement()
    {
        QVERIFY(Administrer::PremierLancement());
        QString erreur;
        QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("mdp"), &erreur), 1);
        QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(m_psw).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("Chef"), QStringLiteral("MDP")), 1);
        QCOMPARE(restes(), QStringList());

        // A creation never replaces a file, one made while it was being written included.
        const QString autre = m_p->chemin(QStringLiteral("Autre.txt"));
        FichierRemplace f(autre, FichierRemplace::Mode::Creer);
        QVERIFY(f.ecrire("second\r\n"));
        QVERIFY(OutilsTest::ecrireOctets(autre, "premier\r\n"));
        QVERIFY(!f.valider());
        QCOMPARE(f.erreur(), QStringLiteral("Le fichier %1 existe déjà.").arg(autre));
        f.abandonner();
        QCOMPARE(OutilsTest::lireOctets(autre), QByteArray("premier\r\n"));
        QCOMPARE(restes(), QStringList{QStringLiteral("Autre.txt")});
    }

    void ancien_mot_de_passe_protege()
    {
        const auto octets =
            Ansi::encoderLignes({Administrer::CoderTexte(QStringLiteral("admin")), Administrer::CoderTexte("ancien")});
        QVERIFY(octets && OutilsTest::ecrireOctets(m_psw, *octets));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("ancien")), 1);
        QVERIFY(Avis::vus().empty());
        QCOMPARE(lignes().size(), qsizetype(2));
        QVERIFY2(lignes()[1].startsWith(QLatin1String("$argon2")), qPrintable(lignes()[1]));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("admin"), QStringLiteral("ancien")), 1);
        QCOMPARE(restes(), QStringList());
    }

    void suppression_reecrit_le_fichier()
    {
        for (const char* nom : {"admin", "jean", "paul"}) {
            QFile f(m_psw);
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(Administrer::AjouterUtilisateur(QLatin1String(nom), QStringLiteral("x"), f), 1);
        }
        InterlocuteurTest i;
        ComptesUtilisateurs c(i);
        QVERIFY(c.Charger());
        QCOMPARE(c.Supprimer(1), ComptesUtilisateurs::Suppression::Faite);
        QVERIFY2(i.messages.empty(), qPrintable(i.textes().join(u'/')));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("paul"), QStringLiteral("x")), 2);
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("jean"), QStringLiteral("x")), 0);
        QCOMPARE(lignes().size(), qsizetype(4));
        QCOMPARE(restes(), QStringList());
    }
};

class TestSansLiens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fichier_des_utilisateurs_data()
    {
        QTest::addColumn<bool>("renommageExclusif");
        QTest::newRow("renommage_exclusif") << true;
        QTest::newRow("sans_renommage_exclusif") << false;
    }
    void fichier_des_utilisateurs()
    {
        QFETCH(bool, renommageExclusif);
        QProcess enfant;
        QProcessEnvironment env = surDisqueSansLiens(renommageExclusif);
        env.insert(QLatin1String(kEnfant), QStringLiteral("1"));
        enfant.setProcessEnvironment(env);
        enfant.setProcessChannelMode(QProcess::MergedChannels);
        enfant.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(enfant.waitForFinished(120000));
        const QByteArray sortie = enfant.readAll();
        QVERIFY2(enfant.exitStatus() == QProcess::NormalExit && enfant.exitCode() == 0, sortie.constData());
    }

    // A first start stopped once the users file's name was taken by its exclusive creation, before the whole file
    // was renamed over it, leaves that name empty and no settings: the next start is a first start again, and it
    // goes through.
    void premier_lancement_arrete()
    {
        const DossierProgramme p;
        const QString psw = p.chemin(QStringLiteral("Vantor.psw"));
        QProcess enfant;
        QProcessEnvironment env = surDisqueSansLiens(false);
        env.insert(QLatin1String(kPremierLancement), p.racine());
        env.insert(QStringLiteral("VANTOR_ARRET_AVANT_RENOMMAGE"), QStringLiteral("/Vantor.psw"));
        enfant.setProcessEnvironment(env);
        enfant.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(enfant.waitForStarted());
        QByteArray sortie;
        while (!sortie.contains("arret\n") && enfant.state() == QProcess::Running) {
            enfant.waitForReadyRead(100);
            sortie += enfant.readAllStandardOutput();
        }
        QVERIFY2(sortie.contains("arret\n"), (sortie + enfant.readAllStandardError()).constData());
        enfant.kill();
        QVERIFY(enfant.waitForFinished());
        QCOMPARE(QFileInfo(psw).size(), qint64(0));

        Environnement::definirDossierProgramme(p.racine());
        QVERIFY(Administrer::PremierLancement());
        QString erreur;
        QCOMPARE(Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("mdp"), &erreur), 1);
        QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
        QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("chef"), QStringLiteral("mdp")), 1);
        QVERIFY(!Administrer::PremierLancement());
        Environnement::definirDossierProgramme({});
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kPremierLancement)) {
        Environnement::definirDossierProgramme(qEnvironmentVariable(kPremierLancement));
        QString erreur;
        return Administrer::CreerAdministrateur(QStringLiteral("chef"), QStringLiteral("mdp"), &erreur) == 1 ? 0 : 1;
    }
    if (qEnvironmentVariableIsSet(kEnfant)) {
        SurDisqueSansLiens t;
        return QTest::qExec(&t, argc, argv);
    }
    TestSansLiens t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SansLiens.moc"
