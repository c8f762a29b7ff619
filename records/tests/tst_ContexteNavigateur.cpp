/*
 * Tests how ContexteNavigateur::lire turns the navigator's two node texts into a node type and
 * stay, movement and summary keys for a given patient, and how ActionsNavigateur checks a patient
 * and moves a stay to another patient. The lire rows cover each node shape, and deplacer runs on a
 * database that a Fixture fills.
 */
#include "ContexteNavigateur.h"
#include "Fixture.h"

#include <QTest>

class TestContexteNavigateur : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lire_data()
    {
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sejour");
        QTest::addColumn<QString>("mouvement");
        QTest::addColumn<QString>("resume");
        const QString mvt = Fixture::idMvt(2, "U01 ", "02012006", "8", "1", "15012006", "6", "2");
        // The type is the text before "$", or the whole text when there is none; with no "$", as
        // in "3m1", every key stays empty.
        QTest::newRow("aucun_noeud") << ""
                                     << ""
                                     << "s"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("sejour") << "s$    123"
                                << ""
                                << "s"
                                << "    123"
                                << ""
                                << "";
        QTest::newRow("mouvement_et_son_sejour") << "m$" + mvt << "s$      2"
                                                 << "m"
                                                 << "      2" << mvt << "";
        // The stay key comes only from text3: the movement key holds stay 2, yet with an empty
        // text3 the stay stays empty.
        QTest::newRow("mouvement_sans_cle_de_sejour") << "m$" + mvt << ""
                                                      << "m"
                                                      << "" << mvt << "";
        // A summary node splits at "#": the movement key before it, the summary number after it.
        QTest::newRow("resume") << "r$" + mvt + "#5220060011111"
                                << "s$      2"
                                << "r"
                                << "" << mvt << "5220060011111";
        // The type is only the leading character "1", and no key is read from the text after "$".
        QTest::newRow("entree") << "1m0$" + mvt << ""
                                << "1"
                                << ""
                                << ""
                                << "";
        QTest::newRow("sans_entree") << "3m1"
                                     << ""
                                     << "3"
                                     << ""
                                     << ""
                                     << "";
    }
    void lire()
    {
        QFETCH(QString, text2);
        QFETCH(QString, text3);
        QFETCH(QString, type);
        QFETCH(QString, sejour);
        QFETCH(QString, mouvement);
        QFETCH(QString, resume);
        // The patient is passed in and expected back unchanged in every row.
        const ContexteNavigateur c = ContexteNavigateur::lire(QStringLiteral("A0001"), text2, text3);
        QCOMPARE(c.patient, QStringLiteral("A0001"));
        QCOMPARE(c.type, type);
        QCOMPARE(c.sejour, sejour);
        QCOMPARE(c.mouvement, mouvement);
        QCOMPARE(c.resume, resume);
    }

    // A stay moves with its movements and summaries; a stay deleted meanwhile moves nothing.
    void deplacer()
    {
        Fixture f;
        f.remplir();
        QVERIFY(ActionsNavigateur::patientExiste(*f.cx, Fixture::idPat(QStringLiteral("A0004"))));
        QVERIFY(!ActionsNavigateur::patientExiste(*f.cx, QStringLiteral("DUPONT")));
        // Both an unknown name and an empty string report no patient.
        QVERIFY(!ActionsNavigateur::patientExiste(*f.cx, QString()));
        QCOMPARE(ActionsNavigateur::deplacerSejour(*f.cx, Fixture::sejour(10), Fixture::idPat(QStringLiteral("A0004"))),
                 1);
        QCOMPARE(f.cx->valeur(QStringLiteral("SELECT NumAdmin FROM SEJOUR WHERE IdSejour = ?"), {Fixture::sejour(10)})
                     .toString(),
                 Fixture::idPat(QStringLiteral("A0004")));
        // trim ignores blanks around the stored number; after the move, A0001 has exactly one stay
        // left.
        QCOMPARE(f.cx->valeur(QStringLiteral("SELECT count(*) FROM SEJOUR WHERE trim(NumAdmin) = 'A0001'")).toInt(), 1);
        // The result counts the stays moved: a stay that no longer exists gives 0.
        QCOMPARE(ActionsNavigateur::deplacerSejour(*f.cx, Fixture::sejour(99), Fixture::idPat(QStringLiteral("A0004"))),
                 0);
    }
};

QTEST_MAIN(TestContexteNavigateur)
#include "tst_ContexteNavigateur.moc"
