/*
 * Tests Class3 against a small catalogue that init fills before each test: label lookups by
 * reference and catalogue number (FindLib), the four flags of a diagnosis (FindPrior), the wording
 * of a flag (DefPrior) and what OuvrirConn does when the catalogue file is missing or broken.
 * Every test starts from an empty list of notices in Avis and a fresh CatalogueTest, and cleanup
 * destroys it afterwards. The lookup tests call OuvrirConn before anything else, check that it
 * connected and that no notice was raised. When the connection fails, the tests expect one notice
 * and empty answers, except for the ZAIGU code.
 */
#include "Avis.h"
#include "CatalogueTest.h"
#include "Class3.h"

#include <QFile>

class TestClass3 : public QObject
{
    Q_OBJECT

    std::unique_ptr<CatalogueTest> m_cat;

private Q_SLOTS:
    void init()
    {
        // Cleared first, so that Avis::vus() only holds the notices raised by the current test.
        Avis::effacer();
        m_cat = std::make_unique<CatalogueTest>();
        const auto c = m_cat->connexion();
        c->executer("INSERT INTO CIM VALUES ('I10', 'HTA', 'Hypertension essentielle', 'N', 'O', 'O', 'O')");
        // The NULL flag feeds the drapeau_sans_valeur row of FindPrior.
        c->executer("INSERT INTO CIM VALUES ('DM001', 'court', 'Fictif 1', 'O', 'N', NULL, 'E')");
        c->executer("INSERT INTO ACTEM VALUES ('DA01', 'Acte CdAM 1')");
        // Phase 1 comes first in the file: the lookup still takes phase 0.
        c->executer("INSERT INTO CCAM VALUES ('DEMO001', 1, 'c1', 'Acte v0 phase 1')");
        // Phase 0 is inserted after phase 1, so finding it proves the lookup picks by phase and
        // not by row order.
        c->executer("INSERT INTO CCAM VALUES ('DEMO001', 0, 'c0', 'Acte v0 phase 0')");
        c->executer("INSERT INTO CCAM0b VALUES ('DEMB001', 0, 1, 'c', 'Acte v0bis')");
        c->executer("INSERT INTO CMC VALUES ('01', 'Catégorie 01')");
        // The NULL label must give an empty string (row cmc_libelle_vide).
        c->executer("INSERT INTO CMC VALUES ('99', NULL)");
        c->executer("INSERT INTO GHJ VALUES ('011', 'Groupe 011')");
        c->executer("INSERT INTO ERREURS_KZ VALUES ('00', 'Sans erreur')");
        // ZAIGU exists only in ERREURS_KZ; with any other reference its label is built without the
        // database.
        c->executer("INSERT INTO ERREURS_KZ VALUES ('ZAIGU', 'Retour zaigu')");
    }
    void cleanup() { m_cat.reset(); }

