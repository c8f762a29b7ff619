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

        // Deleted rather than closed, it takes its frame along too.
        auto* abandonnee = new QWidget;
        Ecran::montrerDansZone(*abandonnee, &area);
        abandonnee->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());
    }

    // Wherever the area placed it, or however it grew, a sub-window that fits is moved wholly inside; one wider
    // or taller than the area goes to its left or top edge.
    void garderDansZone_data()
    {
        QTest::addColumn<QRect>("avant");
        QTest::addColumn<QPoint>("coin");
        QTest::newRow("deja_dedans") << QRect(100, 50, 300, 200) << QPoint(100, 50);
        QTest::newRow("depasse_a_droite") << QRect(718, 20, 650, 400) << QPoint(1000 - 650, 20);
        QTest::newRow("depasse_en_bas") << QRect(10, 500, 300, 400) << QPoint(10, 700 - 400);
        QTest::newRow("hors_a_gauche") << QRect(-50, -20, 300, 200) << QPoint(0, 0);
        QTest::newRow("trop_large") << QRect(300, 100, 1200, 200) << QPoint(0, 100);
    }

    void garderDansZone()
    {
        QFETCH(QRect, avant);
        QFETCH(QPoint, coin);
        QMdiArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.resize(1000, 700);
        area.show();
        QMdiSubWindow* sous = area.addSubWindow(new QWidget);
        sous->show();
        sous->setGeometry(avant);
        Ecran::garderDansZone(*sous);
        QCOMPARE(sous->pos(), coin);
        QCOMPARE(sous->size(), avant.size());
    }
};

QTEST_MAIN(TstEcran)
#include "tst_Ecran.moc"
