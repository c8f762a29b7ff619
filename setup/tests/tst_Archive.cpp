/*
 * Tests of entry-name analysis and extraction by Archive. Each test works in a fresh Terrain,
 * whose temporary root holds the target, a sentinel folder and the archive maj.cmp. Archives are
 * built with ZipTest::creer, sometimes damaged or cut short, and then passed to Archive::extraire
 * or to the verify functions. Each test checks the returned Bilan: its success, its list of
 * failures, the files written and the folder. It then lists the target, the sentinel or the whole
 * root. The refusal cases expect all or nothing: a listing of the root taken before extraction
 * must match the one taken after.
 */
#include "Archive.h"
#include "LimiteTaille.h"
#include "OutilsTest.h"
#include "ZipTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using ZipTest::Entree;

namespace {

// A target folder with a sentinel folder beside it: whatever leaves the target shows up there, or in
// their common parent.
struct Terrain
{
    // Removed with its whole tree when the Terrain goes out of scope, so each test starts from
    // empty folders.
    QTemporaryDir racine;
    // These paths are built from racine during member initialisation, which runs in declaration
    // order, so racine must stay declared first.
    QString cible = racine.filePath(QStringLiteral("cible"));
    QString sentinelle = racine.filePath(QStringLiteral("sentinelle"));
    QString archive = racine.filePath(QStringLiteral("maj.cmp"));