    void FindLib_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QVariant>("catalogue");
        QTest::addColumn<QString>("attendu");
        // A null QVariant means no catalogue number is passed.
        const QVariant aucun;
        QTest::newRow("diagnostic_C") << "I10"
                                      << "C" << aucun << "Hypertension essentielle";
        // The code is upper-cased and its trailing blanks trimmed; reference A reads the same
        // table as C.
        QTest::newRow("diagnostic_A_casse_blancs") << "i10   "
                                                   << "A" << aucun << "Hypertension essentielle";
        QTest::newRow("diagnostic_inconnu") << "I11"
                                            << "C" << aucun << "";
        // References are case-sensitive, and a table name is not accepted as a reference.
        QTest::newRow("reference_minuscule") << "I10"
                                             << "c" << aucun << "";
        QTest::newRow("reference_nom_de_table") << "I10"
                                                << "CIM" << aucun << "";
        QTest::newRow("code_vide") << ""
                                   << "C" << aucun << "";
        QTest::newRow("cdam_catalogue_0") << "DA01"
                                          << "D" << QVariant(0) << "Acte CdAM 1";
        // With catalogue 0 the whole 8-character code is looked up in ACTEM, so DEMB0010 is not
        // found.
        QTest::newRow("acte_8_car_en_cdam_entier") << "DEMB0010"
                                                   << "D" << QVariant(0) << "";
        // Catalogue 1 cuts the code to 7 characters (DEMO0011 becomes DEMO001) and reads CCAM,
        // where the phase 0 row is chosen.
        QTest::newRow("ccam_v0_coupe_a_7_premiere_phase") << "DEMO0011"
                                                          << "D" << QVariant(1) << "Acte v0 phase 0";
        // Catalogue 2 reads CCAM0b; the code is upper-cased before it is cut to 7 characters.
        QTest::newRow("ccam_v0bis_coupe_a_7_casse") << "demb0010"
                                                    << "D" << QVariant(2) << "Acte v0bis";
        QTest::newRow("ccam_v0bis_7_car_entier") << "DEMB001"
                                                 << "D" << QVariant(2) << "Acte v0bis";
        // A catalogue number given as text "2" behaves like the integer 2; 3, "x" or no catalogue
        // at all give "".
        QTest::newRow("ccam_catalogue_texte") << "DEMB0010"
                                              << "D" << QVariant("2") << "Acte v0bis";
        QTest::newRow("catalogue_inconnu") << "DEMB0010"
                                           << "D" << QVariant(3) << "";
        QTest::newRow("sans_catalogue") << "DEMB0010"
                                        << "D" << aucun << "";
        QTest::newRow("catalogue_non_numerique") << "DEMB0010"
                                                 << "D" << QVariant("x") << "";
        QTest::newRow("erreur_groupage") << "00"
                                         << "E" << aucun << "Sans erreur";
        QTest::newRow("cmc") << "01"
                             << "CMC" << aucun << "Catégorie 01";
        QTest::newRow("cmc_libelle_vide") << "99"
                                          << "CMC" << aucun << "";
        QTest::newRow("ghj") << "011"
                             << "GHJ" << aucun << "Groupe 011";
        // With no ZAIGU row for reference C, the answer is built from the trimmed, upper-cased
        // code; reference E finds the real row, and an unknown reference gives "".
        QTest::newRow("zaigu_sans_ligne") << "zaigu  "
                                          << "C" << aucun << "Code ZAIGU";
        QTest::newRow("zaigu_avec_ligne") << "ZAIGU"
                                          << "E" << aucun << "Retour zaigu";
        QTest::newRow("zaigu_reference_inconnue") << "ZAIGU"
                                                  << "X" << aucun << "";
    }
    void FindLib()
    {
        QFETCH(QString, code);
        QFETCH(QString, reference);
        QFETCH(QVariant, catalogue);
        QFETCH(QString, attendu);
        // Each row gets its own Class3, which must connect before any lookup.
        Class3 c3;
        c3.OuvrirConn();
        QVERIFY(c3.connecte());
        QCOMPARE(c3.FindLib(code, reference, catalogue), attendu);
        // A lookup that finds nothing is not reported through a notice.
        QVERIFY(Avis::vus().empty());
    }

    void FindPrior_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("attendu");
        // The four outputs are filled in column order; the code is trimmed and its case ignored,
        // as in FindLib.
        QTest::newRow("connu") << "i10 " << QStringList{"N", "O", "O", "O"};
        // Unknown or empty codes leave every output untouched.
        QTest::newRow("inconnu_inchange") << "I11" << QStringList{"x", "x", "x", "x"};
        QTest::newRow("vide_inchange") << "" << QStringList{"x", "x", "x", "x"};
        // The row holds 'E' in its last flag, yet the last output stays "x": filling is expected
        // to stop at the first NULL column.
        QTest::newRow("drapeau_sans_valeur") << "DM001" << QStringList{"O", "N", "x", "x"};
    }
    void FindPrior()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, attendu);
        Class3 c3;
        c3.OuvrirConn();
        // "x" marks an output that FindPrior did not write.
        QString p = "x", m = "x", e = "x", d = "x";
        c3.FindPrior(code, p, m, e, d);
        QCOMPARE((QStringList{p, m, e, d}), attendu);
    }

    void DefPrior_data()
    {
        QTest::addColumn<QString>("drapeau");
        QTest::addColumn<QVariant>("attendu");
        // Only the four upper-case letters get a word; anything else, lower case included, gives a
        // null QVariant.
        QTest::newRow("I") << "I" << QVariant("Interdit");
        QTest::newRow("O") << "O" << QVariant("Oui");
        QTest::newRow("N") << "N" << QVariant("Non");
        QTest::newRow("E") << "E" << QVariant("Eventuel");
        QTest::newRow("minuscule") << "o" << QVariant();
        QTest::newRow("vide") << "" << QVariant();
    }
    void DefPrior()
    {
        QFETCH(QString, drapeau);
        QFETCH(QVariant, attendu);
        QCOMPARE(Class3::DefPrior(drapeau), attendu);
    }

    // The catalogue path is set to a file that does not exist; opening must fail without creating
    // it and raise exactly one notice.
    void OuvrirConn_catalogue_absent()
    {
        const QString absent = m_cat->dossier.filePath("Bd/Absent.mde");
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "Fichiers", "Cim", absent));
        Class3 c3;
        c3.OuvrirConn();
        QVERIFY(!c3.connecte());
        // Shows that OuvrirConn did not create an empty database in place of the missing file.
        QVERIFY(!QFile::exists(absent));
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        QCOMPARE(Avis::vus().front().texte, "Connexion avec les Catalogues non possible !!\r\n"
                                            "Vérifier le chemin d'accés au fichier 'CIM.mde', ou son existence.");
        QCOMPARE(Avis::vus().front().titre, "Information");
        QCOMPARE(c3.FindLib("I10", "C"), "");
        // The ZAIGU label needs no database, so it is still given without a connection.
        QCOMPARE(c3.FindLib("ZAIGU", "C"), "Code ZAIGU");
        QString p = "x", m = "x", e = "x", d = "x";
        c3.FindPrior("I10", p, m, e, d);
        QCOMPARE(p + m + e + d, "xxxx");
    }

    // The file exists but is not a database, so the failure comes from opening it and is reported
    // under the title "Erreur".
    void OuvrirConn_fichier_qui_n_est_pas_une_base()
    {
        const QString faux = m_cat->dossier.filePath("Bd/Faux.mde");
        QFile f(faux);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas une base de données");
        f.close();
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "Fichiers", "CIM", faux));
        Class3 c3;
        c3.OuvrirConn();
        QVERIFY(!c3.connecte());
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        QCOMPARE(Avis::vus().front().titre, "Erreur");
        // The error text is expected to span several lines joined by CR LF.
        QVERIFY(Avis::vus().front().texte.contains("\r\n"));
        QCOMPARE(c3.FindLib("I10", "C"), "");
    }
};

QTEST_GUILESS_MAIN(TestClass3)
#include "tst_Class3.moc"
