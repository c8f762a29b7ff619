/*
 * Opens every card and window of the main window in turn and checks that each one fits its area
 * and leaves no frame behind once closed. The program first gets an opened, filled base with its
 * movement config and one admin account. Dialog and shell guards are then installed, and the main
 * window is shown at a fixed size. A table of cases opens each window through a menu item, a
 * navigator toolbar button or a service call, then closes it by a button or its close box. After
 * each close, the test flushes deferred deletes and compares the frames still in the area with the
 * enabled entries of the windows menu.
 */
#include "Administrer.h"
#include "Class1.h"
#include "Demarrage.h"
#include "Dialogues.h"
#include "Form6.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "Programme.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>

// Every card and window of the main window, opened at 1,366 × 768 as a user opens it, lies wholly inside the area,
// and closed by its own command or its close box it leaves no frame behind, neither in the area nor in the
// windows menu.
class TestFenetresZone : public QObject
{
    Q_OBJECT

    struct Cas
    {
        // Label put into every failure message for this case.
        const char* nom;
        // The class of the window as Qt names it.
        const char* classe;
        // Opens the window from the shown main window, as a menu, a toolbar or a service would.
        std::function<void(FrmPrincipale&)> ouvrir;
        // Closes the window as the user would; empty: by its close box.
        std::function<void(QWidget&)> fermer;
    };

    // Returns the first frame whose content inherits the class, subclasses included; a frame with
    // no content is skipped.
    static QMdiSubWindow* cadreDe(const QMdiArea& zone, const char* classe)
    {
        for (QMdiSubWindow* s : zone.subWindowList()) {
            if (s->widget() && s->widget()->inherits(classe))
                return s;
        }
        // No match, which the test reads as the window never opened or already gone.
        return nullptr;
    }

    // Looks up the named push button under the window and clicks it.
    static void cliquer(QWidget& f, const char* bouton) { trouver<QPushButton>(f, QLatin1String(bouton))->click(); }

private Q_SLOTS:
    void chaque_fenetre()
    {
        Programme p;
        // Base, sample data and movement config are prepared before the main window loads them.
        p.ouvrirBase();
        p.remplir();
        p.copierCfgMvt();
        {
            // The braces end the QFile here, so the password file is closed once the one user is
            // written.
            QFile psw(p.chemin(QStringLiteral("Vantor.psw")));
            QVERIFY(psw.open(QIODevice::WriteOnly));
            // The call must report exactly one user written.
            QCOMPARE(Administrer::AjouterUtilisateur(QStringLiteral("Admin"), QStringLiteral("secret"), psw), 1);
        }
        const GardeDialogues dialogues;
        const GardeShell shell;
        Demarrage::installerFenetres();

        FrmPrincipale f;
        f.Charger();
        f.setSecurite(1);
        f.setGeometry(0, 0, 1366, 768);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QMdiArea& zone = *f.zoneMdi();
        // The area is handed to Form6 before any case opens it.
        Form6::definirZone(&zone);

        // Builds an opener that triggers the menu item with this name.
        const auto menu = [](const char* item) {
            return [item](FrmPrincipale& principale) { declencher(principale, QLatin1String(item)); };
        };
        // Sets Ok as the test answer for the question that the close button raises, then clicks
        // that button.
        const auto quitterApresQuestion = [](const char* bouton) {
            return [bouton](QWidget& w) {
                Dialogues::Test::repondre(QMessageBox::Ok);
                cliquer(w, bouton);
            };
        };
        const std::vector<Cas> cas = {
            {"navigateur", "Form6", menu("mnuAffichageSej_Pat"), {}},
            {"preferences", "FrmPreferences", menu("mnuFichierPreferences"),
             [](QWidget& w) { cliquer(w, "Command1"); }},
            {"unites", "FrmListeUM", menu("mnuComplementsCatalogueUM"), {}},
            {"comptes", "frmAdministrerUsers", menu("mnuAdministrerUtilisateurs"), {}},
            {"requetes", "FrmRequetes", menu("mnuComplementsRequetes"), [](QWidget& w) { cliquer(w, "Command1_0"); }},
            {"analyse", "FrmAnalyser", menu("mnuAdministrerAnalyser"), {}},
            {"fusion", "FrmFusion", menu("mnuComplementsFusion"), {}},
            {"periode", "FrmExportations", menu("mnuExportationSpecif"), [](QWidget& w) { cliquer(w, "Command1_1"); }},
            {"catalogue", "Form7", menu("mnuComplementsCatalogueDiagsM"), {}},
            {"fiche_patient", "Form5",
             [](FrmPrincipale&) { Form6::partage()->Toolbar1_ButtonClick(QStringLiteral("PatA")); },
             [](QWidget& w) { cliquer(w, "Command1_1"); }},
            {"carte_sejour", "Form2",
             [](FrmPrincipale&) { Form6::partage()->Toolbar2_ButtonClick(QStringLiteral("SejA")); },
             quitterApresQuestion("Command1_2")},
            {"saisie_resume", "Form4",
             [&p](FrmPrincipale& principale) {
                 // Adds a summary for patient A0001 through Class1 on the main window's
                 // connection, which is what opens Form4.
                 Groupage::Interlocuteur i;
                 Class1 service(i);
                 service.Connx(principale.sConnexion());
                 service.ConnAdo(principale.sConnexion());
                 service.Ajouter(DossierProgramme::idPat(QStringLiteral("A0001")), p.mvtC, QString(), 0, 1);
             },
             quitterApresQuestion("Command_2")},
        };

        for (const Cas& c : cas) {
            const QByteArray nom(c.nom);
            c.ouvrir(f);
            // Lets the opening finish before the frame is looked up.
            QCoreApplication::processEvents();
            QMdiSubWindow* sous = cadreDe(zone, c.classe);
            QVERIFY2(sous, nom);
            // Frame geometry is in viewport coordinates, so the area is the viewport's size from
            // the origin; in a 1300x650 viewport, a 400-wide frame at x 1000 ends at 1399 and
            // fails.
            const QRect place(QPoint(0, 0), zone.viewport()->size());
            QVERIFY2(place.contains(sous->geometry()),
                     nom + " : " + QByteArray::number(sous->x()) + "," + QByteArray::number(sous->y()) + " " +
                         QByteArray::number(sous->width()) + "x" + QByteArray::number(sous->height()) + " dans " +
                         QByteArray::number(place.width()) + "x" + QByteArray::number(place.height()));

            if (c.fermer)
                c.fermer(*sous->widget());
            else
                sous->close();
            // Several rounds, so deletes posted while earlier events were handled are flushed too.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QVERIFY2(!cadreDe(zone, c.classe), nom);
            // Every frame left holds a window shown, and the windows menu lists those alone.
            int montrees = 0;
            for (const QMdiSubWindow* s : zone.subWindowList()) {
                QVERIFY2(s->widget() && s->widget()->isVisible(), nom);
                montrees += s->isVisible() ? 1 : 0;
            }
            auto* fenetres = trouver<QMenu>(f, QStringLiteral("mnuFenetres"));
            // Emitting the signal runs whatever fills the menu, as opening it would, without
            // showing a popup.
            Q_EMIT fenetres->aboutToShow();
            int listees = 0;
            // Only enabled actions count as listed windows.
            for (const QAction* a : fenetres->actions())
                listees += a->isEnabled() ? 1 : 0;
            QCOMPARE(listees, montrees);
        }
        Dialogues::Test::effacer();
        // Clears the stored answers and closes the remaining frames, and deletes them before the
        // window and program go out of scope.
        zone.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestFenetresZone)
#include "tst_fenetres_zone.moc"
