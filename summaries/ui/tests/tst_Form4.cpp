/*
 * Drives the weekly summary entry form Form4 through the Class1 service against a FixtureResume
 * database, checking what the form shows, stores and says. In init, each test gets a fresh
 * fixture, cleared dialog records, a reset interlocutor and the summary window factories. In
 * cleanup, every window is closed, the factory emptied and the fixture dropped, in that order.
 * ouvrir opens a form as the service would, from the card after declaring a movement or from the
 * browser, and returns it once pending events have run. Messages are read back from
 * Dialogues::Test, whose scripted answers reply to the form's questions.
 */
#include "Base.h"
#include "Class1.h"
#include "Class5.h"
#include "Ecran.h"
#include "FabriquesResumes.h"
#include "Fenetres.h"
#include "FixtureResume.h"
#include "Form1.h"
#include "Form4.h"
#include "Form6.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "LignesBase.h"
#include "OutilsTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

class TestForm4 : public QObject
{
    Q_OBJECT

    GardeDialogues m_garde;
    // Rebuilt in each init, so every test starts from the same database; ouvrir reads its
    // connection string and movement from it.
    std::unique_ptr<FixtureResume> m_f;
    // Reset in init so the records of one test never reach the next.
    InterlocuteurTest m_interlocuteur;

