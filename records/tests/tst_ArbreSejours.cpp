/*
 * Checks the tree that ArbreSejours builds from the fixture's database: the stay, movement, entry
 * and exit nodes listed for a patient, and the summary nodes listed under a movement key. Each
 * test gets a freshly filled Fixture, and every ArbreSejours is built anew on its connection
 * string, so rows a test adds before reading are seen.
 */
#include "ArbreSejours.h"
#include "Fixture.h"

#include <QTest>

using Genre = ArbreSejours::Genre;

class TestArbreSejours : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    [[nodiscard]] ArbreSejours arbre() const { return ArbreSejours(f->chaine()); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        // The expected nodes and texts below rest on what remplir stores; changing the fixture's
        // data changes them.
        f->remplir();
    }
    void cleanup() { f.reset(); }

    // Two stays of two movements each: every key, parent, text and picture, the counter across stays,
    // a type 6 stay under the label of type 2, blank entry mode, an open movement.
    void sejoursEtMouvements()
    {
        const ArbreSejours a = arbre();
        const auto sejours = a.sejours(Fixture::idPat(QStringLiteral("A0001")));
        const ArbreSejours::Resultat r = a.RemplirSejours(sejours);
        QVERIFY(!r.erreur);
        // Stay keys are "s$" then the stay number right-aligned on seven characters: 2 gets six
        // blanks before it, 10 gets five.
        const QString s2 = QStringLiteral("s$      2"), s10 = QStringLiteral("s$     10");
        const QString mA = "m$" + f->mvtA, mB = "m$" + f->mvtB, mC = "m$" + f->mvtC, mD = "m$" + f->mvtD;
        const QString aucune = QStringLiteral("Aucune information complémentaire");
        // Expected in display order: each stay, then each of its movements followed by its entry
        // and exit. The number after "1m" or "2m" counts movements across both stays (0 to 3), so
        // mvtC under stay 10 gets 2. mvtB has no entry, so its two nodes have no "$" suffix and
        // the picture "i". mvtC is still open, so its exit prints empty.
        const std::vector<ArbreSejours::Noeud> attendus = {
            {s2,
             {},
             "Hospitalisation complète ou de semaine (n° SSR       2 ,n° Admin. Séjour ADM002 )",
             "s",
             Genre::Sejour},
            {mA, s2, "Mvt à l'Unité Médicale (U01 )", "m", Genre::Mouvement},
            {"1m0$" + f->mvtA, mA, "du 02/01/2006, Mode: 8 - 1", "in", Genre::Entree},
            {"2m0$" + f->mvtA, mA, "au 15/01/2006, Mode: 6 - 2", "out", Genre::Sortie},
            {mB, s2, "Mvt à l'Unité Médicale (U02 )", "m", Genre::Mouvement},
            {"3m1", mB, aucune, "i", Genre::SansEntree},
            {"4m1", mB, aucune, "i", Genre::SansEntree},
            {s10, {}, "Hospitalisation de jour (n° SSR      10 ,n° Admin. Séjour ADM10 )", "s", Genre::Sejour},
            {mC, s10, "Mvt à l'Unité Médicale (U03 )", "m", Genre::Mouvement},
            {"1m2$" + f->mvtC, mC, "du 20/12/2006, Mode: 6 - 2", "in", Genre::Entree},
            {"2m2$" + f->mvtC, mC, "au , Mode:  - ", "out", Genre::Sortie},
            {mD, s10, "Mvt à l'Unité Médicale (U04 )", "m", Genre::Mouvement},
            {"1m3$" + f->mvtD, mD, "du 05/01/2007, Mode: 7 - 3", "in", Genre::Entree},
            {"2m3$" + f->mvtD, mD, "au 31/01/2007, Mode: 8 - 4", "out", Genre::Sortie},
        };
        // Sizes first, so the loop below never indexes past r.noeuds.
        QCOMPARE(r.noeuds.size(), attendus.size());
        for (size_t i = 0; i < attendus.size(); ++i) {
            QCOMPARE(r.noeuds[i].cle, attendus[i].cle);
            QCOMPARE(r.noeuds[i].parent, attendus[i].parent);
            QCOMPARE(r.noeuds[i].texte, attendus[i].texte);
            QCOMPARE(r.noeuds[i].image, attendus[i].image);
            QVERIFY(r.noeuds[i].genre == attendus[i].genre);
        }
        QVERIFY(a.sejours(Fixture::idPat(QStringLiteral("A0004"))).empty());
    }

    void resumes_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QStringList>("attendus");
        // Week 52 of 2006 comes before week 01 of 2007, the order of the dates, although the
        // stored text "012007" sorts before "522006".
        QTest::newRow("semaine_52_2006_avant_01_2007")
            << "m$" + Fixture::idMvt(10, "U03 ", "20122006", "6", "2", {}, {}, {})
            << QStringList{"Rhs du 25/12/2006 (522006) [CMC=02/GHJ=456/CR=01]",
                           "Rhs du 01/01/2007 (012007) [CMC=01/GHJ=123/CR=00]"};
        QTest::newRow("mouvement_sans_resume")
            << "m$" + Fixture::idMvt(10, "U04 ", "05012007", "7", "3", "31012007", "8", "4") << QStringList{};
        QTest::newRow("sejour_rien") << "s$     10" << QStringList{};
    }
    void resumes()
    {
        QFETCH(QString, cle);
        QFETCH(QStringList, attendus);
        const ArbreSejours::Resultat r = arbre().resumes(cle);
        QVERIFY(!r.erreur);
        QStringList textes;
        for (const auto& n : r.noeuds) {
            QCOMPARE(n.parent, cle);
            QCOMPARE(n.image, QStringLiteral("r"));
            textes << n.texte;
        }
        QCOMPARE(textes, attendus);
        // The summary key is "r$", the movement identifier (the key without "m$"), "#", then the
        // stored week and the seven characters stored with it, as the key at the end of
        // semaineSansLundi also shows.
        if (!r.noeuds.empty())
            QCOMPARE(r.noeuds.front().cle, QStringLiteral("r$") + cle.mid(2) + QStringLiteral("#5220060011111"));
    }

    // A stored week that gives no Monday (a week its year lacks, as an imported file can carry) is shown
    // with its stored week, and the summaries after it are still listed.
    void semaineSansLundi()
    {
        // Week 53 of 2005 and week 00 of 2008 name no Monday; the second also has no CMC, GHJ or
        // CR.
        f->resume(f->mvtC, QStringLiteral("532005"), QStringLiteral("1111111"), QStringLiteral("03"),
                  QStringLiteral("789"), QStringLiteral("02"));
        f->resume(f->mvtC, QStringLiteral("002008"), QStringLiteral("1000000"), {}, {}, {});
        const ArbreSejours::Resultat r = arbre().resumes("m$" + f->mvtC);
        QVERIFY(!r.erreur);
        QStringList textes;
        for (const auto& n : r.noeuds)
            textes << n.texte;
        // Such a week is printed as stored in place of a date, and the list still runs from 2005
        // to 2008 around the two summaries that remplir gave mvtC.
        QCOMPARE(textes, (QStringList{"Rhs du 532005 (532005) [CMC=03/GHJ=789/CR=02]",
                                      "Rhs du 25/12/2006 (522006) [CMC=02/GHJ=456/CR=01]",
                                      "Rhs du 01/01/2007 (012007) [CMC=01/GHJ=123/CR=00]",
                                      "Rhs du 002008 (002008) [CMC=/GHJ=/CR=]"}));
        QCOMPARE(r.noeuds.front().cle, QStringLiteral("r$") + f->mvtC + QStringLiteral("#5320051111111"));
    }
};

QTEST_GUILESS_MAIN(TestArbreSejours)
#include "tst_ArbreSejours.moc"
