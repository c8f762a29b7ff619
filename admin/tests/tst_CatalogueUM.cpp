/*
 * Tests CatalogueUM against a database made fresh for each test. init creates and opens the
 * database and stores two units out of alphabetical order; cleanup releases it. Each test opens
 * its own CatalogueUM on that database and checks what it returns, what it tells through the test
 * interlocutor, and what the UM table holds afterwards, read back by table() in insertion order.
 * Ajouter writes the stored form of the code and description back into the caller's strings, and
 * every refusal or failure must leave the table unchanged.
 */
#include "Base.h"
#include "CatalogueUM.h"
#include "DossierProgramme.h"
#include "Erreur.h"
#include "FauxGroupeur.h"

#include <QtTest>

namespace {

using Unites = QList<QPair<QString, QString>>;

} // namespace

class TestCatalogueUM : public QObject
{
    Q_OBJECT

    std::unique_ptr<DossierProgramme> m_p;

    // The units as stored, in the table's order.
    Unites table() const
    {
        Unites u;
        // Here rowid order is insertion order, so the tests can check that the catalogue keeps the
        // table's order rather than sorting.
        QSqlQuery q = m_p->cx->executer(QStringLiteral("SELECT Um, LibelleUm FROM UM ORDER BY rowid"));
        while (q.next())
            u << qMakePair(q.value(0).toString(), q.value(1).toString());
        return u;
    }

private Q_SLOTS:
    void init()
    {
        m_p = std::make_unique<DossierProgramme>();
        m_p->creerBase();
        m_p->ouvrirBase();
        // Stored out of alphabetical order; one without description.
        m_p->cx->executer(QStringLiteral("INSERT INTO UM (Um, LibelleUm) VALUES ('U2  ', 'Soins'), ('U1  ', NULL)"));
    }
    void cleanup() { m_p.reset(); }

    void liste_dans_l_ordre_de_la_table()
    {
        CatalogueUM c;
        c.Connection(m_p->chaine());
        const auto unites = c.RemplirListeUM();
        QCOMPARE(unites.size(), size_t(2));
        QCOMPARE(unites[0].code, QStringLiteral("U2  "));
        QCOMPARE(unites[0].libelle, QStringLiteral("Soins"));
        QCOMPARE(unites[1].code, QStringLiteral("U1  "));
        QCOMPARE(unites[1].libelle, QString());
    }

    void connexion_sur_une_base_absente()
    {
        CatalogueUM c;
        const QString absente = m_p->chemin(QStringLiteral("Bd/Absente.mdb"));
        // Connecting to a missing file must throw, leave the catalogue closed and not create the
        // file.
        QVERIFY_THROWS_EXCEPTION(Erreur, c.Connection(Base::chaineConnexion(absente)));
        QVERIFY(!c.ouvert());
        QVERIFY(!QFile::exists(absente));
    }

