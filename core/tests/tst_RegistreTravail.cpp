// The register of work names: the next start removes a work name only when the register holds it and its writer is
// gone; a hidden file of the same shape that the program did not note, a name whose writer lives or cannot be known
// to be gone, stays.
#include "Environnement.h"
#include "FichierRemplace.h"
#include "LotFichiers.h"
#include "OutilsTest.h"
#include "RegistreTravail.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// While set, every lock is refused for another cause than its being held, as on a share without locks.
bool g_sansVerrous = false;

} // namespace

// Defines flock with C linkage so the process's own flock calls land here. It passes them to the
// next flock after this one unless g_sansVerrous is set, and then it fails with ENOLCK. ENOLCK
// differs from EWOULDBLOCK, which would mean another holder, so nettoyer cannot tell whether a
// writer is still there.
extern "C" int flock(int fd, int operation) noexcept
{
    // Looked up once, on the first call, and kept in a function-local static. RTLD_NEXT skips this
    // definition, so the call does not come back here.
    static const auto f = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    if (!g_sansVerrous)
        return f(fd, operation);
    // errno is set before returning -1, as flock reports a failure, so the caller reads ENOLCK.
    errno = ENOLCK;
    return -1;
}

// Each test gets a fresh program folder, which holds the register entries Travail-*.reg, and a
// separate export folder for work files and the user's look-alike files.
class TestRegistreTravail : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_programme;
    std::unique_ptr<QTemporaryDir> m_export;

    QString exporte(const QString& nom) const { return m_export->filePath(nom); }
    // Lists the register entries under the same Travail-*.reg pattern that entree builds.
    QStringList entrees() const
    {
        return QDir(m_programme->path()).entryList({QStringLiteral("Travail-*.reg")}, QDir::Files);
    }
    // Hidden files are included, so leftover ".name~suffix" work names are counted.
    QStringList fichiers() const { return QDir(m_export->path()).entryList(QDir::Files | QDir::Hidden); }
    QString entree(const QString& suffixe) const
    {
        return m_programme->filePath(QStringLiteral("Travail-%1.reg").arg(suffixe));
    }

