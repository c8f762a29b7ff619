#include "Environnement.h"

#include <QTest>

class TestEnvironnement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clock of "now" and "today": a set clock rules both, the date clock first for today.
    void horloges()
    {
        const QDateTime fixe(QDate(2006, 2, 1), QTime(23, 59, 58));
        Environnement::definirMaintenant([fixe] { return fixe; });
        QCOMPARE(Environnement::maintenant(), fixe);
        QCOMPARE(Environnement::aujourdhui(), fixe.date());
        Environnement::definirHorloge([] { return QDate(2007, 1, 1); });
        QCOMPARE(Environnement::aujourdhui(), QDate(2007, 1, 1));
        Environnement::definirHorloge({});
        Environnement::definirMaintenant({});
        QVERIFY(qAbs(Environnement::maintenant().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_APPLESS_MAIN(TestEnvironnement)
#include "tst_environnement.moc"