    Terrain()
    {
        // Both folders exist before a test runs. The archive file is left for each test to write,
        // or, in one case, to leave absent.
        QDir().mkpath(cible);
        QDir().mkpath(sentinelle);
    }
};

// Keeps the set-user, set-group and sticky bits (mask 07777), so a special bit left on shows in
// the comparison. If stat fails it returns 0, which matches no expected mode.
mode_t droitsDe(const QString& chemin)
{
    struct stat s;
    return ::stat(QFile::encodeName(chemin).constData(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a raw entry name, whether folders are dropped, the expected path and whether
    // a refusal is expected. A refused name is also expected to give an empty path.
    void noms_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("sansDossiers");
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("refuse");

        // Backslashes become slashes, and the next row shows that a leading ./ and a doubled slash
        // are collapsed.
        QTest::newRow("barres_inverses") << "Bd\\Sous\\a.txt" << false << "Bd/Sous/a.txt" << false;
        QTest::newRow("point_et_double_barre") << "./a//b.txt" << false << "a/b.txt" << false;
        // In a/../../b the first .. cancels a and the second climbs above the root, so the name is
        // refused.
        QTest::newRow("remonte") << "a/../../b" << false << "" << true;
        QTest::newRow("remonte_inverse") << "..\\b" << false << "" << true;
        QTest::newRow("absolu") << "/etc/passwd" << false << "" << true;
        // A name that starts with two backslashes counts as absolute, like a leading slash.
        QTest::newRow("absolu_inverse") << "\\\\serveur\\partage\\x" << false << "" << true;
        QTest::newRow("lecteur") << "C:\\x" << false << "" << true;
        // A drive letter followed by a colon is refused even without a separator after it. A colon
        // further into the name, as in ab:c/d, is kept as an ordinary character.
        QTest::newRow("lecteur_relatif") << "d:x" << false << "" << true;
        QTest::newRow("vide") << "" << false << "" << true;
        QTest::newRow("point_seul") << "./" << false << "" << true;
        // A line break inside a name is refused.
        QTest::newRow("fin_de_ligne") << "a\nb" << false << "" << true;
        QTest::newRow("deux_points_plus_loin") << "ab:c/d" << false << "ab:c/d" << false;
        // In flat mode only the last component is kept, so folders, climbs and a leading slash are
        // dropped rather than refused. A name that reduces to nothing (a/..) or that carries a
        // drive prefix is still refused.
        QTest::newRow("plat_dossiers_ignores") << "sous/libx.so.1" << true << "libx.so.1" << false;
        QTest::newRow("plat_remontees_ignorees") << "..\\..\\y.so" << true << "y.so" << false;
        QTest::newRow("plat_absolu_ignore") << "/usr/lib/z.so" << true << "z.so" << false;
        QTest::newRow("plat_nom_remonte") << "a/.." << true << "" << true;
        QTest::newRow("plat_lecteur") << "C:z.so" << true << "" << true;
    }

    void noms()
    {
        QFETCH(QString, nom);
        QFETCH(bool, sansDossiers);
        QFETCH(QString, chemin);
        QFETCH(bool, refuse);
        const Archive::Nom n =
            Archive::analyserNom(nom, sansDossiers ? Archive::Mode::SansDossiers : Archive::Mode::AvecDossiers);
        // A refusal shows as a non-empty refus text. Both it and the path are checked, so a
        // refused name must not return a path.
        QCOMPARE(!n.refus.isEmpty(), refuse);
        QCOMPARE(n.chemin, chemin);
    }

    // Nested paths land with their folders; an existing file is replaced, and no temporary file stays.
    void arborescence()
    {
        Terrain t;
        // An existing file that the archive must overwrite, reached through the backslash name
        // Pub\rhs.nfo.
        QVERIFY(QDir().mkpath(t.cible + "/Pub"));
        QVERIFY(OutilsTest::ecrireOctets(t.cible + "/Pub/rhs.nfo", "ancien"));
        QVERIFY(ZipTest::creer(
            t.archive, {ZipTest::dossier("Groupage/"), ZipTest::fichier("Groupage/Kz34/telbun.exe", "programme"),
                        ZipTest::fichier("Pub\\rhs.nfo", "nouveau"), ZipTest::fichier("vantor", "executable")}));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        // The listing includes folders, so Groupage/Kz34 must be made even though only Groupage/
        // is a folder entry. Any temporary file left over would show up here as an extra name.
        QCOMPARE(ZipTest::contenu(t.cible), (QStringList{"Groupage", "Groupage/Kz34", "Groupage/Kz34/telbun.exe", "Pub",
                                                         "Pub/rhs.nfo", "vantor"}));
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/Pub/rhs.nfo"), QByteArray("nouveau"));
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/Groupage/Kz34/telbun.exe"), QByteArray("programme"));
        // Only the three files count in ecrits; the folder entry Groupage/ does not.
        QCOMPARE(b.ecrits.size(), 3);
        QVERIFY(ZipTest::contenu(t.sentinelle).isEmpty());
    }

    // One bad entry and nothing is written, anywhere: neither the good entries nor the bad one.
    void refus_data()
    {
        // attendu is a fragment that the first failure must contain. Each case adds its bad entry
        // after two good ones, a.txt and b/c.txt.
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("remonte") << "remonte"
                                 << "« ../sentinelle/evil » refusée (remonte hors du dossier)";
        QTest::newRow("remonte_inverse") << "remonte_inverse"
                                         << "« ..\\sentinelle\\evil » refusée (remonte hors du dossier)";
        QTest::newRow("absolu") << "absolu"
                                << "refusée (chemin absolu)";
        QTest::newRow("lecteur") << "lecteur"
                                 << "« C:\\x » refusée (lecteur indiqué)";
        QTest::newRow("lien") << "lien"
                              << "« lien » refusée (lien symbolique)";
        // Lie is a link to the sentinel, made in the target before extraction. The second row
        // reaches it under another case, LIE, one folder deeper, and is still expected to be
        // refused.
        QTest::newRow("dossier_lie_existant") << "dossier_lie_existant"
                                              << "« Lie/evil » refusée (passe par un lien qui sort du dossier)";
        QTest::newRow("dossier_lie_casse") << "dossier_lie_casse"
                                           << "« LIE/sous/evil » refusée (passe par un lien qui sort du dossier)";
        QTest::newRow("entree_endommagee") << "entree_endommagee"
                                           << "« b.txt » endommagée";
    }

    void refus()
    {
        QFETCH(QString, cas);
        QFETCH(QString, attendu);
        Terrain t;
        QVERIFY(OutilsTest::ecrireOctets(t.cible + "/a.txt", "ancien"));
        // Two hundred identical bytes, stored uncompressed by ZipTest::creer, so endommager can
        // find them in the archive. It flips the byte at offset 100 of that run, and the
        // extraction is expected to report the entry as damaged.
        const QByteArray endommage(200, 'D');
        std::vector<Entree> entrees{ZipTest::fichier("a.txt", "nouveau"), ZipTest::fichier("b/c.txt", "bon")};
        if (cas == "remonte")
            entrees.push_back(ZipTest::fichier("../sentinelle/evil", "x"));
        else if (cas == "remonte_inverse")
            entrees.push_back(ZipTest::fichier("..\\sentinelle\\evil", "x"));
        else if (cas == "absolu")
            entrees.push_back(ZipTest::fichier(QFile::encodeName(t.sentinelle + "/evil"), "x"));
        else if (cas == "lecteur")
            entrees.push_back(ZipTest::fichier("C:\\x", "x"));
        else if (cas == "lien") {
            // A link entry that points at the sentinel, followed by a file that would be written
            // through it.
            entrees.push_back(ZipTest::lien("lien", QFile::encodeName(t.sentinelle)));
            entrees.push_back(ZipTest::fichier("lien/evil", "x"));
        } else if (cas == "dossier_lie_existant" || cas == "dossier_lie_casse") {
            // The link exists on disk before extraction, so the check must look at the existing
            // tree and not only at the names.
            QVERIFY(QFile::link(t.sentinelle, t.cible + "/Lie"));
            entrees.push_back(ZipTest::fichier(cas == "dossier_lie_existant" ? "Lie/evil" : "LIE/sous/evil", "x"));
        } else if (cas == "entree_endommagee") {
            entrees.push_back(ZipTest::fichier("b.txt", endommage));
        }
        QVERIFY(ZipTest::creer(t.archive, entrees));
        if (cas == "entree_endommagee")
            QVERIFY(ZipTest::endommager(t.archive, endommage));
        // A listing of the whole root, archive included. It proves that the failed run left
        // nothing behind, temporary files included.
        const QStringList avant = ZipTest::contenu(t.racine.path());

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY(!b.reussi());
        // The first failure starts with the archive's file name and the entry. The last one states
        // that nothing was installed.
        QVERIFY2(b.echecs.first().startsWith("maj.cmp : entrée ") && b.echecs.first().contains(attendu),
                 qPrintable(b.echecs.join('\n')));
        QCOMPARE(b.echecs.last(), QStringLiteral("maj.cmp : rien n'a été installé"));
        QVERIFY(b.ecrits.isEmpty());
        QCOMPARE(ZipTest::contenu(t.racine.path()), avant);
        // The good entry a.txt must not have replaced the old content.
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/a.txt"), QByteArray("ancien"));
        QVERIFY(ZipTest::contenu(t.sentinelle).isEmpty());
    }

    void archive_illisible_data()
    {
        // An empty byte array means the archive file is never written, which is the
        // missing-archive case.
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("absente") << QByteArray() << "maj.cmp : archive introuvable";
        QTest::newRow("pas_une_archive") << QByteArray("ceci n'est pas une archive")
                                         << "maj.cmp : archive illisible ou endommagée";
    }

    void archive_illisible()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QString, attendu);
        Terrain t;
        if (!octets.isEmpty())
            QVERIFY(OutilsTest::ecrireOctets(t.archive, octets));
        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);
        // value(0) yields an empty string when echecs is empty, so a missing report fails the
        // comparison instead of crashing.
        QCOMPARE(b.echecs.value(0), attendu);
        QVERIFY(ZipTest::contenu(t.cible).isEmpty());
    }

    // A central directory truncated in the middle is refused before anything is written.
    void archive_tronquee()
    {
        Terrain t;
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("a.txt", QByteArray(5000, 'a'))}));
        QByteArray octets = OutilsTest::lireOctets(t.archive);
        // The trailing end record of a ZIP file is at least 22 bytes, so cutting 10 bytes leaves
        // the stored data of a.txt whole and breaks only the archive's structure.
        octets.chop(10);
        QVERIFY(OutilsTest::ecrireOctets(t.archive, octets));
        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);
        QVERIFY(!b.reussi());
        QVERIFY(ZipTest::contenu(t.cible).isEmpty());
    }

    // An entry whose name differs only in case replaces the existing file, and goes into the existing
    // folder of another case.
    void casse()
    {
        Terrain t;
        QVERIFY(QDir().mkpath(t.cible + "/Bd"));
        // The existing file is spelled Vantor.ini. After extraction only that spelling may remain,
        // and it must hold the new content.
        QVERIFY(OutilsTest::ecrireOctets(t.cible + "/Vantor.ini", "[Bases]\r\n"));
        // Nouveau/ and NOUVEAU/ are two spellings of one new folder. The expected listing has a
        // single Nouveau, the first spelling met.
        QVERIFY(ZipTest::creer(
            t.archive, {ZipTest::fichier("VANTOR.INI", "[MAJ]\r\n"), ZipTest::fichier("BD/Requetes.sql", "select 1"),
                        ZipTest::fichier("Nouveau/x.txt", "1"), ZipTest::fichier("NOUVEAU/y.txt", "2")}));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        QCOMPARE(ZipTest::contenu(t.cible),
                 (QStringList{"Bd", "Bd/Requetes.sql", "Nouveau", "Nouveau/x.txt", "Nouveau/y.txt", "Vantor.ini"}));
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/Vantor.ini"), QByteArray("[MAJ]\r\n"));
    }

    void droits_data()
    {
        // existant is the mode of a file already at the target (-1 for none). archive is the Unix
        // mode recorded in the entry (-1 for MS-DOS attributes only). attendu is the mode after
        // extraction.
        QTest::addColumn<int>("existant");
        QTest::addColumn<int>("archive");
        QTest::addColumn<int>("attendu");
        // Installed files are 0755 or 0644 whatever the package recorded: no group or other write, no set-user or
        // set-group bit.
        QTest::newRow("programme_remplace_sans_attributs") << 0755 << -1 << 0755;
        // With no Unix attributes, an existing executable stays 0755 and any other file gets 0644.
        // With Unix attributes, the recorded mode decides: 01777 over an existing 0644 gives 0755,
        // and 0644 over an existing 0755 gives 0644.
        QTest::newRow("programme_ouvert_remplace_sans_attributs") << 0777 << -1 << 0755;
        QTest::newRow("fichier_prive_remplace_sans_attributs") << 0600 << -1 << 0644;
        QTest::newRow("nouveau_programme_attributs_unix") << -1 << 0755 << 0755;
        QTest::newRow("attributs_unix_l_emportent") << 0755 << 0644 << 0644;
        QTest::newRow("bits_speciaux_retires") << -1 << 06755 << 0755;
        QTest::newRow("ecriture_de_tous_et_set_user") << -1 << 04777 << 0755;
        QTest::newRow("ecriture_du_groupe") << -1 << 0664 << 0644;
        QTest::newRow("collant_retire") << 0644 << 01777 << 0755;
        QTest::newRow("nouveau_sans_attributs") << -1 << -1 << 0644;
    }

    void droits()
    {
        QFETCH(int, existant);
        QFETCH(int, archive);
        QFETCH(int, attendu);
        Terrain t;
        const QString programme = t.cible + "/vantor";
        if (existant >= 0) {
            QVERIFY(OutilsTest::ecrireOctets(programme, "ancien"));
            // chmod sets the existing file's mode exactly, without the umask that file creation
            // applies.
            QVERIFY(::chmod(QFile::encodeName(programme).constData(), static_cast<mode_t>(existant)) == 0);
        }
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("vantor", "nouveau", archive)}));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        QCOMPARE(OutilsTest::lireOctets(programme), QByteArray("nouveau"));
        QCOMPARE(static_cast<int>(droitsDe(programme)), attendu);
    }

    // A file that cannot be written midway: the files already made beside their targets and the folders
    // made for them are removed, and nothing is replaced.
    void ecriture_impossible()
    {
        Terrain t;
        QVERIFY(OutilsTest::ecrireOctets(t.cible + "/a.txt", "ancien"));
        QVERIFY(ZipTest::creer(t.archive,
                               {ZipTest::fichier("a.txt", "nouveau"), ZipTest::fichier("Nouveau/Sous/b.txt", "b"),
                                ZipTest::fichier("Nouveau/gros.bin", QByteArray(256 * 1024, 'g'))}));
        // Taken before the limit is set, so the later comparison also proves that Nouveau and
        // Nouveau/Sous, made during the attempt, were removed.
        const QStringList avant = ZipTest::contenu(t.racine.path());
        Archive::Bilan b;
        {
            // gros.bin is 256 KiB against the 64 KiB passed to LimiteTaille, and it is the last
            // entry. The failure is expected on it, after a.txt and Nouveau/Sous/b.txt have been
            // handled.
            const LimiteTaille limite(64 * 1024);
            QVERIFY(limite.posee());
            // The limit object lives only inside this block, so the checks and the removal of the
            // temporary folder run without it.
            b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);
        }
        QVERIFY(!b.reussi());
        QVERIFY2(b.echecs.first().startsWith("maj.cmp : écriture impossible de " + t.cible + "/Nouveau/gros.bin"),
                 qPrintable(b.echecs.join('\n')));
        QCOMPARE(b.echecs.last(), QStringLiteral("maj.cmp : rien n'a été installé"));
        QCOMPARE(ZipTest::contenu(t.racine.path()), avant);
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/a.txt"), QByteArray("ancien"));
    }

    // A program that is running is replaced all the same, and keeps running from its old file.
    void programme_en_cours()
    {
        Terrain t;
        const QString programme = t.cible + "/vantor";
        // A copy of /bin/sleep run from the target, so the file being replaced is the image of a
        // live process.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), programme));
        QProcess enCours;
        enCours.start(programme, {QStringLiteral("30")});
        QVERIFY(enCours.waitForStarted());
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("vantor", "nouveau", 0755)}));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        QCOMPARE(OutilsTest::lireOctets(programme), QByteArray("nouveau"));
        // The process must still be running after its file was replaced. It is then killed and
        // waited for, so that it does not outlive the test.
        QCOMPARE(enCours.state(), QProcess::Running);
        enCours.kill();
        enCours.waitForFinished();
    }

    // Without folders, every entry lands as a bare name in the sub-folder, whatever its recorded path.
    void sans_dossiers()
    {
        Terrain t;
        // The folder entry sub/ makes no folder, and ..\..\y.so lands as y.so. The expected
        // listing shows lib as the only folder.
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::dossier("sub/"), ZipTest::fichier("sub/libx.so.1", "x"),
                                           ZipTest::fichier("..\\..\\y.so", "y")}));

        const Archive::Bilan b =
            Archive::extraire(t.archive, t.cible, Archive::Mode::SansDossiers, QStringLiteral("lib"));

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        // b.dossier reports the sub-folder joined to the target.
        QCOMPARE(b.dossier, t.cible + "/lib");
        QCOMPARE(ZipTest::contenu(t.cible), (QStringList{"lib", "lib/libx.so.1", "lib/y.so"}));
        QVERIFY(ZipTest::contenu(t.sentinelle).isEmpty());
    }

    // A lib/ that links out of the target is never followed.
    void sous_dossier_lie()
    {
        Terrain t;
        // lib is already a link to the sentinel, so writing even a bare name into lib would leave
        // the target.
        QVERIFY(QFile::link(t.sentinelle, t.cible + "/lib"));
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("libx.so.1", "x")}));

        const Archive::Bilan b =
            Archive::extraire(t.archive, t.cible, Archive::Mode::SansDossiers, QStringLiteral("lib"));

        QVERIFY(!b.reussi());
        QVERIFY(b.echecs.first().contains("passe par un lien qui sort du dossier"));
        QVERIFY(ZipTest::contenu(t.sentinelle).isEmpty());
    }

    // A link inside the target that stays inside is a folder like any other.
    void lien_interne()
    {
        Terrain t;
        QVERIFY(QDir().mkpath(t.cible + "/Groupage/Kz34"));
        // Courant is a link inside the target to Groupage/Kz34, so the file written through it is
        // read back at its real place.
        QVERIFY(QFile::link(t.cible + "/Groupage/Kz34", t.cible + "/Courant"));
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("Courant/telbun.exe", "x")}));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        QVERIFY2(b.reussi(), qPrintable(b.echecs.join('\n')));
        QCOMPARE(OutilsTest::lireOctets(t.cible + "/Groupage/Kz34/telbun.exe"), QByteArray("x"));
    }

    // A refused archive lists its first refusals, then counts the rest.
    void nombreux_refus()
    {
        Terrain t;
        std::vector<Entree> entrees;
        // Twenty-five names, each climbing out of the target.
        for (int i = 0; i < 25; ++i)
            entrees.push_back(ZipTest::fichier("../x" + QByteArray::number(i), "x"));
        QVERIFY(ZipTest::creer(t.archive, entrees));

        const Archive::Bilan b = Archive::extraire(t.archive, t.cible, Archive::Mode::AvecDossiers);

        // Ten refusals are expected at indexes 0 to 9, then the count at index 10 (25 − 10 = 15
        // others), then one more line.
        QCOMPARE(b.echecs.size(), 12);
        QCOMPARE(b.echecs.at(10), QStringLiteral("maj.cmp : … et 15 autres entrées refusées"));
    }

    // The check of an archive in memory finds what the check of its file finds.
    void verification_en_memoire()
    {
        Terrain t;
        // One good entry and one that climbs out. The file check is expected to give two failures
        // for them.
        QVERIFY(ZipTest::creer(t.archive, {ZipTest::fichier("a.txt", "a"), ZipTest::fichier("../b", "b")}));
        const Archive::Bilan fichier = Archive::verifier(t.archive, t.cible, Archive::Mode::AvecDossiers);
        const Archive::Bilan memoire =
            Archive::verifierOctets(OutilsTest::lireOctets(t.archive), "maj.cmp", t.cible, Archive::Mode::AvecDossiers);
        QCOMPARE(memoire.echecs, fichier.echecs);
        QCOMPARE(fichier.echecs.size(), 2);
        // Verifying writes nothing into the target.
        QVERIFY(ZipTest::contenu(t.cible).isEmpty());
    }
};

// Runs the test class with a core application and no GUI.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_Archive.moc"