    // Keeps the last Form4 that topLevelWidgets yields, or null when the form sits inside an MDI
    // area and so is not top-level.
    static Form4* derniere()
    {
        Form4* r = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<Form4*>(w))
                r = f;
        }
        return r;
    }

    // The form as the service opens it: from the card on a new movement, else from the browser.
    Form4* ouvrir(const QString& cleRhs, int methode, bool carte = false,
                  const QString& patient = DossierProgramme::idPat(QStringLiteral("P1")))
    {
        Class1 service(m_interlocuteur);
        // Both connections take the fixture's string.
        service.Connx(m_f->chaine());
        service.ConnAdo(m_f->chaine());
        QString mvt = m_f->mvt;
        // The declared movement runs from 10/01/2007 to 25/01/2007 in unit U09, so its weeks start
        // on Mondays 08/01, 15/01 and 22/01, the three that ouvertureCarte expects.
        if (carte) {
            TableauSM t;
            t[IndexSM::DateEnt] = QStringLiteral("10012007");
            t[IndexSM::DateSor] = QStringLiteral("25012007");
            t[IndexSM::ModeSor] = QStringLiteral("8");
            t[IndexSM::Destination] = QStringLiteral("1");
            // The movement id also replaces the fixture's, so the form opens on this movement.
            t[IndexSM::IdMvt] = mvt = QStringLiteral("     99U09 ");
            t[IndexSM::TypeActiv] = QStringLiteral("1");
            t[IndexSM::Um] = QStringLiteral("U09 ");
            service.DeclarSM(t);
        }
        // The tests pass 1 for a new summary and 2 for the browser's modify command, which
        // ouvertureModification pairs with an RHS key.
        service.Ajouter(patient, mvt, cleRhs, 0, methode);
        Form4* f = derniere();
        // A form shown in the main window's MDI area is not top-level, hence this second search.
        if (!f && Ecran::zoneMdi())
            f = Ecran::zoneMdi()->findChild<Form4*>();
        // qFatal ends the whole test run, not only the current test.
        if (!f)
            qFatal("pas de fiche");
        // Pending events run so that work posted by the opening is done before the test reads the
        // form.
        QCoreApplication::processEvents();
        return f;
    }

    static QLineEdit* boite(const Form4& f, const QString& nom) { return trouver<QLineEdit>(f, nom); }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        m_f = std::make_unique<FixtureResume>();
        m_interlocuteur = InterlocuteurTest();
        // cleanup undoes this by installing an empty factory.
        FabriquesResumes::installer();
    }
    void cleanup()
    {
        fermerFenetres();
        Fabrique<FenetreResume>::installer({});
        m_f.reset();
    }

    // From the card: the first free Monday, its presence days, only the unit of the movement.
    void ouvertureCarte()
    {
        Form4* f = ouvrir(QString(), 1, true);
        auto* lundis = trouver<QComboBox>(*f, QStringLiteral("cboLundi"));
        // Three Mondays, one for each week the movement touches.
        QCOMPARE(lundis->count(), 3);
        QVERIFY(lundis->isEnabled());
        QCOMPARE(lundis->currentText(), QStringLiteral("08/01/2007"));
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("08/01/2007"));
        QCOMPARE(boite(*f, QStringLiteral("txtUM"))->text(), QStringLiteral("U09 "));
        // Counting from Monday 08/01, Jours_1 is Tuesday 9 and Jours_2 is Wednesday 10, the entry
        // date, so only the latter is ticked.
        QVERIFY(!trouver<QCheckBox>(*f, QStringLiteral("Jours_1"))->isChecked());
        QVERIFY(trouver<QCheckBox>(*f, QStringLiteral("Jours_2"))->isChecked());
        QVERIFY(!trouver<QRadioButton>(*f, QStringLiteral("optCatalog_0"))->isEnabled());
        QVERIFY(trouver<QRadioButton>(*f, QStringLiteral("optCatalog_1"))->isChecked());
        QCOMPARE(f->windowTitle(), QStringLiteral("R.H.S. de MARTIN Léa< (IPP : P1, n°.SSR : 99)"));
        QCOMPARE(f->dernierChamp(), QStringLiteral("CodeP"));

        // Closing takes the dialog along and brings the browser up to date.
        trouver<QPushButton>(*f, QStringLiteral("BtnDiag"))->click();
        // A QPointer lets the visibility check run safely even if the dialog is deleted along with
        // the form.
        QPointer<Form1> dialogue = &f->diagnostics().FeuilleDiag();
        QVERIFY(dialogue->isVisible());
        QVERIFY(f->close());
        QVERIFY(!dialogue->isVisible());
        // Processing events lets the close reach the browser, which must then be open.
        QCoreApplication::processEvents();
        QVERIFY(Form6::ouvert() != nullptr);
    }

    // The buttons: "Enregistrer" stores the week typed with its classification in the status bar and "Quitter"
    // usable again; "Imprimer" hands the page over; "Quitter" asks, Cancel keeps the form, OK closes it.
    void commandes()
    {
        // With the grouper in place, a save also classifies the week, giving the CMC shown in the
        // status bar.
        m_f->installerGroupeur();
        GardeShell shell;
        Form4* f = ouvrir(QString(), 1);
        QPointer<Form4> fiche = f;
        boite(*f, QStringLiteral("CodeP"))->setText(QStringLiteral("Z501"));
        boite(*f, QStringLiteral("CodeM"))->setText(QStringLiteral("I639"));
        boite(*f, QStringLiteral("Tmp_0"))->setText(QStringLiteral("30"));
        auto* quitter = trouver<QPushButton>(*f, QStringLiteral("Command_2"));
        trouver<QPushButton>(*f, QStringLiteral("Command_0"))->click();
        // Week 02 of 2007 is the week starting Monday 08/01/2007, the first free Monday, stored as
        // '022007'.
        QCOMPARE(m_f->cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE NumSem = '022007' AND TmpMeca = 30"))
                     .toLongLong(),
                 qint64(1));
        // The CMC is read back from the database, since the grouper chooses it.
        const QString cmc = m_f->cx->valeur(QStringLiteral("SELECT Cmc FROM RHS")).toString();
        QCOMPARE(trouver<QLabel>(*f, QStringLiteral("StatusBar1_1"))->text(), QStringLiteral("CMC ") + cmc);
        QVERIFY(quitter->isEnabled());

        // The grouping may have opened its listing; the print hands over one page more.
        const qsizetype avant = shell.appels.size();
        trouver<QPushButton>(*f, QStringLiteral("Command_3"))->click();
        QCOMPARE(shell.appels.size(), avant + 1);

        Dialogues::Test::effacer();
        // Cancel keeps the form open; the next click answers OK.
        Dialogues::Test::repondre(QMessageBox::Cancel);
        quitter->click();
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Quitter cette feuille?"));
        QCOMPARE(Dialogues::Test::vus().back().boutons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(f->isVisible());
        Dialogues::Test::repondre(QMessageBox::Ok);
        quitter->click();
        QCoreApplication::processEvents();
        // The form goes away through a posted deferred delete, which runs only when these events
        // are sent; only then can the QPointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fiche.isNull());
    }

    // The grouping's warning of a week without therapist minutes reaches the user without an application of the
    // desktop for text files: its listing shows in the program's own text window, and the four status panels
    // show the classification as always.
    void liste_sans_visionneuse()
    {
        m_f->installerGroupeur();
        // Every shell request fails here, so no desktop application can show the listing.
        const GardeShell refus(Shell::Executant([](const QString&, const QString&) { return false; }));
        Form4* f = ouvrir(QString(), 1);
        boite(*f, QStringLiteral("CodeP"))->setText(QStringLiteral("Z501"));
        boite(*f, QStringLiteral("CodeM"))->setText(QStringLiteral("I639"));
        trouver<QPushButton>(*f, QStringLiteral("Command_0"))->click();
        QCOMPARE(m_f->cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE NumSem = '022007'")).toLongLong(),
                 qint64(1));
        // Only visible text windows count, and exactly one must hold the listing.
        QList<FrmInfoDemar*> textes;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<FrmInfoDemar*>(w); t && t->isVisible())
                textes << t;
        }
        QCOMPARE(textes.size(), 1);
        // The listing's path is shown with native separators.
        QVERIFY(textes[0]->texte().contains(QDir::toNativeSeparators(m_f->temp() + QStringLiteral("/$rhs.err.txt"))));
        QVERIFY2(textes[0]->texte().contains(QStringLiteral("avertissement")), qPrintable(textes[0]->texte()));
        // No message may say that the file could not be opened.
        QVERIFY(Dialogues::Test::textesVus().filter(QStringLiteral("n'a pas pu être ouvert")).isEmpty());
        const QString cmc = m_f->cx->valeur(QStringLiteral("SELECT Cmc FROM RHS")).toString();
        QCOMPARE(trouver<QLabel>(*f, QStringLiteral("StatusBar1_1"))->text(), QStringLiteral("CMC ") + cmc);
        // Exactly four StatusBar1_ labels exist.
        QCOMPARE(f->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^StatusBar1_"))).size(), 4);
    }

    // A save the database cannot take now (another program writes in it) is told as a save that did not happen,
    // in French and with what to do; nothing is stored.
    void enregistrement_base_occupee()
    {
        m_f->installerGroupeur();
        GardeShell shell;
        Form4* f = ouvrir(QString(), 1);
        boite(*f, QStringLiteral("CodeP"))->setText(QStringLiteral("Z501"));
        boite(*f, QStringLiteral("CodeM"))->setText(QStringLiteral("I639"));
        boite(*f, QStringLiteral("Tmp_0"))->setText(QStringLiteral("30"));
        // A second connection to the same file takes SQLite's write lock with BEGIN IMMEDIATE, so
        // the form's save meets a locked database.
        const Base::Connexion autre(m_f->base);
        autre.executer(QStringLiteral("BEGIN IMMEDIATE"));
        trouver<QPushButton>(*f, QStringLiteral("Command_0"))->click();
        // The lock is released only after the click, so the count below runs unhindered.
        autre.executer(QStringLiteral("ROLLBACK"));
        const QString vu = Dialogues::Test::vus().back().texte;
        QVERIFY2(vu.startsWith(QStringLiteral("Le RHS n'a pas été enregistré :\r\nLa base est utilisée par un autre "
                                              "programme ; réessayez.")),
                 qPrintable(vu));
        // The driver's own error text follows the French explanation.
        QVERIFY2(vu.contains(QStringLiteral("database is locked")), qPrintable(vu));
        QCOMPARE(m_f->cx->valeur(QStringLiteral("SELECT count(*) FROM RHS WHERE NumSem = '022007'")).toLongLong(),
                 qint64(0));
    }

    // Weeks typed at the keyboard in the main window, whose "Affichage" menu shares Alt+A with "Ajouter": the form's
    // access keys are its own and first run the check of the Monday list. Three "Ajouter" after a day typed, a
    // correction saved by Alt+E on a day typed without Enter, then a step away and back and a save again: the
    // database holds the weeks and minutes typed, nothing else.
    void clavier()
    {
        m_f->installerGroupeur();
        GardeShell shell;
        QMainWindow principale;
        // The menu's &A gives it Alt+A, the same access key as the form's Ajouter.
        QMenu* affichage = principale.menuBar()->addMenu(QStringLiteral("&Affichage"));
        affichage->addAction(QStringLiteral("Catalogues"));
        principale.setCentralWidget(new QMdiArea);
        principale.resize(1366, 768);
        principale.show();
        // The wait makes sure the main window is active before Alt keys are sent.
        QApplication::setActiveWindow(&principale);
        QVERIFY(QTest::qWaitForWindowActive(&principale));
        Form4* f = ouvrir(QString(), 1);
        auto* lundis = trouver<QComboBox>(*f, QStringLiteral("cboLundi"));
        QLineEdit* minutes = boite(*f, QStringLiteral("Tmp_0"));
        // Puts the focus on w, presses Alt with k and lets the resulting events run.
        const auto touche = [](QWidget* w, Qt::Key k) {
            w->setFocus();
            QTest::keyClick(w, k, Qt::AltModifier);
            QCoreApplication::processEvents();
        };
        // Rows come back as NumSem|TmpMeca, ordered by week.
        const auto semaines = [this] {
            return OutilsTest::lignes(*m_f->cx, QStringLiteral("SELECT NumSem, TmpMeca FROM RHS ORDER BY NumSem"));
        };

        lundis->setFocus();
        // 10/01/2007 is a Wednesday; on Return, the check of the Monday list turns it into the
        // Monday of its week, 08/01/2007.
        lundis->setEditText(QStringLiteral("10/01/2007"));
        QTest::keyClick(lundis, Qt::Key_Return);
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("08/01/2007"));
        const auto saisir = [&](const char* m) {
            boite(*f, QStringLiteral("CodeP"))->setText(QStringLiteral("Z501"));
            boite(*f, QStringLiteral("CodeM"))->setText(QStringLiteral("I639"));
            minutes->setText(QLatin1String(m));
        };
        // Each Alt+A saves the week and moves to the next Monday: 30 goes to week 02, 45 to week
        // 03 and 60 to week 04.
        for (const char* m : {"30", "45", "60"}) {
            saisir(m);
            touche(minutes, Qt::Key_A);
            // The menu never opens, because the form takes Alt+A.
            QVERIFY(!affichage->isVisible());
            QVERIFY(QApplication::activePopupWidget() == nullptr);
        }
        QCOMPARE(semaines(), (QStringList{"022007|30", "032007|45", "042007|60"}));
        // With the three weeks stored, no free Monday remains in the list.
        QCOMPARE(lundis->count(), 0);

        saisir("50");
        // 17/01/2007 is a Wednesday typed without Enter; Alt+E first checks it, giving Monday
        // 15/01, then saves week 03 with 50 minutes in place of 45.
        lundis->setEditText(QStringLiteral("17/01/2007"));
        touche(lundis, Qt::Key_E);
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("15/01/2007"));
        QCOMPARE(semaines(), (QStringList{"022007|30", "032007|50", "042007|60"}));

        // Command1_1 steps to the next week and Command1_0 steps back; the minutes come back as
        // saved.
        trouver<QPushButton>(*f, QStringLiteral("Command1_1"))->click();
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("22/01/2007"));
        trouver<QPushButton>(*f, QStringLiteral("Command1_0"))->click();
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("15/01/2007"));
        QCOMPARE(minutes->text(), QStringLiteral("50"));
        // Saving the same week again leaves the rows as they were and adds none.
        touche(lundis, Qt::Key_E);
        QCOMPARE(semaines(), (QStringList{"022007|30", "032007|50", "042007|60"}));
        QCOMPARE(m_f->cx->valeur(QStringLiteral("SELECT Jours FROM RHS WHERE NumSem = '042007'")).toString(),
                 QStringLiteral("1111000"));

        // Alt+Q asks, and OK takes the form and its sub-window away.
        QPointer<QMdiSubWindow> sous = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        QVERIFY(sous);
        Dialogues::Test::repondre(QMessageBox::Ok);
        touche(minutes, Qt::Key_Q);
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Quitter cette feuille?"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sous.isNull());
    }

    // From the browser's modify command: the summary shown, no Monday chosen; stepping wraps with its message.
    void ouvertureModification()
    {
        // Two summaries are stored, weeks 03 and 04 of 2007, before the form opens on the first
        // through method 2.
        m_f->resumeComplet(QStringLiteral("032007"), 2, 1, QStringLiteral("DEMB0010"), QStringLiteral("05012007"));
        m_f->resumeComplet(QStringLiteral("042007"), 2, 0, QString());
        Form4* f = ouvrir(QStringLiteral("0320070011111"), 2);
        // Opened to modify, the form selects no Monday but shows the summary's week, 15/01/2007.
        QCOMPARE(trouver<QComboBox>(*f, QStringLiteral("cboLundi"))->currentText(), QString());
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("15/01/2007"));
        QCOMPARE(boite(*f, QStringLiteral("CodeP"))->text(), QStringLiteral("Z50"));
        QCOMPARE(boite(*f, QStringLiteral("Actes_0"))->text(), QStringLiteral("DEMB0010"));
        QCOMPARE(boite(*f, QStringLiteral("DateC"))->text(), QStringLiteral("05/01/2007"));
        QCOMPARE(trouver<QLabel>(*f, QStringLiteral("StatusBar1_1"))->text(), QStringLiteral("CMC 01"));
        // Stepping forward loads week 04, whose acts are empty.
        trouver<QPushButton>(*f, QStringLiteral("Command1_1"))->click();
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("22/01/2007"));
        QCOMPARE(boite(*f, QStringLiteral("Actes_0"))->text(), QString());
        // Past the last week, the form says so and returns to the first week, 15/01.
        trouver<QPushButton>(*f, QStringLiteral("Command1_1"))->click();
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Fin de liste atteinte"));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::NoIcon);
        QCOMPARE(boite(*f, QStringLiteral("DateL"))->text(), QStringLiteral("15/01/2007"));
    }

    // An entry form closing on the way out of the program (its main window hidden by then) does not bring back
    // the browser; otherwise it refreshes it, opening it when needed.
    void fermetureProgramme()
    {
        // The true pass hides the main window before the close takes effect, as happens when the
        // program is left.
        for (const bool fin : {true, false}) {
            QMainWindow principale;
            auto* zone = new QMdiArea;
            principale.setCentralWidget(zone);
            principale.show();
            ouvrir(QString(), 2);
            QVERIFY(principale.findChild<Form4*>() != nullptr);
            // Closing every sub-window closes the form, and its deletion runs on the
            // DeferredDelete events sent below.
            zone->closeAllSubWindows();
            if (fin)
                principale.hide();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The browser is open only when the main window stayed visible.
            QCOMPARE(Form6::ouvert() != nullptr, !fin);
        }
    }

    void patientInconnu()
    {
        // With an unknown patient, the title carries no name, IPP or number.
        Form4* f = ouvrir(QString(), 2, false, QStringLiteral("AUCUN"));
        QCOMPARE(f->windowTitle(), QStringLiteral("R.H.S."));
    }

    // Scores 1 to 4: a wrong key is told and still typed; a box holding a wrong score holds the section.
    void dependances()
    {
        Form4* f = ouvrir(QString(), 1, true);
        QLineEdit* d0 = boite(*f, QStringLiteral("Dependance_0"));
        const QString message = QStringLiteral("Valeur saisie différente de {1, 2, 3, 4}");
        d0->selectAll();
        // 7 is refused with a message yet stays in the box.
        QTest::keyClick(d0, Qt::Key_7);
        QCOMPARE(d0->text(), QStringLiteral("7"));
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{message});
        // A second key leaves 7 in place, gives a second message and sets the dependency flag to
        // -1, which holds the section.
        QTest::keyClick(d0, Qt::Key_3);
        QCOMPARE(d0->text(), QStringLiteral("7"));
        QCOMPARE(f->fiche().drapeauDependance(), QStringLiteral("-1"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        // PageDown cannot leave the section while the flag is -1, so no field is recorded.
        QTest::keyClick(d0, Qt::Key_PageDown);
        QCOMPARE(f->dernierChamp(), QString());
        QTest::keyClick(d0, Qt::Key_Backspace);
        // Once 3 replaces the wrong score, the flag goes to 0 and the focus moves on by itself to
        // Dependance_1.
        QTest::keyClick(d0, Qt::Key_3);
        QCOMPARE(d0->text(), QStringLiteral("3"));
        QCOMPARE(f->dernierChamp(), QStringLiteral("Dependance_1"));
        QCOMPARE(f->fiche().drapeauDependance(), QStringLiteral("0"));
        QTest::keyClick(d0, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::vus().size(), size_t(3));

        QLineEdit* d1 = boite(*f, QStringLiteral("Dependance_1"));
        d1->selectAll();
        // A valid score moves the focus to the next box, Dependance_2.
        QTest::keyClick(d1, Qt::Key_2);
        QCOMPARE(d1->text(), QStringLiteral("2"));
        QCOMPARE(f->dernierChamp(), QStringLiteral("Dependance_2"));
        QLineEdit* d5 = boite(*f, QStringLiteral("Dependance_5"));
        d5->selectAll();
        // The last score box hands over to the first minutes box, with no new message.
        QTest::keyClick(d5, Qt::Key_4);
        QCOMPARE(f->dernierChamp(), QStringLiteral("Tmp_0"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(3));
    }

    void minutes_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("suivant");
        QTest::addColumn<bool>("message");
        // 15 is a multiple of 5 and moves on; 12 is refused, kept selected and holds the focus; an
        // empty box moves nowhere; 0 in the last box, Tmp_11, goes on to Dependance_0.
        QTest::newRow("multiple") << "Tmp_0"
                                  << "15"
                                  << "Tmp_1" << false;
        QTest::newRow("pas_multiple") << "Tmp_0"
                                      << "12"
                                      << "Tmp_0" << true;
        QTest::newRow("vide") << "Tmp_3"
                              << ""
                              << "" << false;
        QTest::newRow("dernier") << "Tmp_11"
                                 << "0"
                                 << "Dependance_0" << false;
    }
    void minutes()
    {
        QFETCH(QString, champ);
        QFETCH(QString, texte);
        QFETCH(QString, suivant);
        QFETCH(bool, message);
        Form4* f = ouvrir(QString(), 1, true);
        QLineEdit* t = boite(*f, champ);
        t->setText(texte);
        // Deselected first, so the later selection check shows that the form itself selected the
        // refused text.
        t->deselect();
        QTest::keyClick(t, Qt::Key_Return);
        QCOMPARE(f->dernierChamp(), suivant);
        QCOMPARE(Dialogues::Test::vus().empty(), !message);
        if (message) {
            QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Attendu valeur divisible par 5"));
            QCOMPARE(t->selectedText(), texte);
        }
    }

    // Codes come back in upper case with their label; a code its role forbids is told under the role's title
    // and kept, the same code passing in another role; an unknown code passes with no label.
    void codes_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("suivant");
        // i10 is refused as the principal aim yet accepted as the morbid manifestation; dm020 is
        // refused as the manifestation; xyz is unknown and passes on to BtnDiag with an empty
        // label.
        QTest::newRow("interdit_finalite") << "CodeP"
                                           << "i10"
                                           << "Hypertension essentielle (primitive)"
                                           << "Finalité principale de prise en charge"
                                           << "CodeP";
        QTest::newRow("permis_manifestation") << "CodeM"
                                              << "i10"
                                              << "Hypertension essentielle (primitive)"
                                              << ""
                                              << "CodeE";
        QTest::newRow("interdit_manifestation") << "CodeM"
                                                << "dm020"
                                                << "Diagnostic fictif de démonstration n° 020"
                                                << "Manifestation morbide principale"
                                                << "CodeM";
        QTest::newRow("inconnu") << "CodeE"
                                 << "xyz"
                                 << ""
                                 << ""
                                 << "BtnDiag";
    }
    void codes()
    {
        QFETCH(QString, champ);
        QFETCH(QString, tape);
        QFETCH(QString, libelle);
        QFETCH(QString, titre);
        QFETCH(QString, suivant);
        Form4* f = ouvrir(QString(), 1, true);
        QLineEdit* c = boite(*f, champ);
        // r maps CodeP, CodeM and CodeE to the label boxes LibCode_0, LibCode_1 and LibCode_2.
        const int r = QStringList{"CodeP", "CodeM", "CodeE"}.indexOf(champ);
        // Behind a box, the label of the code refused already shows.
        QString libelleDerriere;
        Dialogues::Test::auPassage([&] { libelleDerriere = boite(*f, QStringLiteral("LibCode_%1").arg(r))->text(); });
        c->setText(tape);
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(c->text(), tape.toUpper());
        QCOMPARE(boite(*f, QStringLiteral("LibCode_%1").arg(r))->text(), libelle);
        // A refused code keeps the focus, which leaves no field recorded.
        QCOMPARE(f->dernierChamp(), suivant == champ ? QString() : suivant);
        if (titre.isEmpty()) {
            QVERIFY(Dialogues::Test::vus().empty());
        } else {
            QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Code non utilisable."));
            QCOMPARE(Dialogues::Test::vus().back().titre, titre);
            // For refused codes, the label read while the message was up must equal the final
            // label.
            QCOMPARE(libelleDerriere, libelle);
        }
    }

    void actes_data()
    {
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<QString>("acte");
        QTest::addColumn<QString>("libelle");
        // The catalogue index picks which list labels the act: 0 for CdAM, 1 for CCAM version 0, 2
        // for CCAM.
        QTest::newRow("cdam") << 0 << "da01"
                              << "Acte CdAM fictif de démonstration n° 01";
        QTest::newRow("ccam_2002") << 1 << "demo0010"
                                   << "Acte CCAM version 0 fictif de démonstration n° 001";
        QTest::newRow("ccam") << 2 << "demb0010"
                              << "Acte CCAM fictif de démonstration n° 001";
    }
    void actes()
    {
        QFETCH(int, catalogue);
        QFETCH(QString, acte);
        QFETCH(QString, libelle);
        Form4* f = ouvrir(QString(), 1, true);
        // iCatalogue switches the catalogue before the act is typed.
        f->iCatalogue(static_cast<qint16>(catalogue));
        QLineEdit* a = boite(*f, QStringLiteral("Actes_4"));
        a->setText(acte);
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(a->text(), acte.toUpper());
        QCOMPARE(boite(*f, QStringLiteral("LibActes"))->text(), libelle);
        QCOMPARE(f->dernierChamp(), QStringLiteral("Actes_5"));
        // Actes_9 is the last act box, and Return there goes on to the minutes.
        QTest::keyClick(boite(*f, QStringLiteral("Actes_9")), Qt::Key_Return);
        QCOMPARE(f->dernierChamp(), QStringLiteral("Tmp_0"));
    }

    void anneau_data()
    {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<bool>("bloque");
        QTest::addColumn<QString>("haut");
        QTest::addColumn<QString>("bas");
        // PageUp goes to the first field of the previous section and PageDown to the first field
        // of the next, in a ring: cboLundi, Jours, DateC, CodeP, CodeM, CodeE, BtnDiag, Actes,
        // Dependance, Tmp, chkFauteuilR, then back to cboLundi; while a wrong score is held,
        // neither key moves.
        QTest::newRow("cboLundi") << "cboLundi" << false << "chkFauteuilR"
                                  << "Jours_0";
        QTest::newRow("Jours") << "Jours_4" << false << "cboLundi"
                               << "DateC";
        QTest::newRow("DateC") << "DateC" << false << "Jours_0"
                               << "CodeP";
        QTest::newRow("CodeP") << "CodeP" << false << "DateC"
                               << "CodeM";
        QTest::newRow("CodeM") << "CodeM" << false << "CodeP"
                               << "CodeE";
        QTest::newRow("CodeE") << "CodeE" << false << "CodeM"
                               << "BtnDiag";
        QTest::newRow("BtnDiag") << "BtnDiag" << false << "CodeE"
                                 << "Actes_0";
        QTest::newRow("Actes") << "Actes_7" << false << "BtnDiag"
                               << "Dependance_0";
        QTest::newRow("Dependance") << "Dependance_3" << false << "Actes_0"
                                    << "Tmp_0";
        QTest::newRow("Dependance_bloquee") << "Dependance_3" << true << ""
                                            << "";
        QTest::newRow("Tmp") << "Tmp_8" << false << "Dependance_0"
                             << "chkFauteuilR";
        QTest::newRow("chkFauteuilR") << "chkFauteuilR" << false << "Tmp_0"
                                      << "cboLundi";
    }
    void anneau()
    {
        QFETCH(QString, champ);
        QFETCH(bool, bloque);
        QFETCH(QString, haut);
        QFETCH(QString, bas);
        Form4* f = ouvrir(QString(), 1, true);
        if (bloque) {
            // A 9 left in the first score box, with a key typed after it, sets the flag to -1, as
            // in dependances.
            QLineEdit* d = boite(*f, QStringLiteral("Dependance_0"));
            d->setText(QStringLiteral("9"));
            d->deselect();
            QTest::keyClick(d, Qt::Key_2);
            QCOMPARE(f->fiche().drapeauDependance(), QStringLiteral("-1"));
        }
        QWidget* w = trouver<QWidget>(*f, champ);
        QTest::keyClick(w, Qt::Key_PageUp);
        QCOMPARE(f->dernierChamp(), haut);
        QTest::keyClick(w, Qt::Key_PageDown);
        QCOMPARE(f->dernierChamp(), bas);
    }

    // Help: the text of Pub/rhs.nfo in a new window at each click; without the file, nothing.
    void aide()
    {
        Form4* f = ouvrir(QString(), 1, true);
        auto* bouton = trouver<QToolButton>(*f, QStringLiteral("Command2"));
        // Counts the visible help windows.
        const auto fenetres = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += qobject_cast<FrmInfoDemar*>(w) && w->isVisible() ? 1 : 0;
            return n;
        };
        bouton->click();
        // Without Pub/rhs.nfo, the click opens nothing.
        QCOMPARE(fenetres(), 0);
        QVERIFY(QDir(m_f->racine()).mkpath(QStringLiteral("Pub")));
        QVERIFY(OutilsTest::ecrireOctets(m_f->chemin(QStringLiteral("Pub/rhs.nfo")), "Aide\r\nSaisie d\xe9taill\xe9"
                                                                                     "e\r\n"));
        bouton->click();
        // Two clicks give two windows, since each click opens its own.
        bouton->click();
        QCOMPARE(fenetres(), 2);
        FrmInfoDemar* info = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* i = qobject_cast<FrmInfoDemar*>(w))
                info = i;
        }
        // The CRLF line ends of the file come back as LF.
        QCOMPARE(info->texte(), QStringLiteral("Aide\nSaisie détaillée\n"));
    }

    // The diagnosis button opens the dialog only for a year; the list recorded there comes back to the form
    // when the button gets the focus again.
    void diagnostics()
    {
        // A Form4 made directly has no year, so its button opens no dialog.
        auto* vide = new Form4;
        trouver<QPushButton>(*vide, QStringLiteral("BtnDiag"))->click();
        QVERIFY(!vide->diagnostics().FeuilleDiag().isVisible());
        delete vide;

        Form4* f = ouvrir(QString(), 1, true);
        auto* bouton = trouver<QPushButton>(*f, QStringLiteral("BtnDiag"));
        bouton->click();
        Form1& dialogue = f->diagnostics().FeuilleDiag();
        QVERIFY(dialogue.isVisible());
        dialogue.boite(0)->setText(QStringLiteral("I10"));
        trouver<QPushButton>(dialogue, QStringLiteral("OK"))->click();
        dialogue.close();
        // A FocusIn on the button plays the return to the form, which copies the recorded list
        // into LibDiag.
        QFocusEvent retour(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(bouton, &retour);
        QCOMPARE(boite(*f, QStringLiteral("LibDiag"))->text(), f->diagnostics().sTabDiag());
        QVERIFY(f->diagnostics().sTabDiag().startsWith(QStringLiteral("I10     |")));
        // Return on the button moves on to the first act box.
        QTest::keyClick(bouton, Qt::Key_Return);
        QCOMPARE(f->dernierChamp(), QStringLiteral("Actes_0"));
    }
};

QTEST_MAIN(TestForm4)
#include "tst_Form4.moc"
