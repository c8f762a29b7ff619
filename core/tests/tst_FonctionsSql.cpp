/*
 * Checks the SQL functions that every Base::Connexion provides, by running "SELECT <expression>"
 * and comparing the result as text. initTestCase creates one database file in a temporary folder.
 * Every later row opens its own connection to that file, so the functions must exist on each new
 * connection and not only after an earlier test. A second table of expressions must make valeur
 * throw Erreur, and a read-only connection must answer the same functions. texte turns a null
 * result into a visible marker so NULL and an empty string compare differently.
 */
#include "Base.h"

#include <QTemporaryDir>
#include <QtTest>

// The old engine's functions, as every connection knows them, reading and writing alike.
class TestFonctionsSql : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_chemin;

    // A null QVariant becomes "<NULL>", so Mid(NULL, 1) is told apart from Mid('abc', 5), which
    // gives "".
    static QString texte(const QVariant& v) { return v.isNull() ? QStringLiteral("<NULL>") : v.toString(); }

private Q_SLOTS:
    // Runs once before all rows; m_dir removes its folder when the test object is destroyed, and
    // the file path stays in m_chemin for every test.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_chemin = m_dir.filePath("f.db");
        Base::creerFichierBase(m_chemin);
    }

    // Positions count from 1 and count characters, not bytes: Mid('Hélène', 2, 3) takes characters
    // 2 to 4, "élè", and Len('Hélène') is 6.
    void valeurs_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("mid_debut_longueur") << "Mid('Bonjour', 2, 3)"
                                            << "onj";
        QTest::newRow("mid_jusqu_au_bout") << "Mid('Bonjour', 4)"
                                           << "jour";
        QTest::newRow("mid_au_dela") << "Mid('abc', 5)"
                                     << "";
        QTest::newRow("mid_accents") << "Mid('Hélène', 2, 3)"
                                     << "élè";
        QTest::newRow("mid_nul") << "Mid(NULL, 1)"
                                 << "<NULL>";
        QTest::newRow("left") << "\"LEFT\"('Hélène', 3)"
                              << "Hél";
        QTest::newRow("left_plus_long") << "\"LEFT\"('ab', 5)"
                                        << "ab";
        QTest::newRow("right") << "\"RIGHT\"('Hélène', 3)"
                               << "ène";
        QTest::newRow("len") << "Len('Hélène')"
                             << "6";
        // A number is measured through its text form: 12.5 reads "12.5", which is 4 characters.
        QTest::newRow("len_nombre") << "Len(12.5)"
                                    << "4";
        QTest::newRow("len_nul") << "Len(NULL)"
                                 << "<NULL>";
        QTest::newRow("ucase_accents") << "UCase('hélène')"
                                       << "HÉLÈNE";
        QTest::newRow("lcase_accents") << "LCase('ÉCOLE')"
                                       << "école";
        // Val reads the leading number and skips blanks inside it: ' 1 2 3' gives 123, '7e' stops
        // before the incomplete exponent and gives 7, and '&H1F' and '&O17' read as hexadecimal 31
        // and octal 15.
        QTest::newRow("val_debut") << "Val('12abc')"
                                   << "12";
        // Val's result divides as a real: 90 / 60 gives 1.5, not the 1 of integer division.
        QTest::newRow("val_divise_avec_decimales") << "Val('90') / 60"
                                                   << "1.5";
        QTest::newRow("val_blancs_partout") << "Val(' 1 2 3')"
                                            << "123";
        QTest::newRow("val_negatif_decimal") << "Val('-3.5x')"
                                             << "-3.5";
        QTest::newRow("val_exposant") << "Val('1.5e2')"
                                      << "150";
        QTest::newRow("val_exposant_incomplet") << "Val('7e')"
                                                << "7";
        QTest::newRow("val_point_seul") << "Val('.')"
                                        << "0";
        QTest::newRow("val_demi") << "Val('.5')"
                                  << "0.5";
        QTest::newRow("val_lettres") << "Val('abc')"
                                     << "0";
        QTest::newRow("val_hexa") << "Val('&H1F')"
                                  << "31";
        QTest::newRow("val_octal") << "Val('&O17')"
                                   << "15";
        QTest::newRow("nz_nul") << "Nz(NULL, 'x')"
                                << "x";
        QTest::newRow("nz_valeur") << "Nz('a', 'x')"
                                   << "a";
        // Only NULL is replaced: 0 is kept and prints "0".
        QTest::newRow("nz_zero_garde") << "Nz(0, 'x')"
                                       << "0";
        QTest::newRow("nz_sans_defaut") << "Nz(NULL)"
                                        << "";
        QTest::newRow("instr_depart") << "InStr(3, 'abcb', 'b')"
                                      << "4";
        QTest::newRow("instr_absent") << "InStr(1, 'abc', 'z')"
                                      << "0";
        QTest::newRow("instr_depart_au_dela") << "InStr(5, 'abc', 'a')"
                                              << "0";
        QTest::newRow("instr_vide_donne_depart") << "InStr(2, 'abc', '')"
                                                 << "2";
        QTest::newRow("instr_casse_exacte") << "InStr(1, 'ABC', 'b')"
                                            << "0";
        // A fourth argument of 1 compares without case, so 'b' is found at 2 in 'ABC'; without it
        // the search is exact and returns 0.
        QTest::newRow("instr_casse_ignoree") << "InStr(1, 'ABC', 'b', 1)"
                                             << "2";
        QTest::newRow("instr_deux_arguments_natif") << "instr('abcb', 'b')"
                                                    << "2";
        // CStr writes the decimal with a comma, and CInt('1,6') reads the comma back: 1.6 rounds
        // to 2.
        QTest::newRow("cstr_decimal_francais") << "CStr(1.5)"
                                               << "1,5";
        QTest::newRow("cstr_entier") << "CStr(12)"
                                     << "12";
        // CInt rounds halves to the even integer: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("cint_demi_vers_pair_bas") << "CInt(2.5)"
                                                 << "2";
        QTest::newRow("cint_demi_vers_pair_haut") << "CInt(3.5)"
                                                  << "4";
        QTest::newRow("cint_texte_virgule") << "CInt('1,6')"
                                            << "2";
        QTest::newRow("clng_au_dela_de_cint") << "CLng(70000)"
                                              << "70000";
        QTest::newRow("cint_nul") << "CInt(NULL)"
                                  << "<NULL>";
    }

    // Each row opens a fresh connection, so no state carries over from earlier rows.
    void valeurs()
    {
        QFETCH(QString, expression);
        QFETCH(QString, attendu);
        const Base::Connexion c(m_chemin);
        QCOMPARE(texte(c.valeur(QStringLiteral("SELECT ") + expression)), attendu);
    }

    // The old engine refused these arguments; the statement fails rather than giving a made-up value.
    void arguments_refuses_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("mid_position_zero") << "Mid('abc', 0)";
        QTest::newRow("mid_longueur_negative") << "Mid('abc', 1, -1)";
        QTest::newRow("left_negatif") << "\"LEFT\"('abc', -1)";
        QTest::newRow("instr_depart_zero") << "InStr(0, 'abc', 'a')";
        // CInt refuses 40000 while CLng accepts 70000. CLng still refuses 3000000000, which is
        // above the signed 32-bit maximum of 2147483647.
        QTest::newRow("cint_depassement") << "CInt(40000)";
        QTest::newRow("clng_depassement") << "CLng(3000000000)";
        QTest::newRow("cint_pas_un_nombre") << "CInt('abc')";
    }

    void arguments_refuses()
    {
        QFETCH(QString, expression);
        const Base::Connexion c(m_chemin);
        // Passes only if valeur throws Erreur; a returned value of any kind fails the row.
        QVERIFY_THROWS_EXCEPTION(Erreur, c.valeur(QStringLiteral("SELECT ") + expression));
    }

    // A reading connection knows them too.
    void connexion_en_lecture()
    {
        // Nested calls and || concatenation on a Lecture connection: UCase('abc') is 'ABC', Mid
        // from 2 gives 'BC', and Nz(NULL, '!') adds '!', giving "BC!".
        const Base::Connexion c(m_chemin, Base::Acces::Lecture);
        QCOMPARE(c.valeur(QStringLiteral("SELECT Mid(UCase('abc'), 2) || Nz(NULL, '!')")).toString(),
                 QStringLiteral("BC!"));
    }
};

// Builds main on a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestFonctionsSql)
#include "tst_FonctionsSql.moc"
