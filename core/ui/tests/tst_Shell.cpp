/*
 * Checks the shell's verb dispatch against a recording guard, and the desktop shell's rendering of
 * an HTML page to PDF. The GardeShell member is in force for every test. It notes each call as
 * "verb|absolute path" in its list. init empties that list so that each data row sees only its own
 * call.
 */
#include "Ansi.h"
#include "GardeShell.h"
#include "ShellBureau.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_appels.clear(); }

    void remise_data()
    {
        QTest::addColumn<QString>("verbe");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("ouvrir") << "open"
                                << "open";
        QTest::newRow("imprimer") << "print"
                                  << "print";
        // Any verb other than print is run as open, so "edit" is recorded as "open".
        QTest::newRow("verbe_inconnu_ouvre") << "edit"
                                             << "open";
    }
    void remise()
    {
        QFETCH(QString, verbe);
        QFETCH(QString, attendu);
        Shell::executer(verbe, QStringLiteral("page.htm"));
        // The relative name reaches the executor already resolved against the current directory.
        QCOMPARE(m_appels, QStringList{attendu + '|' + QDir::current().absoluteFilePath(QStringLiteral("page.htm"))});
    }

    void pdf_d_une_page_1252()
    {
        QTemporaryDir d;
        const QString page = d.filePath(QStringLiteral("impr$$.htm"));
        QVERIFY(Ansi::ecrireLignes(
            page, {QStringLiteral("<html><body>"), QStringLiteral("<b>Résumé</b>"), QStringLiteral("</body></html>")}));
        const QString pdf = d.filePath(QStringLiteral("impr$$.pdf"));
        QVERIFY(ShellBureau::rendrePdf(page, pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        // A missing source page makes rendering fail and leaves no PDF behind.
        QVERIFY(
            !ShellBureau::rendrePdf(d.filePath(QStringLiteral("absente.htm")), d.filePath(QStringLiteral("x.pdf"))));
        QVERIFY(!QFile::exists(d.filePath(QStringLiteral("x.pdf"))));
    }

private:
    GardeShell m_shell;
    QStringList& m_appels = m_shell.appels;
};

QTEST_MAIN(TestShell)
#include "tst_Shell.moc"
