/*
 * Checks how ChampsSepares::lireFichier reads semicolon-separated files: quoted fields, doubled
 * quotes, stray quotes, empty fields, mixed line ends, single-byte accented text and trailing
 * blank lines. Each data row is written to a file in a temporary folder, read back and compared
 * with the expected rows. The first line of every sample is a header and never shows up in the
 * result. A quote left open must raise an Erreur that names the file and the line.
 */
#include "ChampsSepares.h"
#include "Erreur.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestChampsSepares : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dossier;

    // Builds a path inside the temporary folder; names here are plain ASCII, so Latin-1 is enough.
    QString fichier(const char* nom) const { return m_dossier.filePath(QString::fromLatin1(nom)); }
    // Overwrites the file on every call; on a failed open, QVERIFY returns from this helper only,
    // and the QFile destructor closes the file after writing.
    void ecrire(const char* nom, const QByteArray& octets) const
    {
        QFile f(fichier(nom));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }

private Q_SLOTS:
    void lireFichier_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QList<QStringList>>("attendu");
        QTest::newRow("point_virgule_entre_guillemets")
            << QByteArray("h\r\n\"a;b\";c\r\n") << QList<QStringList>{{"a;b", "c"}};
        QTest::newRow("guillemets_doubles")
            << QByteArray("h\n\"dit \"\"oui\"\"\";x\n") << QList<QStringList>{{"dit \"oui\"", "x"}};
        // A quote that does not open the field is kept as a literal character, and the field runs
        // on to the next semicolon.
        QTest::newRow("guillemet_au_milieu_d_un_champ") << QByteArray("h\r\nZZZZ001;Attelle 3\" et 5\";\"x\"\r\n")
                                                        << QList<QStringList>{{"ZZZZ001", "Attelle 3\" et 5\"", "x"}};
        // Four fields: a trailing semicolon adds a last empty field, and a quoted "" is empty too.
        QTest::newRow("champs_vides") << QByteArray("h\r\nA;;\"\";\r\n") << QList<QStringList>{{"A", "", "", ""}};
        QTest::newRow("fins_LF_et_CRLF_melees")
            << QByteArray("h\na;1\r\nb;2\n") << QList<QStringList>{{"a", "1"}, {"b", "2"}};
        // Each single byte must come out as the matching character of the expected string.
        QTest::newRow("accents_windows_1252")
            << QByteArray("h\r\nE10;D\xe9mence \xe0 \x80\r\n") << QList<QStringList>{{"E10", "Démence à €"}};
        // A blank line at the end gives no row.
        QTest::newRow("ligne_vide_finale") << QByteArray("h\r\na;b\r\n\r\n") << QList<QStringList>{{"a", "b"}};
        // A file holding only its header gives an empty list.
        QTest::newRow("en_tete_seul") << QByteArray("Code;Libelle\r\n") << QList<QStringList>{};
    }
    void lireFichier()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QList<QStringList>, attendu);
        ecrire("f.txt", octets);
        const auto lus = ChampsSepares::lireFichier(fichier("f.txt"));
        // Rebuilt from iterators, so the result only needs begin() and end().
        QCOMPARE(QList<QStringList>(lus.begin(), lus.end()), attendu);
    }

    void lireFichier_guillemet_non_ferme()
    {
        ecrire("F.TXT", "h\r\nok;1\r\n\"ouvert;2\r\n");
        try {
            (void)ChampsSepares::lireFichier(fichier("F.TXT"));
            // Reached only when no exception was thrown.
            QFAIL("un guillemet non fermé doit être refusé");
        } catch (const Erreur& e) {
            QCOMPARE(e.description(), "F.TXT, ligne 3 : guillemet non fermé.");
        }
    }
};

QTEST_GUILESS_MAIN(TestChampsSepares)
#include "tst_ChampsSepares.moc"
