#include "Fixture.h"
#include "ListePatients.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

class TestListePatients : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    static QStringList ids(const ListePatients& l)
    {
        QStringList r;
        for (int i = 0; i < l.rowCount(); ++i)
            r << l.idPat(i);
        return r;
    }
    // The identifiers as the database holds them.
    static QStringList cles(QStringList ids)
    {
        for (QString& id : ids)
            id = Fixture::idPat(id);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        f->remplir();
    }
    void cleanup() { f.reset(); }

    // Each step replaces the list (or sorts it); the last list is compared in order, or as a set when
    // the condition gives no order.
    void listes_data()
    {
        QTest::addColumn<QStringList>("etapes");
        QTest::addColumn<QStringList>("attendus");
        QTest::addColumn<bool>("ordonne");
        QTest::newRow("defaut") << QStringList{"defaut"} << QStringList{"A0003", "A0004", "A0001", "A0005"} << true;
        QTest::newRow("archives_coche") << QStringList{"archives:1"} << QStringList{"A0002"} << true;
        QTest::newRow("archives_decoche")
            << QStringList{"archives:1", "archives:0"} << QStringList{"A0003", "A0004", "A0001", "A0005"} << true;
        QTest::newRow("lettre_D_archives_compris")
            << QStringList{"lettre:D"} << QStringList{"A0004", "A0001", "A0002"} << true;
        QTest::newRow("lettre_tapee") << QStringList{"lettre:du"} << QStringList{"A0001", "A0002"} << true;
        QTest::newRow("recherche_nom") << QStringList{"recherche:ERNA"} << QStringList{"A0003"} << false;
        QTest::newRow("recherche_prenom_archive") << QStringList{"recherche:mari"} << QStringList{"A0002"} << false;
        QTest::newRow("recherche_idpat") << QStringList{"recherche:0004"} << QStringList{"A0004"} << false;
        QTest::newRow("recherche_daten") << QStringList{"recherche:1960"} << QStringList{"A0004"} << false;
        QTest::newRow("recherche_codegeo") << QStringList{"recherche:6900"} << QStringList{"A0002"} << false;
        QTest::newRow("recherche_vide_tout")
            << QStringList{"recherche:"} << QStringList{"A0001", "A0002", "A0003", "A0004", "A0005"} << false;
        QTest::newRow("pourcent_litteral") << QStringList{"recherche:50%"} << QStringList{"A0005"} << false;
        QTest::newRow("souligne_litteral") << QStringList{"recherche:_"} << QStringList{"A0005"} << false;
        QTest::newRow("guillemet_cherche") << QStringList{"recherche:\""} << QStringList{} << false;
        QTest::newRow("apostrophe_refusee")
            << QStringList{"lettre:D", "refus:d'a"} << QStringList{"A0004", "A0001", "A0002"} << true;
        QTest::newRow("tri_apres_recherche")
            << QStringList{"recherche:d", "tri:2"} << QStringList{"A0004", "A0001", "A0003", "A0002"} << true;
        QTest::newRow("tri_deux_fois_meme_sens")
            << QStringList{"archives:0", "tri:5", "tri:5"} << QStringList{"A0003", "A0004", "A0005", "A0001"} << true;
        QTest::newRow("tri_daten_annee_mois_jour")
            << QStringList{"archives:0", "tri:3"} << QStringList{"A0001", "A0004", "A0005", "A0003"} << true;
        QTest::newRow("tri_daten_inconnue_en_tete")
            << QStringList{"recherche:", "tri:3"} << QStringList{"A0002", "A0001", "A0004", "A0005", "A0003"} << true;
        QTest::newRow("filtre_apres_tri_ordre_nom")
            << QStringList{"tri:0", "lettre:D"} << QStringList{"A0004", "A0001", "A0002"} << true;
        // A patient saved meanwhile appears on a new reading, in the list's own condition and order.
        QTest::newRow("relire_garde_recherche_et_tri")
            << QStringList{"recherche:d", "tri:2", "ajout:DAVID", "ajout:MARTIN", "relire"}
            << QStringList{"A0004", "A0006", "A0001", "A0003", "A0002"} << true;
    }
    void listes()
    {
        QFETCH(QStringList, etapes);
        QFETCH(QStringList, attendus);
        QFETCH(bool, ordonne);
        ListePatients l(f->chaine());
        QAbstractItemModelTester testeur(&l);
        int ajouts = 0;
        l.ChargerPatients();
        for (const QString& e : etapes) {
            const QString arg = e.section(u':', 1);
            if (e.startsWith(QStringLiteral("archives")))
                l.filtrerArchives(arg == QStringLiteral("1"));
            else if (e.startsWith(QStringLiteral("lettre")))
                l.filtrerInitiale(arg);
            else if (e.startsWith(QStringLiteral("recherche")))
                QVERIFY(l.rechercher(arg));
            else if (e.startsWith(QStringLiteral("refus")))
                QVERIFY(!l.rechercher(arg));
            else if (e.startsWith(QStringLiteral("tri")))
                l.trier(arg.toInt());
            else if (e.startsWith(QStringLiteral("ajout")))
                f->patient(QStringLiteral("A%1").arg(++ajouts + 5, 4, 10, QLatin1Char('0')), arg, QStringLiteral("Bob"),
                           QStringLiteral("01012000"), 1, QStringLiteral("75000"), 0);
            else if (e == QLatin1String("relire"))
                l.relire();
        }
        QStringList obtenus = ids(l);
        if (!ordonne) {
            obtenus.sort();
            attendus.sort();
        }
        QCOMPARE(obtenus, cles(attendus));
    }

    // Within one year the months, then the days, decide; the sort reads the index of the dates rather than
    // sorting every row.
    void triDateN()
    {
        for (const auto& [id, date] : {std::pair{"C1", "31011980"},
                                       {"C2", "01021980"},
                                       {"C3", "15011980"},
                                       {"C4", "02121979"},
                                       {"C5", "01011981"}})
            f->patient(QString::fromLatin1(id), QStringLiteral("NOM"), QString(), QString::fromLatin1(date), 1,
                       QString(), 0);
        ListePatients l(f->chaine());
        l.filtrerInitiale(QStringLiteral("NOM"));
        l.trier(ListePatients::DateN);
        QCOMPARE(ids(l), cles({"C4", "C3", "C1", "C2", "C5"}));

        const ListePatients::Requete r =
            ListePatients::construire({ListePatients::Condition::Genre::Archiver, "0"}, ListePatients::DateN);
        QSqlQuery q = f->cx->executer(QStringLiteral("EXPLAIN QUERY PLAN ") + r.sql, r.valeurs);
        QString plan;
        while (q.next())
            plan += q.value(QStringLiteral("detail")).toString() + u'\n';
        QVERIFY2(plan.contains(QStringLiteral("PATIENT_DateN")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    }

    void dateAffichee_data()
    {
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<QString>("affiche");
        QTest::newRow("date_jjmmaaaa") << "A0001"
                                       << "15/03/1950";
        QTest::newRow("date_vide_00000000") << "A0002"
                                            << "00/00/0000";
    }
    void dateAffichee()
    {
        QFETCH(QString, idPat);
        QFETCH(QString, affiche);
        ListePatients l(f->chaine());
        QVERIFY(l.rechercher(idPat));
        QCOMPARE(l.rowCount(), 1);
        QCOMPARE(l.data(l.index(0, ListePatients::DateN)).toString(), affiche);
        QCOMPARE(l.headerData(ListePatients::DateN, Qt::Horizontal).toString(), QStringLiteral("DateN"));
    }

    // A failed query reports and leaves the previous list, its condition and its order in place.
    void echecGardeLaListe()
    {
        ListePatients l(f->chaine());
        l.filtrerInitiale(QStringLiteral("D"));
        const QStringList avant = ids(l);
        {
            Base::Connexion c(f->base);
            c.executer(QStringLiteral("ALTER TABLE PATIENT RENAME TO PATIENT_X"));
        }
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)l.rechercher(QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(Erreur, l.trier(ListePatients::Prenom));
        QCOMPARE(ids(l), avant);
        QVERIFY(l.condition().genre == ListePatients::Condition::Genre::Initiale);
        {
            Base::Connexion c(f->base);
            c.executer(QStringLiteral("ALTER TABLE PATIENT_X RENAME TO PATIENT"));
        }
        l.trier(ListePatients::Prenom);
        QCOMPARE(ids(l), cles({"A0004", "A0001", "A0002"}));
    }

    // Rows come as the view asks; a new list sees rows written meanwhile by another connection even
    // while the previous list still has rows to fetch.
    void lectureParties()
    {
        {
            Base::Connexion c(f->base);
            Base::Transaction t(c);
            for (int i = 0; i < 2000; ++i)
                c.executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, ?, 'X', '00000000', 1, '', 0)"),
                           {QStringLiteral("B%1").arg(i), QStringLiteral("NOM%1").arg(i, 4, 10, QLatin1Char('0'))});
            t.valider();
        }
        ListePatients l(f->chaine());
        l.ChargerPatients();
        QVERIFY(l.rowCount() < 2004);
        QVERIFY(l.canFetchMore());
        f->patient(QStringLiteral("A0000"), QStringLiteral("AAA"), QStringLiteral("Nouveau"),
                   QStringLiteral("00000000"), 1, QString(), 0);
        l.ChargerPatients();
        QCOMPARE(l.idPat(0), Fixture::idPat(QStringLiteral("A0000")));
    }
};

QTEST_GUILESS_MAIN(TestListePatients)
#include "tst_ListePatients.moc"
