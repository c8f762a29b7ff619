/*
 * Tests of the ELF reader on the built program, the updater and a test library. Also tests the
 * shared-library check on files that are whole, cut short, empty or not ELF at all. The paths come
 * from macros defined by the build: VANTOR_PROGRAM_DIR, VANTOR_MISEAJOUR_DIR and ESSAI_DLL.
 */
#include "Elf.h"
#include "OutilsTest.h"

#include <QTemporaryDir>
#include <QTest>

class TestElf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The program finds the libraries an update delivers in lib/ of its own folder.
    void chemin_d_execution_du_programme()
    {
        const auto d = Elf::lireFichier(QStringLiteral(VANTOR_PROGRAM_DIR "/vantor"));
        QVERIFY(d);
        QVERIFY2(d->cheminsExecution.contains(QStringLiteral("$ORIGIN/lib")),
                 qPrintable(d->cheminsExecution.join(':')));
        // The program itself must not be reported as a library.
        QVERIFY(!d->bibliotheque);
    }

    // The updater needs nothing of the database layer.
    void dependances_du_programme_de_mise_a_jour()
    {
        const auto d = Elf::lireFichier(QStringLiteral(VANTOR_MISEAJOUR_DIR "/Setup"));
        QVERIFY(d);
        QVERIFY(d->besoins.contains(QStringLiteral("libQt6Widgets.so.6")));
        // libzip is matched by prefix, so any versioned file name counts.
        QVERIFY(std::any_of(d->besoins.cbegin(), d->besoins.cend(),
                            [](const QString& b) { return b.startsWith("libzip"); }));
        // Libraries for SQL, SQLite and sodium must not be needed directly by the updater.
        for (const QString& b : d->besoins) {
            QVERIFY2(!b.startsWith("libQt6Sql") && !b.startsWith("libsqlite3") && !b.startsWith("libsodium"),
                     qPrintable(b));
        }
    }

    void bibliotheque_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("attendu");
        const QByteArray essai = OutilsTest::lireOctets(QStringLiteral(ESSAI_DLL));
        QTest::newRow("bibliotheque") << essai << true;
        QTest::newRow("executable") << OutilsTest::lireOctets(QStringLiteral(VANTOR_PROGRAM_DIR "/vantor")) << false;
        QTest::newRow("texte") << QByteArray("#!/bin/sh\necho\n") << false;
        // 200 bytes cut the library inside its contents, and 64 bytes leave the header of a 64-bit
        // ELF file alone. Both must be rejected, like text and an empty file.
        QTest::newRow("tronquee") << essai.left(200) << false;
        QTest::newRow("entete_seul") << essai.left(64) << false;
        QTest::newRow("vide") << QByteArray() << false;
    }

    void bibliotheque()
    {
        QFETCH(QByteArray, octets);
        QFETCH(bool, attendu);
        QTemporaryDir d;
        const QString chemin = d.filePath("libx.so");
        QVERIFY(OutilsTest::ecrireOctets(chemin, octets));
        QCOMPARE(Elf::estBibliothequePartagee(chemin), attendu);
    }

    void nom_de_la_bibliotheque()
    {
        const auto d = Elf::lireFichier(QStringLiteral(ESSAI_DLL));
        QVERIFY(d);
        // libessai.so.1 is also the name of the version link that the installation test expects in
        // lib/.
        QCOMPARE(d->soname, QStringLiteral("libessai.so.1"));
    }
};

QTEST_GUILESS_MAIN(TestElf)
#include "tst_Elf.moc"
