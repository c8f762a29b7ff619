/*
 * Table-driven Qt tests of TexteDecimal's arithmetic on digit strings. Each plusUn row gives a
 * text, whether estNumerique should accept it, and the expected successor, or a null string when
 * no result is expected. Each comparer row gives two texts and the sign of their order. That sign
 * is checked with the arguments in both orders.
 */
#include "TexteDecimal.h"

#include <QTest>

// Identifiers of any length compared and counted exactly, past what a machine number holds.
class TestTexteDecimal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plusUn_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("numerique");
        // QString() is null while "" is not, so only rows built with QString() expect an empty
        // optional.
        QTest::addColumn<QString>("attendu"); // null: no result
        QTest::newRow("simple") << "12" << true << "13";
        QTest::newRow("blancs_autour") << "  7   " << true << "8";
        QTest::newRow("zeros_en_tete") << "00000009" << true << "10";
        QTest::newRow("zero") << "0" << true << "1";
        QTest::newRow("retenue_sur_tout") << "999" << true << "1000";
        QTest::newRow("au_dela_de_64_bits") << "99999999999999999998" << true << "99999999999999999999";
        // The successor of twenty nines would need twenty-one digits, so no result is expected
        // even though the text is numeric.
        QTest::newRow("vingt_et_un_chiffres") << "99999999999999999999" << true << QString();
        // Leading zeros do not rescue the overflow: the same twenty nines still give no result.
        QTest::newRow("zeros_puis_vingt_neufs") << "0099999999999999999999" << true << QString();
        QTest::newRow("lettre") << "A5" << false << QString();
        QTest::newRow("signe") << "-5" << false << QString();
        QTest::newRow("decimal") << "1.5" << false << QString();
        QTest::newRow("blanc_au_milieu") << "1 2" << false << QString();
        QTest::newRow("vide") << "   " << false << QString();
        // Digits outside ASCII are expected to be refused as non-numeric.
        QTest::newRow("chiffre_arabe") << QString::fromUtf8("١٢") << false << QString();
    }
    void plusUn()
    {
        QFETCH(QString, texte);
        QFETCH(bool, numerique);
        QFETCH(QString, attendu);
        QCOMPARE(TexteDecimal::estNumerique(texte), numerique);
        const std::optional<QString> r = TexteDecimal::plusUn(texte);
        QCOMPARE(r.has_value(), !attendu.isNull());
        if (r)
            QCOMPARE(*r, attendu);
    }

    void comparer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("signe");
        // Length decides before text order: as plain text "9" would sort after "10".
        QTest::newRow("longueur_avant_texte") << "9"
                                              << "10" << -1;
        QTest::newRow("zeros_ignores") << "0010"
                                       << "10 " << 0;
        QTest::newRow("meme_longueur") << "12"
                                       << "11" << 1;
        QTest::newRow("vingt_chiffres") << "99999999999999999998"
                                        << "99999999999999999999" << -1;
        // Non-numeric text sorts before any number, and two non-numeric texts compare equal.
        QTest::newRow("non_numerique_avant") << "A5"
                                             << "0" << -1;
        QTest::newRow("deux_non_numeriques") << "A5"
                                             << "B" << 0;
    }
    void comparer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, signe);
        const int r = TexteDecimal::comparer(a, b);
        // Reduces any magnitude to its sign, e.g. r = -7 gives -1; the swapped call must then give
        // the opposite sign.
        QCOMPARE((r > 0) - (r < 0), signe);
        const int inverse = TexteDecimal::comparer(b, a);
        QCOMPARE((inverse > 0) - (inverse < 0), -signe);
    }
};

QTEST_APPLESS_MAIN(TestTexteDecimal)
#include "tst_TexteDecimal.moc"
