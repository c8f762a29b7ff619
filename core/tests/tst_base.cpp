#include "Ansi.h"
#include "Base.h"
#include "ChampsSepares.h"
#include "Erreur.h"
#include "FichierRemplace.h"
#include "Fichiers.h"
#include "LimiteTaille.h"
#include "ModeleRequete.h"
#include "OutilsTest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sqlite3.h>
#include <vector>

#include <unistd.h>

class TestBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_chemin = m_dir.filePath("t.db");
        Base::creerFichierBase(m_chemin);
    }

    void like_data()
    {
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("attendu");
        QTest::newRow("accents_sans_casse") << "%hélène%"
                                            << "MARTIN HÉLÈNE" << 1;
        QTest::newRow("accent_different") << "%helene%"
                                          << "Hélène" << 0;
        QTest::newRow("debut") << "é%"
                               << "Élodie" << 1;
        QTest::newRow("debut_manque") << "l%"
                                      << "Élodie" << 0;
        QTest::newRow("souligne_un_caractere") << "d_rand"
                                               << "DURAND" << 1;
        QTest::newRow("souligne_lettre_accentuee") << "h_l%" << QString::fromUtf8("HÉLÈNE") << 1;
        QTest::newRow("souligne_pas_deux_octets") << "h__l%" << QString::fromUtf8("HÉLÈNE") << 0;
        QTest::newRow("pourcent_echappe_litteral") << "%10\\%%"
                                                   << "remise 10% ok" << 1;
        QTest::newRow("pourcent_echappe_absent") << "%10\\%%"
                                                 << "remise 10 ok" << 0;
        QTest::newRow("souligne_echappe") << "a\\_b"
                                          << "axb" << 0;
        QTest::newRow("plusieurs_pourcent") << "%a%b%c%"
                                            << "xxAyyBzzC" << 1;
        QTest::newRow("retour_arriere") << "%ab"
                                        << "aab" << 1;
        QTest::newRow("vide") << ""
                              << "" << 1;
    }

    void like()
    {
        QFETCH(QString, motif);
        QFETCH(QString, texte);
        QFETCH(int, attendu);
        const Base::Connexion c(m_chemin);
        QCOMPARE(c.valeur("SELECT ? LIKE ? ESCAPE '\\'", {texte, motif}).toInt(), attendu);
        if (!motif.contains('\\'))
            QCOMPARE(c.valeur("SELECT ? LIKE ?", {texte, motif}).toInt(), attendu);
    }

    // ESCAPE as SQLite's own LIKE takes it.
    void likeEchappement_data()
    {
        QTest::addColumn<QString>("motif");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("echappement");
        QTest::addColumn<int>("attendu");
        QTest::newRow("echappement_compare_tel_quel") << "a%"
                                                      << "abc"
                                                      << "A" << 1;
        QTest::newRow("pourcent_echappement_litteral") << "a%%"
                                                       << "a%"
                                                       << "%" << 1;
        QTest::newRow("pourcent_echappement_pas_joker") << "a%%"
                                                        << "abc"
                                                        << "%" << 0;
        QTest::newRow("souligne_echappement") << "a__"
                                              << "ab"
                                              << "_" << 0;
        QTest::newRow("echappement_en_fin") << "a\\"
                                            << "a\\"
                                            << "\\" << 0;
    }

    void likeEchappement()
    {
        QFETCH(QString, motif);
        QFETCH(QString, texte);
        QFETCH(QString, echappement);
        QFETCH(int, attendu);
        const Base::Connexion c(m_chemin);
        QCOMPARE(c.valeur("SELECT ? LIKE ? ESCAPE ?", {texte, motif, echappement}).toInt(), attendu);
    }

    void likeNull()
    {
        const Base::Connexion c(m_chemin);
        QVERIFY(c.valeur("SELECT NULL LIKE 'a'").isNull());
        QVERIFY_THROWS_EXCEPTION(Erreur, c.valeur("SELECT 'a' LIKE 'a' ESCAPE 'xy'"));
    }

    // The browse button of the login can pick any folder name: the path is all that follows "Data Source=".
    void cheminAvecPointVirgule()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a;b")));
        const QString chemin = m_dir.filePath(QStringLiteral("a;b/Bdio.mdb"));
        Base::creerFichierBase(chemin);
        {
            const Base::Connexion c(Base::chaineConnexion(chemin));
            QCOMPARE(c.chemin(), chemin);
            c.executer(QStringLiteral("CREATE TABLE T (x)"));
        }
        QCOMPARE(Base::cheminDe(Base::chaineConnexion(chemin)), chemin);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("a"))));
        const Base::Connexion relue(Base::chaineConnexion(chemin));
        QCOMPARE(relue.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'T'")).toInt(), 1);
    }

    // An empty file, or any other content, is refused by name and left byte for byte as it was.
    void fichierNonSqliteRefuseIntact_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::newRow("vide") << QByteArray();
        QTest::newRow("texte") << QByteArray("ceci n'est pas une base\r\n");
        QTest::newRow("entete_tronquee") << QByteArray("SQLite form");
    }
    void fichierNonSqliteRefuseIntact()
    {
        QFETCH(QByteArray, contenu);
        const QString chemin = m_dir.filePath(QStringLiteral("autre.mdb"));
        QVERIFY(OutilsTest::ecrireOctets(chemin, contenu));
        try {
            const Base::Connexion c(Base::chaineConnexion(chemin));
            QFAIL("ouverte");
        } catch (const Erreur& e) {
            QVERIFY2(e.description().contains(chemin), qPrintable(e.description()));
        }
        QCOMPARE(OutilsTest::lireOctets(chemin), contenu);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("autre.mdb*")}, QDir::Files),
                 QStringList{QStringLiteral("autre.mdb")});
    }

    // The empty main database the build ships is a real SQLite file, which the check above lets through.
    void baseLivreeEstSqlite()
    {
        QCOMPARE(OutilsTest::lireOctets(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Bdio.mdb")).left(16),
                 QByteArray("SQLite format 3\0", 16));
    }

    // A new connection beside one that writes keeps the locks SQLite holds on the file: another process that opens
    // and closes the database does not take itself for its last user, so it leaves the journal in place, and what
    // the first connection commits afterwards reaches the file that every later reader sees.
    void verrousGardes()
    {
        const QString chemin = m_dir.filePath(QStringLiteral("verrous.mdb"));
        Base::creerFichierBase(chemin);
        const auto lire = [&chemin] {
            QProcess p;
            p.start(QStringLiteral("sqlite3"), {chemin, QStringLiteral("SELECT group_concat(x) FROM v;")});
            return p.waitForFinished(30000) && p.exitCode() == 0 ? p.readAllStandardOutput().trimmed() : QByteArray();
        };
        const Base::Connexion ecrit(chemin);
        ecrit.executer(QStringLiteral("CREATE TABLE v (x INTEGER)"));
        ecrit.executer(QStringLiteral("INSERT INTO v VALUES (1)"));
        {
            const Base::Connexion autre(chemin, Base::Acces::Lecture);
            QCOMPARE(autre.valeur(QStringLiteral("SELECT count(*) FROM v")).toInt(), 1);
        }
        const Base::Connexion encore(chemin);
        QCOMPARE(lire(), QByteArray("1"));
        QVERIFY(QFileInfo::exists(chemin + QStringLiteral("-wal")));
        ecrit.executer(QStringLiteral("INSERT INTO v VALUES (2)"));
        QVERIFY(QFileInfo::exists(chemin + QStringLiteral("-wal")));
        QCOMPARE(lire(), QByteArray("1,2"));
    }

    // A file picked by the user that is the database itself, under any spelling of its path or another name of the
    // same file (a hard link), is neither read,
    // copied nor replaced while connected: a reader's close would drop the engine's locks, a rename would leave the
    // connection writing into a file no longer there.
    void fichierDeLaBaseRefuse()
    {
        const QString chemin = m_dir.filePath(QStringLiteral("choisie.mdb"));
        const QString lien = m_dir.filePath(QStringLiteral("lien.txt"));
        Base::creerFichierBase(chemin);
        QVERIFY(QFile::link(chemin, lien));
        const QString second = m_dir.filePath(QStringLiteral("second.txt"));
        QCOMPARE(::link(QFile::encodeName(chemin).constData(), QFile::encodeName(second).constData()), 0);
        const QString autre = m_dir.filePath(QStringLiteral("copie.txt"));
        const std::vector<std::function<void(const QString&)>> usages = {
            [](const QString& f) { (void)Ansi::lireOctets(f); },
            [](const QString& f) { (void)Ansi::lireLignes(f); },
            [](const QString& f) { (void)Ansi::lireLignesToutesFins(f); },
            [](const QString& f) { (void)ChampsSepares::lireFichier(f); },
            [&autre](const QString& f) { Module6::CopierFichier(f, autre); },
            [&autre](const QString& f) {
                QVERIFY(FichierRemplace::remplacer(autre, "x"));
                Module6::CopierFichier(autre, f);
            },
        };
        {
            const Base::Connexion c(chemin);
            c.executer(QStringLiteral("CREATE TABLE v (x INTEGER)"));
            c.executer(QStringLiteral("INSERT INTO v VALUES (1)"));
            for (const QString& nom : {chemin, lien, second, m_dir.path() + QStringLiteral("/./choisie.mdb")}) {
                for (const auto& usage : usages) {
                    try {
                        usage(nom);
                        QFAIL(qPrintable(QStringLiteral("accepté : ") + nom));
                    } catch (const Erreur& e) {
                        QVERIFY2(e.description().contains(QStringLiteral("base de données ouverte")),
                                 qPrintable(e.description()));
                    }
                }
                QString erreur;
                QVERIFY(!FichierRemplace::remplacer(nom, "x", &erreur));
                QVERIFY2(erreur.contains(QStringLiteral("base de données ouverte")), qPrintable(erreur));
            }
            QVERIFY(!QFileInfo::exists(autre) || QFileInfo(autre).size() == 1);
            QVERIFY(QFileInfo::exists(chemin + QStringLiteral("-wal")));
            QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM v")).toInt(), 1);
        }
        // Closed, it is a file like any other.
        QVERIFY(Ansi::lireOctets(chemin).has_value());
    }

    // A connection opened while the disk has no room for its shared memory (a file size limit here) fails and leaves
    // no journal file beside the database. Ones left so by another program go at the next tidying, their content
    // kept, but never while another process is connected to the database.
    void journauxDUnDisquePlein()
    {
        const QString chemin = m_dir.filePath(QStringLiteral("plein.mdb"));
        const QString wal = chemin + QStringLiteral("-wal");
        const QString shm = chemin + QStringLiteral("-shm");
        Base::creerFichierBase(chemin);
        {
            const Base::Connexion c(chemin);
            c.executer(QStringLiteral("CREATE TABLE v (x INTEGER)"));
            c.executer(QStringLiteral("INSERT INTO v VALUES (1)"));
        }
        QVERIFY(!QFileInfo::exists(wal) && !QFileInfo::exists(shm));
        const auto limite = [](const std::function<void()>& f) {
            const LimiteTaille l(16384);
            QVERIFY(l.posee());
            f();
        };
        limite([&] { QVERIFY_THROWS_EXCEPTION(Erreur, Base::Connexion{chemin}); });
        QVERIFY(!QFileInfo::exists(wal));
        QVERIFY(!QFileInfo::exists(shm));

        const auto laisser = [&] {
            limite([&] {
                sqlite3* db = nullptr;
                sqlite3_open_v2(QFile::encodeName(chemin).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
                QVERIFY(sqlite3_exec(db, "SELECT count(*) FROM v", nullptr, nullptr, nullptr) != SQLITE_OK);
                sqlite3_close(db);
            });
            QVERIFY(QFileInfo::exists(wal) && QFileInfo::exists(shm));
        };
        laisser();
        {
            QProcess autre;
            autre.start(QStringLiteral("sqlite3"), {chemin});
            autre.write("SELECT count(*) FROM v;\n");
            QVERIFY(autre.waitForReadyRead(30000));
            QCOMPARE(autre.readAllStandardOutput().trimmed(), QByteArray("1"));
            QVERIFY(!Base::rangerJournaux(chemin));
            QVERIFY(QFileInfo::exists(wal) && QFileInfo::exists(shm));
            autre.write("SELECT count(*) FROM v;\n");
            QVERIFY(autre.waitForReadyRead(30000));
            QCOMPARE(autre.readAllStandardOutput().trimmed(), QByteArray("1"));
            autre.closeWriteChannel();
            QVERIFY(autre.waitForFinished(30000));
        }
        laisser();
        QVERIFY(Base::rangerJournaux(chemin));
        QVERIFY(!QFileInfo::exists(wal) && !QFileInfo::exists(shm));
        const Base::Connexion c(chemin, Base::Acces::Lecture);
        QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM v")).toInt(), 1);
    }

    void fichierAbsentNonCree()
    {
        const QString absent = m_dir.filePath("absent.mdb");
        QVERIFY_THROWS_EXCEPTION(Erreur, Base::Connexion{absent});
        QVERIFY(!QFile::exists(absent));
    }

    // Prepared once, run many times: values by position or by name, kept from one run to the next; a failed
    // run throws and the statement runs again afterwards.
    void requetePrepareeUneFois()
    {
        const Base::Connexion c(m_chemin);
        c.executer("CREATE TABLE r (id INTEGER PRIMARY KEY, nom TEXT, n INTEGER)");
        Base::Requete ins(c, "INSERT INTO r (id, nom, n) VALUES (:id, :nom, :n)");
        ins.lier(":id", 1).lier(":nom", "un").lier(":n", 10).executer();
        ins.lier(":id", 2).executer();
        ins.executer({3, "trois", 30});
        QVERIFY_THROWS_EXCEPTION(Erreur, ins.executer({3, "encore", 0}));
        ins.executer({4, "quatre", 40});
        QCOMPARE(ins.lignesTouchees(), 1);

        Base::Requete sel(c, "SELECT id, nom, n FROM r WHERE n >= ? ORDER BY id");
        QStringList lu;
        for (const int minimum : {0, 30}) {
            sel.executer({minimum});
            while (sel.suivant())
                lu << sel.valeur(0).toString() + sel.valeur("nom").toString() + sel.ligne().value("n").toString();
        }
        QCOMPARE(lu, (QStringList{"1un10", "2un10", "3trois30", "4quatre40", "3trois30", "4quatre40"}));
        QVERIFY_THROWS_EXCEPTION(Erreur, Base::Requete(c, "SELECT absente FROM r"));
        c.executer("DROP TABLE r");
    }

    // The model's rows, read in part, never hold a connection that is closing: no "still in use" warning,
    // whether the model is closed, reopened or destroyed. A statement that fails leaves the rows shown.
    void modeleGardeSaConnexion()
    {
        QTest::failOnWarning(QRegularExpression("still in use"));
        {
            const Base::Connexion c(m_chemin);
            c.executer("CREATE TABLE m (n INTEGER)");
            c.executer("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
                       "INSERT INTO m SELECT n FROM s");
        }
        {
            Base::ModeleRequete modele;
            QVERIFY_THROWS_EXCEPTION(Erreur, modele.afficher("SELECT 1"));
            modele.ouvrir(m_chemin, 2);
            modele.afficher("SELECT n FROM m WHERE n > ? ORDER BY n", {10});
            QCOMPARE(modele.data(modele.index(0, 0)).toInt(), 11);
            QVERIFY(modele.canFetchMore());
            modele.afficher("SELECT n FROM m ORDER BY n DESC");
            QVERIFY_THROWS_EXCEPTION(Erreur, modele.afficher("SELECT absente FROM m"));
            QCOMPARE(modele.data(modele.index(0, 0)).toInt(), 1000);
            modele.ouvrir(m_chemin);
            QCOMPARE(modele.rowCount(), 0);
            modele.afficher("SELECT n FROM m");
            QVERIFY(modele.canFetchMore());
        }
        const Base::Connexion c(m_chemin);
        c.executer("DROP TABLE m");
    }

private:
    QTemporaryDir m_dir;
    QString m_chemin;
};

QTEST_GUILESS_MAIN(TestBase)
#include "tst_base.moc"
