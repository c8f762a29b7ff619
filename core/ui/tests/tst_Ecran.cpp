#include "Ecran.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

// A child window opens inside the frame at the size it was laid out for, never larger than the frame.
class TstEcran : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sousFenetre_data()
    {
        QTest::addColumn<QSize>("zone");
        QTest::addColumn<QSize>("attendue");
        QTest::newRow("zone_assez_grande") << QSize(1200, 900) << QSize(700, 500);
        QTest::newRow("zone_trop_petite") << QSize(400, 300) << QSize();
    }

    void sousFenetre()
    {
        QFETCH(QSize, zone);
        QFETCH(QSize, attendue);
        QMdiArea area;
        area.resize(zone);
        area.show();
        // Two in a row: the second is placed by its own size too, inside the area.
        for (int i = 0; i < 2; ++i) {
            auto* fenetre = new QWidget;
            auto* disposition = new QVBoxLayout(fenetre);
            disposition->addWidget(new QLineEdit);
            fenetre->resize(700, 500);

            QMdiSubWindow* sous = Ecran::ajouterSousFenetre(area, *fenetre);
            sous->show();
            QCOMPARE(sous->widget(), fenetre);
            QVERIFY(area.viewport()->rect().contains(sous->geometry()));
            if (attendue.isValid())
                QCOMPARE(fenetre->size(), attendue);
            else
                QCOMPARE(sous->size(), area.viewport()->size());
        }
    }

    // A window closing itself takes its sub-window away; a top-level one just closes.
    void fermer()
    {
        QMdiArea area;
        area.show();
        auto* fenetre = new QWidget;
        fenetre->setAttribute(Qt::WA_DeleteOnClose);
        Ecran::montrerDansZone(*fenetre, &area);
        QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(Ecran::fermer(*fenetre));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());

        QWidget seule;
        seule.show();
        QVERIFY(Ecran::fermer(seule));
        QVERIFY(!seule.isVisible());
    }
};

QTEST_MAIN(TstEcran)
#include "tst_Ecran.moc"