    void ajouter_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("codeStocke");
        QTest::addColumn<QString>("libelleStocke");
        // Each row gives the code and description typed, then what both must hold after Ajouter.
        // Example: "A1" is padded with two spaces to "A1  ", and an empty description is stored as
        // one blank.
        QTest::newRow("code_court_complete")
            << "A1" << QString::fromUtf8("Rééducation") << "A1  " << QString::fromUtf8("Rééducation");
        QTest::newRow("quatre_caracteres") << "ABCD"
                                           << "x"
                                           << "ABCD"
                                           << "x";
        QTest::newRow("description_vide_un_blanc") << "B2"
                                                   << ""
                                                   << "B2  "
                                                   << " ";
        // Quotes and SQL text in both fields are stored exactly as typed, and the table still
        // counts three rows, so nothing in them ran as a statement.
        QTest::newRow("apostrophe_liee") << "C'1"
                                         << "L'Hôpital'); DROP TABLE UM; --"
                                         << "C'1 "
                                         << "L'Hôpital'); DROP TABLE UM; --";
    }

    void ajouter()
    {
        QFETCH(QString, code);
        QFETCH(QString, libelle);
        QFETCH(QString, codeStocke);
        QFETCH(QString, libelleStocke);
        CatalogueUM c;
        c.Connection(m_p->chaine());
        InterlocuteurTest i;
        QVERIFY(c.Ajouter(code, libelle, i));
        QVERIFY(i.messages.empty());
        // The fields show what is stored.
        QCOMPARE(code, codeStocke);
        QCOMPARE(libelle, libelleStocke);
        QCOMPARE(table().last(), qMakePair(codeStocke, libelleStocke));
        // The two units of init plus the new one.
        QCOMPARE(table().size(), 3);
    }

    void ajout_refuse_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("cinq_caracteres") << "ABCDE" << CatalogueUM::kTropLong;
        // A unit of four blanks would show as an empty row and could be chosen on no card.
        QTest::newRow("code_vide") << "" << CatalogueUM::kCodeVide;
        QTest::newRow("code_blanc") << "   " << CatalogueUM::kCodeVide;
        // Duplicates are found after padding and regardless of case: "U1", "u2" and "U1  " each
        // match a stored unit.
        QTest::newRow("doublon") << "U1" << CatalogueUM::kDejaSaisie;
        QTest::newRow("doublon_autre_casse") << "u2" << CatalogueUM::kDejaSaisie;
        QTest::newRow("doublon_complete") << "U1  " << CatalogueUM::kDejaSaisie;
    }

    void ajout_refuse()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        CatalogueUM c;
        c.Connection(m_p->chaine());
        InterlocuteurTest i;
        QString libelle = QStringLiteral("Autre");
        const Unites avant = table();
        QVERIFY(!c.Ajouter(code, libelle, i));
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages[0].texte, message);
        QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
        QCOMPARE(i.messages[0].icone, Icone::Information);
        // A refused code leaves the table exactly as it was.
        QCOMPARE(table(), avant);
    }

    // A failure other than the table's key is told with its number and description.
    void ajout_en_echec()
    {
        // The trigger makes every insert fail with SQLite's integer overflow error, a failure
        // unrelated to the key. Ajouter must report it as "Erreur 1" followed by the engine's
        // text.
        m_p->cx->executer(
            QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON UM BEGIN SELECT abs(-9223372036854775807 - 1); END"));
        CatalogueUM c;
        c.Connection(m_p->chaine());
        InterlocuteurTest i;
        QString code = QStringLiteral("Z9");
        QString libelle;
        QVERIFY(!c.Ajouter(code, libelle, i));
        QCOMPARE(i.messages.size(), size_t(1));
        QVERIFY2(i.messages[0].texte.startsWith(QStringLiteral("Erreur 1\r\n")), qPrintable(i.messages[0].texte));
        QVERIFY(i.messages[0].texte.contains(QStringLiteral("integer overflow")));
        // Still only the two units of init: the failed insert left nothing behind.
        QCOMPARE(table().size(), 2);
    }

    void supprimer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("supprimes");
        QTest::addColumn<QStringList>("restent");
        // Deletion matches the code padded and regardless of case and returns the stored codes it
        // removed; an unknown code removes nothing and returns an empty list.
        QTest::newRow("code_tel_que_stocke") << "U1  " << QStringList{"U1  "} << QStringList{"U2  "};
        QTest::newRow("code_court_complete") << "U2" << QStringList{"U2  "} << QStringList{"U1  "};
        QTest::newRow("autre_casse") << "u2" << QStringList{"U2  "} << QStringList{"U1  "};
        QTest::newRow("aucune_unite") << "U9" << QStringList{} << QStringList{"U2  ", "U1  "};
    }

    void supprimer()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, supprimes);
        QFETCH(QStringList, restent);
        CatalogueUM c;
        c.Connection(m_p->chaine());
        QCOMPARE(c.SupprimerUM(code), supprimes);
        QStringList codes;
        for (const auto& u : table())
            codes << u.first;
        QCOMPARE(codes, restent);
    }

    void suppression_sans_connexion()
    {
        CatalogueUM c;
        // Without Connection the catalogue deletes nothing and returns an empty list.
        QVERIFY(c.SupprimerUM(QStringLiteral("U1")).isEmpty());
        QCOMPARE(table().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueUM)
#include "tst_CatalogueUM.moc"
