/*
 * Qt Test case for the main window's browser action. It runs over a database freshly created in
 * the current layout, with dialogs held by a guard, and checks that the browser is reused and then
 * reopened after closing.
 */
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "Form6.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "ListePatients.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// Ctrl+L of the main window shows the one browser, inside the frame.
class TestNavigateurMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uneSeuleFenetre()
    {
        DossierProgramme p;
        p.creerBase(DossierProgramme::Disposition::Courante, QStringLiteral("Bdio.mdb"));
        const GardeDialogues dialogues;

        FrmPrincipale frame;
        auto* menu = action(frame, QStringLiteral("mnuAffichageSej_Pat"));
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

        // Triggered twice so that the second trigger must reuse the open browser instead of adding
        // a second subwindow.
        menu->trigger();
        menu->trigger();
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
        Form6* b = Form6::ouvert();
        QVERIFY(b);
        QCOMPARE(frame.zoneMdi()->subWindowList().first()->widget(), b);
        // The database was just created, so the browser lists no patient.
        QCOMPARE(b->liste()->rowCount(), 0);

        frame.zoneMdi()->subWindowList().first()->close();
        // Closing only schedules deletion. Flushing deferred deletes destroys the widget, so
        // Form6::ouvert() must then return null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Form6::ouvert());
        menu->trigger();
        QVERIFY(Form6::ouvert());
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
    }
};

QTEST_MAIN(TestNavigateurMenu)
#include "tst_navigateur_menu.moc"
