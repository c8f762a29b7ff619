/*
 * Tests the Module6 conversions between record structs (FicheSM, EnrPatient) and their fixed-size
 * arrays (TableauSM, TableauPatient), and the bounds check of Tableau1. A round trip must put each
 * field back where it came from. Index 0 of a TableauSM is never written by the conversion, and
 * fields with no place in the array are left alone. The patient identifier is padded or cut to
 * exactly 20 characters. Tableau1 is indexed from 1, and an index outside 1 to its size throws
 * Erreur.
 */
#include "Fiches.h"

#include <QTest>

class TstFiches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ficheSM_allerRetour();
    void patient_identifiant_data();
    void patient_identifiant();
    void indice_hors_bornes();
};

void TstFiches::ficheSM_allerRetour()
{
    FicheSM f;
    f.TypeActiv = "1";
    f.NumAdminSejour = QString("ADM1").rightJustified(20);
    f.IdSejour = "     42";
    f.Um = "U1  ";
    f.DateEnt = "02012006";
    f.ModeEnt = "8";
    f.Provenance = "1";
    f.DateSor = "";
    f.ModeSor = " ";
    f.Destination = "";
    f.IdMvt = "     42U1  0201200681   ";
    f.Opt2 = "note";

    TableauSM t;
    // Index 0 holds a marker that the conversion must leave in place.
    t[0] = "garde";
    Module6::FicheSMVersTableau(f, t);
    // Each member lands at its own index (a swapped pair would show here).
    const QStringList attendu = {"garde", "02012006", "",  "",  f.IdMvt, "     42",
                                 "8",     " ",        "1", "1", "U1  ",  f.NumAdminSejour};
    for (int i = 0; i <= 11; ++i)
        QCOMPARE(t[i], attendu[i]);

    FicheSM g;
    g.Opt2 = "autre note";
    Module6::TableauVersFicheSM(t, g);
    // Opt2 has no place in the array, so the target keeps its own value.
    QCOMPARE(g.Opt2.toString(), QString("autre note"));
    g.Opt2 = f.Opt2;
    QCOMPARE(g.DateEnt, f.DateEnt);
    QCOMPARE(g.IdMvt, f.IdMvt);
    QCOMPARE(g.NumAdminSejour, f.NumAdminSejour);
    QCOMPARE(g.Provenance, f.Provenance);
    QCOMPARE(g.ModeEnt, f.ModeEnt);
    Module6::FicheSMVersTableau(g, t);
    // Converting again still leaves index 0 alone.
    QCOMPARE(t[0], QString("garde"));
}

void TstFiches::patient_identifiant_data()
{
    QTest::addColumn<QString>("donne");
    QTest::addColumn<QString>("idPat");
    // Five characters are padded with blanks to 20.
    QTest::newRow("cinq_caracteres") << "AB123"
                                     << "AB123               ";
    // Twenty-three characters are cut to the first 20.
    QTest::newRow("vingt_trois_caracteres") << "12345678901234567890XYZ"
                                            << "12345678901234567890";
    // An empty identifier becomes 20 blanks.
    QTest::newRow("vide") << "" << QString(20, ' ');
}

void TstFiches::patient_identifiant()
{
    QFETCH(QString, donne);
    QFETCH(QString, idPat);
    TableauPatient t;
    t[0] = "DUPONT";
    t[1] = "Jean";
    t[2] = "01/02/1950";
    t[3] = "1";
    t[4] = "75001";
    t[5] = donne;
    t[6] = "0";
    EnrPatient p;
    Module6::TableauVersPatient(t, p);
    QCOMPARE(p.IdPat.texte(), idPat);
    QCOMPARE(p.Nom, QString("DUPONT"));
    QCOMPARE(p.DateN, QString("01/02/1950"));
    QCOMPARE(p.CodeGeo, QString("75001"));

    TableauPatient u;
    Module6::PatientVersTableau(p, u);
    QCOMPARE(u[5], idPat);
    t[5] = idPat;
    // Every other field comes back unchanged; only index 5 differs, by the padding or cut.
    QVERIFY(u == t);
}

void TstFiches::indice_hors_bornes()
{
    Tableau1<int, 3> a;
    a[1] = 7;
    a[3] = 9;
    // begin() points at element 1, the first valid index.
    QCOMPARE(*a.begin(), 7);
    // Both 0 and one past the size are out of bounds.
    QVERIFY_THROWS_EXCEPTION(Erreur, (void)a[0]);
    QVERIFY_THROWS_EXCEPTION(Erreur, (void)a[4]);
    try {
        (void)a[4];
    } catch (const Erreur& e) {
        // The test expects error number 9 for an index out of bounds.
        QCOMPARE(e.numero(), 9);
    }
}

QTEST_GUILESS_MAIN(TstFiches)
#include "tst_Fiches.moc"
