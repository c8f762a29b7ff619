/*
 * Qt Test cases for Module6::RapportBase, which takes a connection string and returns the text of
 * counts from the database. The text of each case is compared whole with one built from a template
 * filled with eleven numbers. A missing file, a missing RHS table or an empty path must throw
 * Erreur without creating the database. init() makes a new folder with a "bd" subfolder for each
 * case.
 */
#include "Base.h"
#include "Erreur.h"
#include "Rapport.h"
#include "Schema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestRapport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The name is in lower case; the report shows the path in upper case.
        m_base = m_dir->path() + "/bd/bdio.mdb";
        QVERIFY(QDir().mkpath(m_dir->path() + "/bd"));
    }

    void rapport_data()
    {
        QTest::addColumn<bool>("rempli");
        QTest::addColumn<QList<int>>("nombres");
        QTest::newRow("base_vide") << false << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Five patients, two of them archived, one of Sexe 1 and two of Sexe 2. Seven stays, with
        // TypeActiv 1 to 4 once each. Three movements and two RHS rows.
        QTest::newRow("base_remplie") << true << QList<int>{5, 2, 1, 2, 7, 1, 1, 1, 1, 3, 2};
    }

    void rapport()
    {
        QFETCH(bool, rempli);
        QFETCH(QList<int>, nombres);
        Schema::creerBaseCourante(m_base);
        if (rempli) {
            Base::Connexion c(m_base);
            // Sexe 0 and 3 count among the patients only; TypeActiv 5 to 8 among the stays only.
            const QList<QPair<int, int>> patients = {{1, 0}, {2, 1}, {2, 0}, {0, 1}, {3, 0}};
            for (int i = 0; i < patients.size(); ++i)
                c.executer("INSERT INTO PATIENT (IdPat, Sexe, Archiver) VALUES (?, ?, ?)",
                           {QString::number(i), patients[i].first, patients[i].second});
            const QList<int> types = {1, 2, 3, 4, 5, 8, 6};
            for (int i = 0; i < types.size(); ++i)
                c.executer("INSERT INTO SEJOUR (IdSejour, TypeActiv) VALUES (?, ?)", {QString::number(i), types[i]});
            for (const char* m : {"a", "b", "c"})
                c.executer("INSERT INTO MVT (IdMvt) VALUES (?)", {m});
            for (const char* s : {"012007", "022007"})
                c.executer("INSERT INTO RHS (IdMvt, NumSem) VALUES ('a', ?)", {s});
        }
        const QString attendu = QStringLiteral("> Base de données en cours : '%1'\r\n"
                                               "================================================================\r\n"
                                               "> Nombre de Patients présent: %2\r\n"
                                               "  \\ Archiver : %3\r\n"
                                               "  \\ de Sexe Masculin : %4\r\n"
                                               "  \\ de Sexe Féminin : %5\r\n"
                                               "\r\n"
                                               "> Nombre de Séjours présent : %6\r\n"
                                               "  \\ en Hospitalisation Complète/de Semaine : %7\r\n"
                                               "  \\ en Hospitalisation de Jour : %8\r\n"
                                               "  \\ en Hospitalisation de Nuit : %9\r\n"
                                               "  \\ en Traitements et Cures Ambulatoires : %10\r\n"
                                               "\r\n"
                                               "> Nombre de Mouvements présent : %11\r\n"
                                               "\r\n"
                                               "> Nombre de Résumés Hebdomadaires Standardisés présent : %12\r\n");
        // %1 gets the path. Each later arg() fills the lowest marker still present, so the numbers
        // go to %2 through %12 in list order.
        QString texte = attendu.arg(m_base.toUpper());
        for (int n : nombres)
            texte = texte.arg(n);
        QCOMPARE(Module6::RapportBase(Base::chaineConnexion(m_base)), texte);
    }

    void baseIllisible_data()
    {
        QTest::addColumn<QString>("cas");
        QTest::newRow("base_absente") << "absente";
        QTest::newRow("table_absente") << "sans_rhs";
        QTest::newRow("chaine_vide") << "vide";
    }

    void baseIllisible()
    {
        QFETCH(QString, cas);
        if (cas == "sans_rhs") {
            Schema::creerBaseCourante(m_base);
            // The base is built, then RHS is dropped, so only the RHS count can fail.
            Base::Connexion(m_base).executer("DROP TABLE RHS");
        }
        // "vide" gives a connection string built from an empty path.
        const QString chaine = cas == "vide" ? Base::chaineConnexion(QString()) : Base::chaineConnexion(m_base);
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)Module6::RapportBase(chaine));
        // Only the "sans_rhs" case created the file; failing calls create none.
        QCOMPARE(QFile::exists(m_base), cas == "sans_rhs");
    }
};

QTEST_GUILESS_MAIN(TestRapport)
#include "tst_rapport.moc"
