/*
 * Tests of Dossiers: the listing of a folder as a tree of elements, and the helpers for volumes
 * and readable paths.
 */
#include "Dossiers.h"
#include "OutilsTest.h"

#include <QTemporaryDir>
#include <QTest>

class TestDossiers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The folders down to the current one, open, then its visible sub-folders in name order, case ignored.
    void contenu()
    {
        QTemporaryDir d;
        for (const char* n : {"b", "A", "c", ".cache"})
            QVERIFY(QDir(d.path()).mkdir(QString::fromLatin1(n)));
        QVERIFY(OutilsTest::ecrireOctets(d.filePath("fichier"), "x"));

        const std::vector<Dossiers::Element> e = Dossiers::contenu(d.path());

        // A path such as /tmp/x has two parts, so the listing holds the root /, one element per
        // part down to the current folder, then the visible sub-folders A, b and c. Leaving out
        // .cache and the file, that gives parts + 4 elements.
        const QStringList parties = d.path().split('/', Qt::SkipEmptyParts);
        QCOMPARE(e.size(), static_cast<size_t>(parties.size() + 4));
        QCOMPARE(e.front().chemin, QStringLiteral("/"));
        const Dossiers::Element& courant = e.at(static_cast<size_t>(parties.size()));
        QCOMPARE(courant.chemin, d.path());
        QCOMPARE(courant.niveau, static_cast<int>(parties.size()));
        QVERIFY(courant.ouvert);
        QStringList sous;
        // Each sub-folder is expected one level below the current folder, closed, with its full
        // path.
        for (size_t i = static_cast<size_t>(parties.size()) + 1; i < e.size(); ++i) {
            sous << e[i].nom;
            QCOMPARE(e[i].niveau, static_cast<int>(parties.size()) + 1);
            QVERIFY(!e[i].ouvert);
            QCOMPARE(e[i].chemin, d.filePath(e[i].nom));
        }
        QCOMPARE(sous, (QStringList{"A", "b", "c"}));
    }

    void volumes()
    {
        QTemporaryDir d;
        const QString volume = Dossiers::volumeDe(d.path());
        // The volume of a path is a prefix of it. A path that does not exist must not be readable.
        QVERIFY(d.path().startsWith(volume));
        QVERIFY(Dossiers::volumes().contains(QStringLiteral("/")));
        QVERIFY(Dossiers::lisible(volume));
        QVERIFY(!Dossiers::lisible(d.filePath("absent")));
    }
};

QTEST_GUILESS_MAIN(TestDossiers)
#include "tst_Dossiers.moc"
