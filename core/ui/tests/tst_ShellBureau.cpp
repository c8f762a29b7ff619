/*
 * Shell::executer is driven two ways. First, a guard whose executor refuses everything, to check
 * the single notice given. Second, ShellBureau's installed executor, run against small shell
 * scripts named xdg-open and lp on a PATH reduced to a temporary folder. Each script appends its
 * name and the file's base name to a journal, so a test compares the exact sequence of programs
 * called. Avis::effacer runs before each call so only that call's notices are counted.
 */
#include "Ansi.h"
#include "Avis.h"
#include "GardeShell.h"
#include "ShellBureau.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A file that nothing takes is told to the user with its path; the desktop's side says whether the desktop took
// the file.
class TestShellBureau : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When nothing takes the file, the user is told, with the path to open by hand.
    void refus_dit_le_chemin_data()
    {
        QTest::addColumn<QString>("verbe");
        QTest::addColumn<QString>("debut");
        QTest::newRow("ouvrir") << "open"
                                << "Le fichier n'a pas pu être ouvert : aucune application du bureau";
        QTest::newRow("imprimer") << "print"
                                  << "Le fichier n'a pas pu être imprimé : ni file d'impression ni application";
    }
    void refus_dit_le_chemin()
    {
        QFETCH(QString, verbe);
        QFETCH(QString, debut);
        Avis::effacer();
        {
            // The inner block ends the refusing guard before the notices are read and before the
            // default guard below is made.
            const GardeShell refus(Shell::Executant([](const QString&, const QString&) { return false; }));
            QVERIFY(!Shell::executer(verbe, QStringLiteral("Temp/impr$$.htm")));
        }
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        const Avis::Message& m = Avis::vus().front();
        QVERIFY2(m.texte.startsWith(debut), qPrintable(m.texte));
        // The notice ends with a line break and the absolute path, the current directory joined
        // with Temp/impr$$.htm, so the user can open the file by hand.
        QVERIFY(m.texte.endsWith(u'\n' + QDir::current().absoluteFilePath(QStringLiteral("Temp/impr$$.htm"))));
        QCOMPARE(m.icone, Avis::Icone::Exclamation);

        Avis::effacer();
        // A default guard takes every file, so the same call succeeds and gives no notice.
        GardeShell prend;
        QVERIFY(Shell::executer(verbe, QStringLiteral("Temp/impr$$.htm")));
        QVERIFY(Avis::vus().empty());
    }

    // The desktop's side, with stand-ins for the desktop's opener and the print queue's client on the
    // path: each says by its exit code whether it took the file, and notes what it was given.
    void bureau_data()
    {
        QTest::addColumn<QString>("verbe");
        QTest::addColumn<QString>("ouvreur"); // script body, or "" when there is none
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("pris");
        QTest::addColumn<QStringList>("appels");
        const QString ok = QStringLiteral("exit 0");
        // A non-zero exit with this message on stderr plays a desktop that has no application for
        // the file.
        const QString sansApplication = QStringLiteral("echo 'no method available' >&2; exit 3");
        QTest::newRow("ouvrir_accepte") << "open" << ok << QString() << true << QStringList{"xdg-open impr$$.htm"};
        QTest::newRow("ouvrir_sans_application")
            << "open" << sansApplication << QString() << false << QStringList{"xdg-open impr$$.htm"};
        // exec replaces the script with sleep, named by absolute path because PATH holds only the
        // temporary folder; an opener that stays running still counts as taken.
        QTest::newRow("ouvrir_visionneuse_au_premier_plan")
            << "open" << QStringLiteral("exec /bin/sleep 5") << QString() << true << QStringList{"xdg-open impr$$.htm"};
        // With no xdg-open on PATH nothing runs, the journal is never created and the file is not
        // taken.
        QTest::newRow("ouvrir_sans_ouvreur") << "open" << QString() << QString() << false << QStringList();
        QTest::newRow("imprimer_file") << "print" << ok << ok << true << QStringList{"lp impr$$.pdf"};
        // When lp refuses (exit 1) or is absent, the HTML page itself is opened instead, and the
        // result is the opener's.
        QTest::newRow("imprimer_sans_file_ouvre")
            << "print" << ok << QStringLiteral("exit 1") << true << QStringList{"lp impr$$.pdf", "xdg-open impr$$.htm"};
        QTest::newRow("imprimer_sans_file_ni_application")
            << "print" << sansApplication << QStringLiteral("exit 1") << false
            << QStringList{"lp impr$$.pdf", "xdg-open impr$$.htm"};
        QTest::newRow("imprimer_sans_lp_ouvre")
            << "print" << ok << QString() << true << QStringList{"xdg-open impr$$.htm"};
    }
    void bureau()
    {
        QFETCH(QString, verbe);
        QFETCH(QString, ouvreur);
        QFETCH(QString, file);
        QFETCH(bool, pris);
        QFETCH(QStringList, appels);
        QTemporaryDir d;
        const QString journal = d.filePath(QStringLiteral("journal"));
        auto script = [&](const QString& nom, const QString& corps) {
            QFile f(d.filePath(nom));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\necho \"%1 ${1##*/}\" >> '%2'\n%3\n").arg(nom, journal, corps).toUtf8());
            f.close();
            // Without the owner execute bit the script could not be run through PATH.
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        if (!ouvreur.isEmpty())
            script(QStringLiteral("xdg-open"), ouvreur);
        if (!file.isEmpty())
            script(QStringLiteral("lp"), file);
        const QString page = d.filePath(QStringLiteral("impr$$.htm"));
        QVERIFY(Ansi::ecrireLignes(page, {QStringLiteral("<html><body>Séjour</body></html>")}));

        const QByteArray chemins = qgetenv("PATH");
        // PATH is set to the temporary folder alone, so only the scripts written here can be
        // found.
        qputenv("PATH", d.path().toLocal8Bit());
        ShellBureau::installer();
        Avis::effacer();
        const bool obtenu = Shell::executer(verbe, page);
        // The executor and PATH are put back before any comparison, since a failed QCOMPARE
        // returns at once and would leave them changed for later rows.
        Shell::definirBureau({});
        qputenv("PATH", chemins);

        QCOMPARE(obtenu, pris);
        QFile f(journal);
        QStringList vus;
        if (f.open(QIODevice::ReadOnly))
            vus = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(vus, appels);
        // A file not taken gives exactly one notice, with the same text Shell::messageEchec builds
        // for this verb and page.
        QCOMPARE(Avis::vus().size(), std::size_t(pris ? 0 : 1));
        if (!pris)
            QCOMPARE(Avis::vus().front().texte, Shell::messageEchec(verbe, page));
    }
};

QTEST_MAIN(TestShellBureau)
#include "tst_ShellBureau.moc"
