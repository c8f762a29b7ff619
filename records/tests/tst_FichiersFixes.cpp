/*
 * Checks the fixed-width line layouts of the patient and correspondence files. Writing pads each
 * value to its field width, reading splits a line of exactly the total width back into padded
 * values, and a value that does not fit makes ecrire throw an Erreur naming the field. Patient
 * lines are 80+40+20+8+1+5+1 = 155 characters; correspondence lines are 7+20+20 = 47.
 */
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "FichierPatients.h"

#include <QTest>

// The two layouts of the patient files: each value in its place on writing, each field cut at its place on
// reading, and what does not fit refused by name.
class TestFichiersFixes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patientEcrire()
    {
        const QString l = FichierPatients::ecrire({"DUPONT", "Jean", "A1", "15031950", "1", "75", "0"});
        // Text fields are left-justified with spaces: "DUPONT" plus 74 spaces fills the 80 of the
        // name, and "75" becomes "75   " in the five-character code.
        QCOMPARE(l, QString("DUPONT") + QString(74, u' ') + "Jean" + QString(36, u' ') + "A1" + QString(18, u' ') +
                        "15031950" + "1" + "75   " + "0");
        // Reading keeps the padding, so the round trip compares against left-justified values.
        QCOMPARE(FichierPatients::lire(l).value(),
                 (FichierPatients::Valeurs{QString("DUPONT").leftJustified(80), QString("Jean").leftJustified(40),
                                           QString("A1").leftJustified(20), "15031950", "1", "75   ", "0"}));
    }

    void patientLire_data()
    {
        QTest::addColumn<int>("longueur");
        QTest::addColumn<bool>("lue");
        // Only a line of exactly 155 characters is read; one short or one over gives no value.
        QTest::newRow("154") << 154 << false;
        QTest::newRow("155") << 155 << true;
        QTest::newRow("156") << 156 << false;
    }

    void patientLire()
    {
        QFETCH(int, longueur);
        QFETCH(bool, lue);
        QString l;
        // Cycling letters make neighbouring positions differ, so a field cut one place off fails
        // the comparisons below.
        for (int i = 0; i < longueur; ++i)
            l += QChar(u'a' + i % 26);
        const auto v = FichierPatients::lire(l);
        QCOMPARE(v.has_value(), lue);
        if (lue) {
            // Positions 141 to 148, 149, 150 to 154 and 155.
            QCOMPARE((*v)[FichierPatients::DateN], l.mid(140, 8));
            QCOMPARE((*v)[FichierPatients::Sexe], l.mid(148, 1));
            QCOMPARE((*v)[FichierPatients::CodeGeo], l.mid(149, 5));
            QCOMPARE((*v)[FichierPatients::Archiver], l.mid(154, 1));
        }
    }

    void correspondance()
    {
        const QString l = FichierCorrespondance::ecrire({"12", "A1", "ADM"});
        // The first field is right-justified to 7 ("     12"), the other two left-justified to 20.
        QCOMPARE(l, QString("     12A1") + QString(18, u' ') + "ADM" + QString(17, u' '));
        QCOMPARE(FichierCorrespondance::lire(l).value(),
                 (FichierCorrespondance::Valeurs{"     12", QString("A1").leftJustified(20),
                                                 QString("ADM").leftJustified(20)}));
        QVERIFY(!FichierCorrespondance::lire(l.left(46)));
        QVERIFY(!FichierCorrespondance::lire(l + " "));
    }

    void refus_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("valeur");
        QTest::newRow("sejour_de_8") << "IdSejour"
                                     << "12345678";
        QTest::newRow("identifiant_de_21") << "IdPat" << QString(21, u'9');
        QTest::newRow("tabulation") << "NumAdminSejour"
                                    << "A\tB";
    }

    void refus()
    {
        QFETCH(QString, champ);
        QFETCH(QString, valeur);
        FichierCorrespondance::Valeurs v{"1", "A", "B"};
        // Puts the row's value into the field whose kChamps name matches, keeping the other values
        // valid.
        for (int i = 0; i < FichierCorrespondance::NbChamps; ++i)
            if (champ == QLatin1String(FichierCorrespondance::kChamps[i].nom))
                v[i] = valeur;
        try {
            (void)FichierCorrespondance::ecrire(v);
            QFAIL("no error");
        } catch (const Erreur& e) {
            // The message must begin with that field's name, so each row checks that the right
            // field was refused.
            QVERIFY2(e.description().startsWith("le champ " + champ + " "), qPrintable(e.description()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFichiersFixes)
#include "tst_FichiersFixes.moc"
