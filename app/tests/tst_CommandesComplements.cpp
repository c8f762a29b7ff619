/*
 * Drives the frame's query command through a Programme fixture and a dialog guard, with a loaded
 * FrmPrincipale, and finds the single FrmRequetes through its static ouvert(). Between triggers,
 * the test changes the saved-queries setting and the database. A second trigger can then be told
 * apart from a reload: the table list keeps its count while a save goes to the new file.
 */
#include "FrmPrincipale.h"
#include "FrmRequetes.h"
#include "GardeDialogues.h"
#include "OutilsTest.h"
#include "Programme.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

// "&Requête (SQL)" shows the one query tool inside the frame; using it again hands the tool the files anew and
// brings it forward without loading it again.
class TestCommandesComplements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requetes()
    {
        Programme p;
        const GardeDialogues dialogues;
        FrmPrincipale frame;
        frame.Charger();

        declencher(frame, QStringLiteral("mnuComplementsRequetes"));
        FrmRequetes* outil = FrmRequetes::ouvert();
        QVERIFY(outil);
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
        QCOMPARE(frame.zoneMdi()->subWindowList().first()->widget(), outil);
        auto* tables = trouver<QComboBox>(*outil, QStringLiteral("Combo1_0"));
        QVERIFY(tables->findText(QStringLiteral("PATIENT")) >= 0);
        QVERIFY(QFile::exists(p.lire("Fichiers", "Sql")));

        // Another saved-queries file, and a table the open tool has not listed.
        const QString autre = p.chemin(QStringLiteral("Autres.sql"));
        p.reglage("Sql", autre);
        p.ouvrirBase();
        p.cx->executer(QStringLiteral("CREATE TABLE NOUVELLE (a)"));
        // Counted before the second trigger. An equal count after it shows the tool was only
        // brought forward, while a fresh tool must list one more table, NOUVELLE.
        const int avant = tables->count();

        declencher(frame, QStringLiteral("mnuComplementsRequetes"));
        QCOMPARE(FrmRequetes::ouvert(), outil);
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
        QCOMPARE(frame.zoneMdi()->activeSubWindow()->widget(), outil);
        QCOMPARE(tables->count(), avant);
        Dialogues::Test::repondreTexte(QStringLiteral("Q"));
        trouver<QPushButton>(*outil, QStringLiteral("Command1_3"))->click();
        // The save lands in the file named in the setting changed after the tool opened, so the
        // second trigger handed the files over again.
        QCOMPARE(OutilsTest::lireOctets(autre), QByteArray("[Q]\r\nSELECT \r\n"));

        frame.zoneMdi()->subWindowList().first()->close();
        // Closing only schedules deletion; flushing DeferredDelete events lets the tool's
        // destruction clear what ouvert() returns before it is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FrmRequetes::ouvert());
        declencher(frame, QStringLiteral("mnuComplementsRequetes"));
        QVERIFY(trouver<QComboBox>(*FrmRequetes::ouvert(), QStringLiteral("Combo1_0"))->count() == avant + 1);
        QVERIFY(Dialogues::Test::textesVus().filter(QStringLiteral("Erreur")).isEmpty());
    }
};

QTEST_MAIN(TestCommandesComplements)
#include "tst_CommandesComplements.moc"