private Q_SLOTS:
    // Environnement::definirDossierProgramme points the register at the new temporary program
    // folder, so each test starts with an empty register.
    void init()
    {
        g_sansVerrous = false;
        m_programme = std::make_unique<QTemporaryDir>();
        m_export = std::make_unique<QTemporaryDir>();
        QVERIFY(m_programme->isValid() && m_export->isValid());
        Environnement::definirDossierProgramme(m_programme->path());
    }
    // The flag is cleared here too, in case a failed check returned before the test restored it.
    void cleanup()
    {
        g_sansVerrous = false;
        Environnement::definirDossierProgramme({});
    }

    // What the start does with each entry left in the register. A user's hidden files of the work names' shape, which
    // the register does not hold, are never touched.
    void nettoyer_data()
    {
        // cas picks the scenario. retire says whether the work file goes, and entreeRetiree
        // whether the register entry goes. dit is the one expected phrase, with %1 for the work
        // file and %2 for the entry, or empty for none.
        QTest::addColumn<QString>("cas");
        QTest::addColumn<bool>("retire");
        QTest::addColumn<bool>("entreeRetiree");
        QTest::addColumn<QString>("dit");
        QTest::newRow("ecrivain_parti") << "parti" << true << true << QString();
        QTest::newRow("ecrivain_vivant") << "vivant" << false << false << QString();
        QTest::newRow("verrou_refuse") << "refuse" << false << false
                                       << "Le fichier de travail %1 a été laissé : le logiciel ne peut pas savoir si "
                                          "l'écriture qui l'a fait est finie (son verrou est refusé : ce disque ne "
                                          "tient pas de verrou).";
        // The entry has lost its final byte: the entry itself is removed but the work file stays,
        // and no phrase is given.
        QTest::newRow("entree_ecrite_en_partie") << "partielle" << false << true << QString();
        QTest::newRow("entree_etrangere") << "etrangere" << false << false
                                          << "Le registre %2 ne nomme pas un fichier de travail du logiciel : rien "
                                             "n'a été retiré ; supprimez ce registre.";
        // The entry names "per.txt", which lacks the work-name shape.
        QTest::newRow("pas_un_nom_de_travail") << "autre" << false << false
                                               << "Le registre %2 nomme %1, qui n'est pas un fichier de travail du "
                                                  "logiciel : rien n'a été retiré ; supprimez ce registre.";
        // The protection callback marks the named file, and the phrase is the same as for a name
        // that is not a work file.
        QTest::newRow("protege") << "protege" << false << false
                                 << "Le registre %2 nomme %1, qui n'est pas un fichier de travail du logiciel : rien "
                                    "n'a été retiré ; supprimez ce registre.";
    }
    void nettoyer()
    {
        QFETCH(QString, cas);
        QFETCH(bool, retire);
        QFETCH(bool, entreeRetiree);
        QFETCH(QString, dit);
        // These have the hidden ".name~suffix" shape but are never noted in the register, and must
        // survive every case.
        const QStringList aLUtilisateur = {QStringLiteral(".Vantor.ini~sauvegar"), QStringLiteral(".per.txt~sauvegar")};
        for (const QString& nom : aLUtilisateur)
            QVERIFY(OutilsTest::ecrireOctets(exporte(nom), "à l'utilisateur"));
        const QString travail =
            exporte(cas == QLatin1String("autre") ? QStringLiteral("per.txt") : QStringLiteral(".per.txt~abcd1234"));
        QVERIFY(OutilsTest::ecrireOctets(travail, "en cours"));
        const QString e = entree(QStringLiteral("abcdefgh"));
        QByteArray octets = RegistreTravail::ecrireEntree(QFile::encodeName(travail));
        // ecrireEntree ends an entry with a line end (see lire_entree), so chop(1) leaves a line
        // without it.
        if (cas == QLatin1String("partielle"))
            octets.chop(1);
        if (cas == QLatin1String("etrangere"))
            octets = "notes de l'utilisateur\n";
        QVERIFY(OutilsTest::ecrireOctets(e, octets));
        // Held open through nettoyer. A flock lock belongs to its open file description, so
        // nettoyer's own opening of the entry conflicts with it even inside this process.
        const int tenue = ::open(QFile::encodeName(e).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(tenue >= 0);
        if (cas == QLatin1String("vivant"))
            QCOMPARE(::flock(tenue, LOCK_EX | LOCK_NB), 0);
        // Set only after the living writer's lock is taken, so that lock goes to the real flock.
        g_sansVerrous = cas == QLatin1String("refuse");
        // Called with each named path in encoded form; a non-empty reason marks that path as
        // protected.
        const auto protection = [&](const QByteArray& c) {
            return cas == QLatin1String("protege") && c == QFile::encodeName(travail) ? QStringLiteral("protégé")
                                                                                      : QString();
        };

        const QStringList phrases = RegistreTravail::nettoyer(m_programme->path(), protection);
        // Cleared before any check, so a failing check does not leave locks refused.
        g_sansVerrous = false;
        ::close(tenue);

        // The placeholders are replaced with the real paths; an empty dit means no phrase at all.
        QCOMPARE(phrases, dit.isEmpty()
                              ? QStringList()
                              : QStringList{dit.replace(QLatin1String("%1"), travail).replace(QLatin1String("%2"), e)});
        QCOMPARE(QFileInfo::exists(travail), !retire);
        QCOMPARE(QFileInfo::exists(e), !entreeRetiree);
        for (const QString& nom : aLUtilisateur)
            QVERIFY2(QFileInfo::exists(exporte(nom)), qPrintable(nom));
    }

    // A work name noted while it stands, and its entry gone with it: once placed, once given up; a living writer's
    // name stays through a clean-up.
    void ecrivain_note_son_nom()
    {
        QStringList pendant;
        // Called at the steps of placer. At step 2, with both work names written beside their
        // targets, the entries are taken and a clean-up is run while the writer lives; it must say
        // and remove nothing.
        LotFichiers::definirTemoin([&](int etape) {
            // Both new files have their names beside their targets.
            if (etape == 2) {
                pendant = entrees();
                QVERIFY(RegistreTravail::nettoyer(m_programme->path(), {}).isEmpty());
            }
        });
        // Given the program folder, where its register entries go.
        LotFichiers lot(m_programme->path());
        QVERIFY(lot.fichier(exporte(QStringLiteral("a.txt"))).ecrire("a"));
        QVERIFY(lot.fichier(exporte(QStringLiteral("b.txt"))).ecrire("b"));
        const bool place = lot.placer();
        // The hook is cleared before any check that could return early.
        LotFichiers::definirTemoin({});
        QVERIFY2(place, qPrintable(lot.erreur()));
        QCOMPARE(pendant.size(), qsizetype(2));
        // Only the targets remain: no work name is left in the export folder.
        QCOMPARE(fichiers(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QVERIFY(entrees().isEmpty());

        {
            // Prepared but never placed, and destroyed at the end of the block; afterwards no
            // entry and no extra file may remain.
            FichierRemplace abandonne(exporte(QStringLiteral("c.txt")));
            QVERIFY(abandonne.ecrire("c"));
            QVERIFY(abandonne.preparer());
        }
        QVERIFY(entrees().isEmpty());
        QCOMPARE(fichiers().size(), qsizetype(2));
    }

    // The reader of an entry takes only whole entries as the writer writes them.
    void lire_entree_data()
    {
        // octets are an entry's bytes; chemin is the path read from them, or empty when they are
        // refused.
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QByteArray>("chemin");
        // "%20" in the entry stands for a space in the path.
        QTest::newRow("entiere") << QByteArray("/p/.a%20b.txt~abcd1234\n") << QByteArray("/p/.a b.txt~abcd1234");
        // No line end, a relative path, two lines or no bytes are each refused.
        QTest::newRow("sans_fin_de_ligne") << QByteArray("/p/.a.txt~abcd1234") << QByteArray();
        QTest::newRow("relatif") << QByteArray("p/.a.txt~abcd1234\n") << QByteArray();
        QTest::newRow("deux_lignes") << QByteArray("/p/a\n/p/b\n") << QByteArray();
        QTest::newRow("vide") << QByteArray() << QByteArray();
    }
    void lire_entree()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QByteArray, chemin);
        const std::optional<QByteArray> lu = RegistreTravail::lireEntree(octets);
        QCOMPARE(lu.value_or(QByteArray()), chemin);
        // Writing back what was read gives the same bytes, so only exact ecrireEntree output is
        // taken.
        if (lu)
            QCOMPARE(RegistreTravail::ecrireEntree(*lu), octets);
    }
};

QTEST_GUILESS_MAIN(TestRegistreTravail)
#include "tst_RegistreTravail.moc"
