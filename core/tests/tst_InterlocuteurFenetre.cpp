#include "InterlocuteurFenetre.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>

using std::chrono::milliseconds;

class TestInterlocuteurFenetre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boiteQuiArreteLAttente();
};

namespace {

QProgressDialog* boite()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QProgressDialog*>(w); b && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

// No box during the first seconds; then a modal box whose button stops the wait; the end of the wait closes it
// and gives the cursor back.
void TestInterlocuteurFenetre::boiteQuiArreteLAttente()
{
    InterlocuteurFenetre f(nullptr, {});
    f.debutAttente();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    const QString programme = QStringLiteral("/opt/Groupage/Kz34/telbun.exe");
    QVERIFY(!f.abandonner(programme, milliseconds(500)));
    QCOMPARE(boite(), nullptr);
    QVERIFY(!f.abandonner(programme, InterlocuteurFenetre::kAvantBoite));
    QProgressDialog* b = boite();
    QVERIFY(b);
    QCOMPARE(b->labelText(), QStringLiteral("Attente de la fin du programme telbun.exe…"));
    QVERIFY(b->isModal());
    b->cancel();
    QVERIFY(f.abandonner(programme, InterlocuteurFenetre::kAvantBoite + milliseconds(100)));
    f.finAttente();
    QCOMPARE(boite(), nullptr);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestInterlocuteurFenetre)
#include "tst_InterlocuteurFenetre.moc"
