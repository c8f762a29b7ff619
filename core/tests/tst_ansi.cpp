#include "Ansi.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file read a piece at a time with pieces of every size given: a line, or a CR LF, may straddle two of them.
// True when each reading gives the lines expected; the failing size is reported.
bool lignesParPieces(QFile& f, std::initializer_list<qsizetype> pieces, Ansi::LecteurLignes::Fins fins,
                     const QStringList& attendues)
{
    for (const qsizetype piece : pieces) {
        if (!f.open(QIODevice::ReadOnly))
            return false;
        Ansi::LecteurLignes lecteur(f, piece, fins);
        QStringList lues;
        QByteArrayView l;
        while (lecteur.suivante(l))
            lues << Ansi::decoder(l.toByteArray());
        f.close();
        if (lues != attendues) {
            qWarning("pieces of %lld bytes: %s", static_cast<long long>(piece), qPrintable(lues.join(u'|')));
            return false;
        }
    }
    return true;
}

} // namespace

class TestAnsi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allerRetour_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QByteArray>("octets");
        QTest::newRow("ascii") << "ABC 123" << QByteArray("ABC 123");
        QTest::newRow("accents_latin1") << QString::fromUtf8("éàçÿ") << QByteArray("\xe9\xe0\xe7\xff");
        QTest::newRow("euro_et_oe") << QString::fromUtf8("€œŒ…") << QByteArray("\x80\x9c\x8c\x85");
        QTest::newRow("octet_non_defini") << QString(QChar(0x81)) << QByteArray("\x81");
    }

    void allerRetour()
    {
        QFETCH(QString, texte);
        QFETCH(QByteArray, octets);
        QCOMPARE(Ansi::encoder(texte).value(), octets);
        QCOMPARE(Ansi::decoder(octets), texte);
    }

    void refus_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::newRow("cyrillique") << QString::fromUtf8("Жan");
        QTest::newRow("coche") << QString::fromUtf8("ok ✓");
        QTest::newRow("emoji") << QString::fromUtf8("a😀");
    }

    void refus()
    {
        QFETCH(QString, texte);
        QVERIFY(!Ansi::encoder(texte));
        QVERIFY(!Ansi::representable(texte));
        QTemporaryDir d;
        QVERIFY(!Ansi::ecrireLignes(d.filePath("x.txt"), {texte}));
        QVERIFY(!QFile::exists(d.filePath("x.txt")));
    }

    void lignes()
    {
        QCOMPARE(Ansi::decouperLignes("a\r\nb\nc"), (QStringList{"a", "b", "c"}));
        QCOMPARE(Ansi::decouperLignes("a\r\n\r\n"), (QStringList{"a", ""}));
        QTemporaryDir d;
        const QString f = d.filePath("x.txt");
        QVERIFY(Ansi::ecrireLignes(f, {QString::fromUtf8("é"), ""}));
        QFile fichier(f);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QCOMPARE(fichier.readAll(), QByteArray("\xe9\r\n\r\n"));
        QCOMPARE(Ansi::lireLignes(f).value(), (QStringList{QString::fromUtf8("é"), ""}));
        QVERIFY(!Ansi::lireLignes(d.filePath("absent")));
    }

    // A file read line by line cuts as its whole decoded text would: CR LF or LF, one final end ignored.
    void lireLignes_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QStringList>("lignes");
        QTest::newRow("cr_lf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf_et_derniere_sans_fin") << QByteArray("a\r\nb\nc") << QStringList{"a", "b", "c"};
        QTest::newRow("lignes_vides") << QByteArray("a\r\n\r\n\n") << QStringList{"a", "", ""};
        QTest::newRow("une_fin_seule") << QByteArray("\n") << QStringList{""};
        QTest::newRow("cr_final_seul") << QByteArray("a\n\r") << QStringList{"a", ""};
        QTest::newRow("cr_au_milieu") << QByteArray("a\rb\r\r\n") << QStringList{"a\rb\r"};
        QTest::newRow("octets_hauts") << QByteArray("\x80\x9f\xa0\r\n\xe9\x81")
                                      << QStringList{QString::fromUtf8("€Ÿ\u00a0"), QString::fromUtf8("é\u0081")};
        QTest::newRow("vide") << QByteArray() << QStringList{};
    }

    void lireLignes()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QStringList, lignes);
        QCOMPARE(Ansi::decouperLignes(Ansi::decoder(octets)), lignes);
        QTemporaryDir d;
        QFile f(d.filePath("x.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        QCOMPARE(Ansi::lireLignes(f.fileName()).value(), lignes);
        // A piece at a time, cut at LF alone, whatever the size of the pieces.
        QVERIFY(lignesParPieces(f, {1, 2, 3, 5, 1 << 20}, Ansi::LecteurLignes::Fins::LF, lignes));
    }

    void lignesToutesFins_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QStringList>("lignes");
        QTest::newRow("cr_lf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cr_seul") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("derniere_sans_fin") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("melange_et_lignes_vides") << QByteArray("a\n\rb\r\r") << QStringList{"a", "", "b", ""};
        QTest::newRow("vide") << QByteArray() << QStringList{};
        QTest::newRow("longue_ligne_cr_lf_a_cheval")
            << QByteArray("abcdefghij\r\nk\r\r\nl") << QStringList{"abcdefghij", "k", "", "l"};
        QTest::newRow("longue_ligne_cr_lf_a_cheval")
            << QByteArray("abcdefghij\r\nk\r\r\nl") << QStringList{"abcdefghij", "k", "", "l"};
        // Lines ended by a CR alone before an LF pieces away: each CR of a piece cuts a line, and the LF found
        // ahead for them still ends its own line once its piece is read.
        QTest::newRow("cr_seuls_puis_lf_plus_loin")
            << QByteArray("a\rbb\rccc\rdddd\reeeee\rf\ng\r\nh\ri\r")
            << QStringList{"a", "bb", "ccc", "dddd", "eeeee", "f", "g", "h", "i"};
        // A CR alone as the last byte of a piece, the next piece beginning with a line; and a CR that ends a piece
        // with the LF of its CR LF at the head of the next one (pieces of 4 and of 5).
        QTest::newRow("cr_seul_en_fin_de_piece") << QByteArray("abc\rdefg\rhij\r") << QStringList{"abc", "defg", "hij"};
        QTest::newRow("cr_en_fin_de_piece_lf_en_tete")
            << QByteArray("abc\r\ndefg\r\nhi\n") << QStringList{"abc", "defg", "hi"};
    }

    void lignesToutesFins()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QStringList, lignes);
        QCOMPARE(Ansi::decouperLignesToutesFins(Ansi::decoder(octets)), lignes);
        QTemporaryDir d;
        QFile f(d.filePath("x.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        QCOMPARE(Ansi::lireLignesToutesFins(f.fileName()).value(), lignes);
        QVERIFY(!Ansi::lireLignesToutesFins(d.filePath("absent")));
        QVERIFY(lignesParPieces(f, {1, 2, 3, 4, 5, 1 << 20}, Ansi::LecteurLignes::Fins::Toutes, lignes));
    }
};

QTEST_GUILESS_MAIN(TestAnsi)
#include "tst_ansi.moc"
