/*
 * Qt Test cases for the splash window. A data-driven case checks that the static version formatter
 * pads the minor and revision parts to two digits. Another checks that the shown label carries the
 * build's version text and that the step is empty. A last data-driven case checks which inputs on
 * the button close the window.
 */
#include "Fenetres.h"
#include "frmSplash.h"
#include "Version.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestFrmSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void version_data()
    {
        QTest::addColumn<int>("majeure");
        QTest::addColumn<int>("mineure");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("texte");
        // Example: 2, 5 and 1 give "2.05.01". The last row shows that zero is written as "00" too.
        QTest::newRow("deux_chiffres_completes") << 2 << 5 << 1 << QStringLiteral("2.05.01");
        QTest::newRow("deja_deux_chiffres") << 10 << 12 << 34 << QStringLiteral("10.12.34");
        QTest::newRow("zeros") << 3 << 0 << 0 << QStringLiteral("3.00.00");
    }

    void version()
    {
        QFETCH(int, majeure);
        QFETCH(int, mineure);
        QFETCH(int, revision);
        QFETCH(QString, texte);
        QCOMPARE(frmSplash::texteVersion(majeure, mineure, revision), texte);
    }

    void libelle_de_version_a_l_affichage()
    {
        frmSplash s;
        s.show();
        QCOMPARE(trouver<QLabel>(s, QStringLiteral("Label1"))->text(), QLatin1String(Version::kTexte));
        QVERIFY(s.etape().isEmpty());
    }

    void fermeture_data()
    {
        QTest::addColumn<int>("touche");
        QTest::addColumn<bool>("ferme");
        QTest::newRow("echap") << int(Qt::Key_Escape) << true;
        QTest::newRow("lettre") << int(Qt::Key_A) << true;
        // -1 stands for no key. The test function takes any negative value as a left click on the
        // button instead of a key press.
        QTest::newRow("bouton_x") << -1 << true;
        // A key that types no character, such as Shift, must leave the window shown.
        QTest::newRow("touche_sans_caractere") << int(Qt::Key_Shift) << false;
    }

    void fermeture()
    {
        QFETCH(int, touche);
        QFETCH(bool, ferme);
        frmSplash s;
        s.show();
        auto* x = trouver<QPushButton>(s, QStringLiteral("Command1"));
        if (touche < 0)
            QTest::mouseClick(x, Qt::LeftButton);
        else
            // Typed on the button, which has the focus: the window sees it first.
            QTest::keyClick(x, Qt::Key(touche));
        // Closing is checked through visibility: the window must be hidden exactly when the row
        // expects it to close.
        QCOMPARE(s.isVisible(), !ferme);
    }
};

QTEST_MAIN(TestFrmSplash)
#include "tst_frmSplash.moc"
