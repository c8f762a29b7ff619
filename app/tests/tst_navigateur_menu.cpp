#include "Dialogues.h"
#include "Environnement.h"
#include "Form6.h"
#include "FrmPrincipale.h"
#include "Ini.h"
#include "ListePatients.h"
#include "Schema.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

// Ctrl+L of the main window shows the one browser, inside the frame.
class TestNavigateurMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uneSeuleFenetre()
    {
        QTemporaryDir dossier;
        Environnement::definirDossierProgramme(dossier.path());
        const QString base = dossier.filePath(QStringLiteral("Bdio.mdb"));
        Schema::creerBaseCourante(base);
        QVERIFY(
            Module6::EcrireIni(Environnement::fichierIni(), QStringLiteral("Fichiers"), QStringLiteral("Base"), base));
        Dialogues::Test::activer();

        FrmPrincipale frame;
        auto* menu = frame.findChild<QAction*>(QStringLiteral("mnuAffichageSej_Pat"));
        QVERIFY(menu);
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

        menu->trigger();
        menu->trigger();
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
        Form6* b = Form6::ouvert();
        QVERIFY(b);
        QCOMPARE(frame.zoneMdi()->subWindowList().first()->widget(), b);
        QCOMPARE(b->liste()->rowCount(), 0);

        frame.zoneMdi()->subWindowList().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Form6::ouvert());
        menu->trigger();
        QVERIFY(Form6::ouvert());
        QCOMPARE(frame.zoneMdi()->subWindowList().size(), 1);
    }
};

QTEST_MAIN(TestNavigateurMenu)
#include "tst_navigateur_menu.moc"
