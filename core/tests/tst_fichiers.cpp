/*
 * Qt Test cases for Module6's file helpers and the FichierRemplace writer: compacting a database,
 * copying files and work files, writing a file in pieces under a size limit, testing whether a
 * file exists, and removing the quotes around lines. init() gives every test function, and every
 * data row, a new temporary folder, with m_base the database path inside it. Each case builds its
 * input with Schema or the OutilsTest byte helpers, calls one helper, then compares the bytes on
 * disk with what they were or should be. It also lists the folder so that no temporary, work or
 * link file may stay beside the result.
 */
#include "Base.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "Fichiers.h"
#include "Schema.h"

#include "LimiteTaille.h"
#include "OutilsTest.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

#include <optional>

namespace {

// Reads every RHS row ordered by IdRhs and joins the three columns of each row, ending each row
// with a newline. Two calls give the same text only if the same rows hold the same values. An
// empty table gives an empty string.
QString lignes(const Base::Connexion& c)
{
    QSqlQuery q = c.executer("SELECT IdRhs, IdMvt, NumSem FROM RHS ORDER BY IdRhs");
    QString t;
    while (q.next())
        t += q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + "\n";
    return t;
}

} // namespace

class TestFichiers : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init(). Destroying the previous QTemporaryDir removes its folder, so no
    // case sees another case's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Only a path: no file exists until a test creates one, which the "absente" cases rely on.
        m_base = m_dir->path() + "/Bdio.mdb";
    }

    // The table gets 2000 rows, then keeps only those whose IdRhs is a multiple of 10. The freed
    // space is what compaction must give back, so the file has to shrink while the kept rows stay
    // the same.
    void compacterGardeChaqueLigne()
    {
        Schema::creerBaseCourante(m_base);
        QString avant;
        {
            // The block closes the transaction and the connection before CompacterBase runs, so no
            // handle of this test still holds the file.
            Base::Connexion c(m_base);
            Base::Transaction t(c);
            for (int i = 0; i < 2000; ++i)
                c.executer("INSERT INTO RHS (IdMvt, NumSem, Actes) VALUES (?, '012007', ?)",
                           {QString::number(i), QString(80, 'A')});
            c.executer("DELETE FROM RHS WHERE IdRhs % 10 <> 0");
            t.valider();
            avant = lignes(c);
        }
        const qint64 taille = QFileInfo(m_base).size();
        // An empty second argument is passed. Success returns true.
        QVERIFY(Module6::CompacterBase(m_base, QString()));
        QVERIFY(QFileInfo(m_base).size() < taille);
        // A temporary Connexion reads the compacted file, so the rows are read from the new file
        // and not from a connection opened earlier.
        QCOMPARE(lignes(Base::Connexion(m_base)), avant);
        // Only the database may remain: no compacted copy or backup is left in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Bdio.mdb"});
    }

    void compacterEchoue_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::newRow("base_absente") << "absente";
        QTest::newRow("pas_une_base") << "texte";
        QTest::newRow("base_en_ecriture_ailleurs") << "occupee";
    }

    // For "absente" nothing is written, for "texte" the file holds plain text, and for "occupee" a
    // real database is open elsewhere in a write transaction. CompacterBase must return false in
    // all three cases.
    void compacterEchoue()
    {
        QFETCH(QString, cas);
        if (cas == "texte")
            QVERIFY(OutilsTest::ecrireOctets(m_base, "ceci n'est pas une base\r\n"));
        else if (cas == "occupee")
            Schema::creerBaseCourante(m_base);
        // A snapshot of the bytes before the call; the failed compaction must leave them
        // identical.
        const QByteArray avant = OutilsTest::lireOctets(m_base);
        {
            // The optionals let the second connection and its open transaction exist only in the
            // "occupee" case. They live until the end of the block, so CompacterBase runs while an
            // insert has not been committed. They are destroyed in reverse order, transaction
            // before connection. The insert is never validated, and the file's bytes are expected
            // to be unchanged afterwards.
            std::optional<Base::Connexion> autre;
            std::optional<Base::Transaction> ecriture;
            if (cas == "occupee") {
                autre.emplace(m_base);
                ecriture.emplace(*autre);
                autre->executer("INSERT INTO UM VALUES ('1001', 'Rééducation')");
            }
            QVERIFY(!Module6::CompacterBase(m_base, QString()));
        }
        QCOMPARE(QFile::exists(m_base), cas != "absente");
        QCOMPARE(OutilsTest::lireOctets(m_base), avant);
        // The folder holds no file when the base was absent, and exactly the one database
        // otherwise.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), cas == "absente" ? 0 : 1);
    }

    void copierFichier_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::newRow("cible_nouvelle") << "nouvelle";
        QTest::newRow("cible_remplacee") << "remplacee";
        QTest::newRow("meme_fichier") << "meme";
    }

    void copierFichier()
    {
        QFETCH(QString, cas);
        const QString source = m_dir->path() + "/source.mdb";
        // In the "meme" case the target spells the source's path with "/./", so the two strings
        // differ but name the same file. Copying it onto itself must leave its content whole.
        const QString cible = cas == "meme" ? m_dir->path() + "/./source.mdb" : m_dir->path() + "/cible.mdb";
        // The trailing "fin" makes a copy that was cut short fail the byte comparison.
        const QByteArray contenu = QByteArray(300000, 'x') + "fin";
        QVERIFY(OutilsTest::ecrireOctets(source, contenu));
        // The source is readable by its owner only. For a new target the test checks that the copy
        // gives no read right to group or others.
        QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (cas == "remplacee")
            QVERIFY(OutilsTest::ecrireOctets(cible, "ancien contenu plus long que rien"));
        Module6::CopierFichier(source, cible);
        QCOMPARE(OutilsTest::lireOctets(cible), contenu);
        // The source must be untouched, which matters most in the "meme" case.
        QCOMPARE(OutilsTest::lireOctets(source), contenu);
        if (cas == "nouvelle")
            QVERIFY(!(QFile::permissions(cible) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    }

    void copierFichierErreurs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("cible");
        QTest::newRow("source_absente") << "absente.txt"
                                        << "cible.txt";
        QTest::newRow("dossier_cible_absent") << "source.txt"
                                              << "absent/cible.txt";
    }

    void copierFichierErreurs()
    {
        QFETCH(QString, source);
        QFETCH(QString, cible);
        // source.txt is always written, so each row fails only because of the path it names as
        // missing: the source, or the target's folder.
        QVERIFY(OutilsTest::ecrireOctets(m_dir->path() + "/source.txt", "abc"));
        QVERIFY_THROWS_EXCEPTION(Erreur,
                                 Module6::CopierFichierRef(m_dir->path() + "/" + source, m_dir->path() + "/" + cible));
        // A failed copy leaves no target file, even an empty one.
        QVERIFY(!QFile::exists(m_dir->path() + "/" + cible));
    }

    // A work file's copy: a second name of its data, not touched when the work file is written again (the program
    // replaces its work files whole), an older copy replaced, nothing left beside it.
    void copierFichierTravail()
    {
        const QString source = m_dir->path() + "/$rhs.grp";
        const QString cible = source + ".txt";
        QVERIFY(OutilsTest::ecrireOctets(source, "lignes du premier import"));
        QVERIFY(OutilsTest::ecrireOctets(cible, "ancienne copie"));
        // A leftover file with the target's name and a ".lien" suffix, as an interrupted copy
        // could leave. The folder listing below requires it to be gone.
        QVERIFY(OutilsTest::ecrireOctets(cible + ".0badf00d.lien", "arrêté entre le lien et son renommage"));
        Module6::CopierFichierTravail(source, cible);
        QCOMPARE(OutilsTest::lireOctets(cible), QByteArray("lignes du premier import"));
        // The source is rewritten whole. The copy still holds the first content, so it does not
        // follow later writes to the source.
        QVERIFY(FichierRemplace::remplacer(source, "lignes du second"));
        QCOMPARE(OutilsTest::lireOctets(cible), QByteArray("lignes du premier import"));
        // QDir::Hidden is included so that hidden leftovers would also show in the listing.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"$rhs.grp", "$rhs.grp.txt"}));
        // A missing source throws Erreur and leaves the existing copy as it was.
        QVERIFY_THROWS_EXCEPTION(Erreur, Module6::CopierFichierTravail(m_dir->path() + "/absent", cible));
        QCOMPARE(OutilsTest::lireOctets(cible), QByteArray("lignes du premier import"));
    }

    // The checked writer takes pieces of any size: small ones that fill its buffer again and again, ones of the
    // buffer's size and larger ones, which go to the disk past it. The file holds them in order, byte for byte; a
    // file size limit met on the way fails the writing and keeps the older file, with nothing left beside it.
    void ecrirePieces_data()
    {
        QTest::addColumn<QList<qsizetype>>("pieces");
        QTest::addColumn<qsizetype>("limite");
        constexpr qsizetype Mo = qsizetype(1) << 20;
        // 2500 pieces of 997 bytes, which is 2,492,500 bytes, then an empty piece and pieces of 1
        // and 4096 bytes: 2,496,597 bytes in all.
        QList<qsizetype> petites(2500, 997);
        petites << 1 << 0 << 4096;
        QTest::newRow("petites_sur_trois_tampons") << petites << qsizetype(0);
        QTest::newRow("grandes_et_petites")
            << QList<qsizetype>{10, Mo, 5, Mo - 15, Mo, Mo + 1, 3 * Mo, 17, Mo - 17} << qsizetype(0);
        QTest::newRow("une_seule_grande") << QList<qsizetype>{5 * Mo + 3} << qsizetype(0);
        // The 2 Mo limit is reached inside the 3 Mo piece, after the 100 bytes before it.
        QTest::newRow("limite_dans_une_grande") << QList<qsizetype>{100, 3 * Mo, 100} << 2 * Mo;
        // The 1.5 Mo limit (1,572,864 bytes) is reached about two thirds of the way through the
        // 997-byte pieces.
        QTest::newRow("limite_dans_les_petites") << petites << Mo + Mo / 2;
    }

    void ecrirePieces()
    {
        QFETCH(QList<qsizetype>, pieces);
        QFETCH(qsizetype, limite);
        qsizetype total = 0;
        for (const qsizetype n : pieces)
            total += n;
        // Each byte is (i*7 + i/251) % 256; for example i = 1 gives 7 and i = 251 gives 1758 % 256
        // = 222. A piece written twice, skipped or out of order changes the bytes at its place.
        QByteArray attendu(total, Qt::Uninitialized);
        for (qsizetype i = 0; i < total; ++i)
            attendu[i] = static_cast<char>((i * 7 + i / 251) % 256);
        const QString cible = m_dir->filePath("Grand.txt");
        QVERIFY(OutilsTest::ecrireOctets(cible, "ancien\r\n"));

        bool ecrit = true;
        QString erreur;
        {
            std::optional<LimiteTaille> garde;
            if (limite > 0) {
                // The file size limit is held only inside this block, so reading the result
                // afterwards is not limited. posee() must confirm that the limit was set.
                garde.emplace(static_cast<rlim_t>(limite));
                QVERIFY(garde->posee());
            }
            FichierRemplace f(cible);
            qsizetype debut = 0;
            for (const qsizetype n : pieces) {
                // f.ecrire is on the left of &&, so every piece is still offered after a failure,
                // while ecrit stays false once any write has failed.
                ecrit = f.ecrire(QByteArrayView(attendu).sliced(debut, n)) && ecrit;
                debut += n;
            }
            // valider() is called even after a failed write, and its result is joined the same
            // way.
            ecrit = f.valider() && ecrit;
            // The message is taken before f is destroyed at the end of the block.
            erreur = f.erreur();
        }
        QCOMPARE(ecrit, limite == 0);
        // On failure the target still holds its older bytes and not a partial file.
        QVERIFY(OutilsTest::lireOctets(cible) == (limite == 0 ? attendu : QByteArray("ancien\r\n")));
        if (limite > 0)
            QVERIFY2(erreur.contains("Grand.txt"), qPrintable(erreur));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Grand.txt"});
    }

    void fichierExiste_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("existe");
        QTest::newRow("fichier") << "/Cfg_Mvt.ini" << true;
        // A name in another case is still found, so the lookup ignores case.
        QTest::newRow("autre_casse") << "/cfg_mvt.INI" << true;
        // An empty name leaves the temporary folder's own path: a folder does not count as an
        // existing file.
        QTest::newRow("dossier") << "" << false;
        QTest::newRow("absent") << "/absent.ini" << false;
        QTest::newRow("chemin_vide") << "-" << false;
    }

    void fichierExiste()
    {
        QFETCH(QString, nom);
        QFETCH(bool, existe);
        QVERIFY(OutilsTest::ecrireOctets(m_dir->path() + "/Cfg_Mvt.ini", "[TypeActivite]\r\n"));
        // "-" stands for a null QString, built here.
        QCOMPARE(Module6::FichierExiste(nom == "-" ? QString() : m_dir->path() + nom), existe);
    }

    // Each case: the file as written, what it holds after, and how much the counter (starting at 5) rose.
    void retirerGuillemets_data()
    {
        QTest::addColumn<QByteArray>("avant");
        QTest::addColumn<QByteArray>("apres");
        QTest::addColumn<int>("ajout");
        QTest::newRow("vide") << QByteArray() << QByteArray() << 0;
        // Each line loses its enclosing quotes. An empty "" becomes an empty line, and the counter
        // rises by the 3 lines read.
        QTest::newRow("trois_lignes") << QByteArray("\"A1\"\r\n\"B 2\"\r\n\"\"\r\n") << QByteArray("A1\r\nB 2\r\n\r\n")
                                      << 3;
        // A doubled quote inside becomes one quote. The byte \xe9 passes through unchanged, and an
        // LF line end is written back as CRLF.
        QTest::newRow("guillemet_double")
            << QByteArray("\"O\"\"Brien; \xe9t\xe9\"\n") << QByteArray("O\"Brien; \xe9t\xe9\r\n") << 1;
        // Lines not wholly enclosed in quotes stay as they are but still count.
        QTest::newRow("lignes_nues") << QByteArray("DUPONT  1\r\n\"DE\" LA  0\r\n\"A\"B\"\r\n")
                                     << QByteArray("DUPONT  1\r\n\"DE\" LA  0\r\n\"A\"B\"\r\n") << 3;
        // A last line without a line end is written back with CRLF.
        QTest::newRow("derniere_sans_fin") << QByteArray("\"x\"\r\n\"y\"") << QByteArray("x\r\ny\r\n") << 2;
    }

    void retirerGuillemets()
    {
        QFETCH(QByteArray, avant);
        QFETCH(QByteArray, apres);
        QFETCH(int, ajout);
        const QString f = m_dir->filePath("Export.txt");
        QVERIFY(OutilsTest::ecrireOctets(f, avant));
        // A work copy left by an interrupted run does not end up in the file.
        QVERIFY(OutilsTest::ecrireOctets(f + "$", "\"reste\"\r\n"));
        // The counter starts at 5, so the test shows that RetirerGuillemets adds to it rather than
        // setting it.
        int compteur = 5;
        Module6::RetirerGuillemets("Export.txt", m_dir->path(), compteur);
        QCOMPARE(OutilsTest::lireOctets(f), apres);
        QCOMPARE(compteur, 5 + ajout);
        // The "$" work file, whether a leftover or made during the call, is gone afterwards.
        QVERIFY(!QFile::exists(f + "$"));
    }

    void retirerGuillemetsFichierAbsent()
    {
        // With no source file the counter keeps its value and no file or work copy is created.
        int compteur = 7;
        Module6::RetirerGuillemets("absent.txt", m_dir->path(), compteur);
        QCOMPARE(compteur, 7);
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    }

    // The work copy's place is held by a folder: the file keeps its lines, the counter its value.
    void retirerGuillemetsEchec()
    {
        const QString f = m_dir->filePath("Export.txt");
        QVERIFY(OutilsTest::ecrireOctets(f, "\"a\"\r\n"));
        QVERIFY(QDir().mkdir(f + "$"));
        int compteur = 2;
        try {
            Module6::RetirerGuillemets("Export.txt", m_dir->path(), compteur);
            // Reaching this line means no Erreur was thrown.
            QFAIL("no error");
        } catch (const Erreur& e) {
            // The message must name the work copy that could not be made.
            QVERIFY2(e.description().contains("Export.txt$"), qPrintable(e.description()));
        }
        QCOMPARE(compteur, 2);
        QCOMPARE(OutilsTest::lireOctets(f), QByteArray("\"a\"\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFichiers)
#include "tst_fichiers.moc"
