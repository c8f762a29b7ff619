#include "Base.h"
#include "OutilsTest.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// A reading connection cannot change the database, whatever statement reaches it, nor make a file of its own.
class TestBaseLecture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A database of one table and one row, every connection to it closed again.
    QString creer(const QString& nom)
    {
        const QString chemin = m_dir.filePath(nom);
        Base::creerFichierBase(chemin);
        const Base::Connexion c(chemin);
        c.executer(QStringLiteral("CREATE TABLE T (a TEXT, b INTEGER)"));
        c.executer(QStringLiteral("INSERT INTO T VALUES ('x', 1)"));
        return chemin;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void ecriture_refusee_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("insert") << "INSERT INTO T VALUES ('y', 2)";
        QTest::newRow("update") << "UPDATE T SET a = 'z'";
        QTest::newRow("delete") << "DELETE FROM T";
        QTest::newRow("replace") << "REPLACE INTO T VALUES ('y', 2)";
        QTest::newRow("drop") << "DROP TABLE T";
        QTest::newRow("create") << "CREATE TABLE U (a)";
        QTest::newRow("create_temp") << "CREATE TEMP TABLE U (a)";
        QTest::newRow("alter") << "ALTER TABLE T ADD COLUMN c TEXT";
        QTest::newRow("index") << "CREATE INDEX T_a ON T (a)";
        QTest::newRow("journal_mode") << "PRAGMA journal_mode=DELETE";
        QTest::newRow("user_version") << "PRAGMA user_version=7";
        QTest::newRow("query_only_leve") << "PRAGMA query_only=0";
        QTest::newRow("vacuum") << "VACUUM";
        QTest::newRow("begin_immediate") << "BEGIN IMMEDIATE";
    }

    void ecriture_refusee()
    {
        QFETCH(QString, sql);
        const QString chemin = creer(QStringLiteral("%1.db").arg(QTest::currentDataTag()));
        const QByteArray avant = OutilsTest::lireOctets(chemin);
        {
            const Base::Connexion c(chemin, Base::Acces::Lecture);
            QVERIFY_THROWS_EXCEPTION(Erreur, c.executer(sql));
            // Nothing changed for the connection itself either.
            QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM T WHERE a = 'x'")).toInt(), 1);
            QVERIFY_THROWS_EXCEPTION(Erreur, c.executer(QStringLiteral("INSERT INTO T VALUES ('y', 2)")));
        }
        QCOMPARE(OutilsTest::lireOctets(chemin), avant);
    }

    // ATTACH and VACUUM INTO would create a file beside the database.
    void aucun_fichier_cree_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("attach") << "ATTACH DATABASE ? AS autre";
        QTest::newRow("vacuum_into") << "VACUUM INTO ?";
    }

    void aucun_fichier_cree()
    {
        QFETCH(QString, sql);
        const QString chemin = creer(QStringLiteral("source_%1.db").arg(QTest::currentDataTag()));
        const QString cible = m_dir.filePath(QStringLiteral("cible_%1.db").arg(QTest::currentDataTag()));
        const Base::Connexion c(chemin, Base::Acces::Lecture);
        QVERIFY_THROWS_EXCEPTION(Erreur, c.executer(sql, {cible}));
        QVERIFY(!QFile::exists(cible));
    }

    // The reads the program makes: rows, a table's description, the schema catalogue, a recursive query.
    void lecture_permise()
    {
        const QString chemin = creer(QStringLiteral("lecture.db"));
        const Base::Connexion c(chemin, Base::Acces::Lecture);
        QCOMPARE(c.valeur(QStringLiteral("SELECT a || b FROM T")).toString(), QStringLiteral("x1"));
        QCOMPARE(c.db().record(QStringLiteral("T")).count(), 2);
        QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toInt(), 1);
        QCOMPARE(c.valeur(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                                         "SELECT sum(i) FROM n"))
                     .toInt(),
                 6);
        QCOMPARE(c.valeur(QStringLiteral("SELECT 'Hélène' LIKE 'hél%'")).toInt(), 1);
        QCOMPARE(c.acces(), Base::Acces::Lecture);
    }

    // Once the last connection has gone, a WAL database has no journal files left; a reading connection opens it
    // all the same, and leaves its journal mode alone.
    void base_wal_sans_autre_connexion()
    {
        const QString chemin = creer(QStringLiteral("wal.db"));
        QVERIFY(!QFile::exists(chemin + QStringLiteral("-wal")));
        const QByteArray avant = OutilsTest::lireOctets(chemin);
        {
            const Base::Connexion c(chemin, Base::Acces::Lecture);
            QCOMPARE(c.valeur(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
            QCOMPARE(c.valeur(QStringLiteral("SELECT a FROM T")).toString(), QStringLiteral("x"));
        }
        QCOMPARE(OutilsTest::lireOctets(chemin), avant);
    }

    // A database in the rollback journal mode stays in it: opening for reading is no write.
    void mode_de_journal_garde()
    {
        const QString chemin = m_dir.filePath(QStringLiteral("rollback.db"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(chemin).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE T (a); INSERT INTO T VALUES (1);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        const QByteArray avant = OutilsTest::lireOctets(chemin);
        {
            const Base::Connexion c(chemin, Base::Acces::Lecture);
            QCOMPARE(c.valeur(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        }
        QCOMPARE(OutilsTest::lireOctets(chemin), avant);
    }

    void fichier_absent_non_cree()
    {
        const QString absent = m_dir.filePath(QStringLiteral("absent.db"));
        QVERIFY_THROWS_EXCEPTION(Erreur, Base::Connexion(absent, Base::Acces::Lecture));
        QVERIFY(!QFile::exists(absent));
    }
};

QTEST_GUILESS_MAIN(TestBaseLecture)
#include "tst_BaseLecture.moc"
