#include "Class5.h"
#include "Fenetres.h"
#include "FixtureResume.h"
#include "Form1.h"
#include "GardeDialogues.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestForm1 : public QObject
{
    Q_OBJECT

    GardeDialogues m_garde;
    std::unique_ptr<FixtureResume> m_f;

    static int visibles(const Form1& f)
    {
        int n = 0;
        for (int i = 0; i < 20; ++i)
            n += f.boite(i)->isVisibleTo(&f) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        m_f = std::make_unique<FixtureResume>();
    }
    void cleanup()
    {
        fermerFenetres();
        m_f.reset();
    }

    // The year sets how many boxes and how wide an entry; the list fills the boxes trimmed, drops what does
    // not fit, and comes back padded, blank entries included.
    void annees_data()
    {
        QTest::addColumn<QString>("annee");
        QTest::addColumn<QString>("liste");
        QTest::addColumn<int>("boites");
        QTest::addColumn<QString>("enregistree");
        QTest::newRow("2001") << "2001"
                              << " I10 |I21" << 5 << "I10   |I21   |      |      |      ";
        QTest::newRow("2004_trop") << "2004"
                                   << "A|B|C|D|E|F|G" << 5 << "A       |B       |C       |D       |E       ";
        QTest::newRow("2007_peu") << "2007"
                                  << "Z50" << 20 << "Z50     " + QString("|        ").repeated(19);
    }
    void annees()
    {
        QFETCH(QString, annee);
        QFETCH(QString, liste);
        QFETCH(int, boites);
        QFETCH(QString, enregistree);
        Class5 service;
        service.sTabDiag(liste);
        service.Saisir(annee);
        Form1& f = service.FeuilleDiag();
        QVERIFY(f.isVisible());
        QCOMPARE(f.windowTitle(), QStringLiteral("Saisie des diagnostics associés significatifs"));
        QCOMPARE(visibles(f), boites);
        QCOMPARE(f.boite(0)->maxLength(), annee == QLatin1String("2001") ? 6 : 8);
        QCOMPARE(f.boite(0)->text(), ListeDiagnostics::entrees(liste).first());
        trouver<QPushButton>(f, QStringLiteral("OK"))->click();
        QCOMPARE(service.sTabDiag(), enregistree);
        QCOMPARE(Dialogues::Test::vus().back().texte,
                 QStringLiteral("Enregistrement terminée. Vous pouvez cliquer sur le bouton Quitter."));
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Vantor"));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::NoIcon);
        // Recorded: quitting asks nothing.
        trouver<QPushButton>(f, QStringLiteral("Annul"))->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
    }

    // An empty list differs from the blank boxes: quitting asks, and No keeps the dialog open.
    void quitterDemande()
    {
        Class5 service;
        service.Saisir(QStringLiteral("2006"));
        Form1& f = service.FeuilleDiag();
        Dialogues::Test::repondre(QMessageBox::No);
        trouver<QPushButton>(f, QStringLiteral("Annul"))->click();
        QVERIFY(f.isVisible());
        const Dialogues::Vu& vu = Dialogues::Test::vus().back();
        QCOMPARE(vu.texte,
                 QStringLiteral("Il y a eu des modifications. Etes-vous de vouloir quitter sans sauvegarder?"));
        QCOMPARE(vu.defaut, QMessageBox::Yes);
        QCOMPARE(vu.icone, QMessageBox::Information);
        trouver<QPushButton>(f, QStringLiteral("Annul"))->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(service.sTabDiag(), QString());
    }

    // Opening an open dialog only brings it forward: the boxes keep what was typed. Opened again after a close, it is
    // loaded anew, the keyboard in its first box wherever it was left.
    void saisirOuvert()
    {
        Class5 service;
        service.sTabDiag(QStringLiteral("I10"));
        service.Saisir(QStringLiteral("2006"));
        Form1& f = service.FeuilleDiag();
        f.boite(0)->setText(QStringLiteral("I21"));
        service.sTabDiag(QStringLiteral("Z54"));
        service.Saisir(QStringLiteral("2007"));
        QCOMPARE(f.boite(0)->text(), QStringLiteral("I21"));
        QCOMPARE(visibles(f), 5);
        f.boite(2)->setFocus();
        f.close();
        service.Saisir(QStringLiteral("2007"));
        QCOMPARE(f.boite(0)->text(), QStringLiteral("Z54"));
        QCOMPARE(visibles(f), 20);
        QCOMPARE(f.focusWidget(), f.boite(0));
    }

    // A forbidden code is told and kept; the label follows the code; "|" cannot be typed.
    void controle()
    {
        Class5 service;
        service.Saisir(QStringLiteral("2006"));
        Form1& f = service.FeuilleDiag();
        QLineEdit* b = f.boite(0);
        QTest::keyClicks(b, QStringLiteral("dm|010"));
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(b->text(), QStringLiteral("DM010"));
        QCOMPARE(trouver<QLineEdit>(f, QStringLiteral("LibDiag"))->text(),
                 QStringLiteral("Diagnostic fictif de démonstration n° 010"));
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Code interdit"));
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Diagnostic associé"));
        trouver<QPushButton>(f, QStringLiteral("OK"))->click();
        QVERIFY(service.sTabDiag().startsWith(QStringLiteral("DM010   |")));
    }

    // Enter in the last box goes to "Enregistrer", and Enter there records the list; a click on it first checks
    // the box being typed, as leaving it would.
    void clavier()
    {
        Class5 service;
        service.Saisir(QStringLiteral("2006"));
        Form1& f = service.FeuilleDiag();
        auto* ok = trouver<QPushButton>(f, QStringLiteral("OK"));
        QLineEdit* derniere = f.boite(4);
        derniere->setFocus();
        derniere->setText(QStringLiteral("i10"));
        QTest::keyClick(derniere, Qt::Key_Return);
        QTRY_COMPARE(f.focusWidget(), ok);
        Dialogues::Test::effacer();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(),
                 QStringList{"Enregistrement terminée. Vous pouvez cliquer sur le bouton Quitter."});
        QVERIFY(service.sTabDiag().endsWith(QStringLiteral("|I10     ")));

        QLineEdit* premiere = f.boite(0);
        premiere->setFocus();
        premiere->setText(QStringLiteral("z54"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(premiere->text(), QStringLiteral("Z54"));
        QVERIFY(service.sTabDiag().startsWith(QStringLiteral("Z54     |")));
    }
};

QTEST_MAIN(TestForm1)
#include "tst_Form1.moc"
