/*
 * A Qt Test suite that drives the patient card Form5 through the Class4 service and checks its
 * fields, its tab order, the dialogs it raises, the rows written to the Fixture database and the
 * list in the Form6 browser. Each test starts from a fresh fixture holding patient "7" with one
 * stay, and from an empty record of the dialogs shown. A test connects the service, opens a card
 * with Ajouter or Visualiser, finds it with carte(), and acts on its children by object name.
 * Cleanup closes every window before the fixture is dropped, so no card or browser carries over
 * into the next test.
 */
#include "Class4.h"
#include "FabriquesRecords.h"
#include "FauxGroupeur.h"
#include "Fenetres.h"
#include "Fixture.h"
#include "Form5.h"
#include "Form6.h"
#include "GardeDialogues.h"
#include "ListePatients.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>

namespace {

// Pads an identifier with spaces to 20 characters, the form in which identifiers are stored and
// compared: "7" becomes "7" followed by 19 spaces. leftJustified does not truncate by default, so
// a longer identifier keeps its full length.
QString id20(const char* id)
{
    return QString::fromLatin1(id).leftJustified(20, u' ');
}

} // namespace

// Every slot except initTestCase runs between init and cleanup, so each test sees only patient 7,
// and a new card proposes 8.
class TestForm5 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Passed to each Class4 service, and replaced in init so that nothing one test records reaches
    // the next.
    InterlocuteurTest m_interlocuteur;
    const GardeDialogues m_dialogues;

    // The card the service has just opened.
    static Form5* carte()
    {
        // If several visible cards exist, the last one in topLevelWidgets order is returned; with
        // none, qFatal ends the whole run rather than one test.
        Form5* trouvee = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* c = qobject_cast<Form5*>(w); c && c->isVisible())
                trouvee = c;
        }
        if (!trouvee)
            qFatal("aucune fiche patient ouverte");
        return trouvee;
    }
    // Looks up the child of type T with the given object name through trouver.
    template <typename T> static T* w(const Form5* c, const char* nom) { return trouver<T>(*c, QLatin1String(nom)); }
    static QString texte(const Form5* c, const char* nom) { return w<QLineEdit>(c, nom)->text(); }

    // Reads the list of the browser that is open now, so Form6::ouvert() must not be null. The
    // padding is trimmed, which lets results be compared with plain "7" or "8".
    [[nodiscard]] static QStringList liste()
    {
        QStringList r;
        const ListePatients* l = Form6::ouvert()->liste();
        for (int i = 0; i < l->rowCount(); ++i)
            r << l->idPat(i).trimmed();
        return r;
    }

private Q_SLOTS:
    // Runs once, before the first test.
    void initTestCase() { FabriquesRecords::installer(); }
    void init()
    {
        f = std::make_unique<Fixture>();
        f->patient(id20("7"), QStringLiteral("DUPONT"), QStringLiteral("Jean"), QStringLiteral("01022005"), 1,
                   QStringLiteral("75001"), 0);
        // Patient 7's single stay lets visualiser check that a changed identifier is carried into
        // SEJOUR.
        f->sejourDe(id20("7"), 1, 1, QStringLiteral("S1"));
        // Clears the dialog record, so textesVus lists only what this test shows.
        Dialogues::Test::effacer();
        m_interlocuteur = InterlocuteurTest();
    }
    void cleanup()
    {
        fermerFenetres();
        f.reset();
    }

    // A new card proposes the next number with "Féminin" ticked; a save is told, cleared, and proposes the next
    // number; "&Quitter" then reads the browser's list again under its search.
    void ajouter()
    {
        // Searching "DUP" sets the Recherche condition. The check at the end shows that "&Quitter"
        // keeps this condition when it reads the list again.
        Form6* navigateur = Form6::partage();
        QVERIFY(navigateur->liste()->rechercher(QStringLiteral("DUP")));
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        Form5* c = carte();
        QCOMPARE(c->windowTitle(), QStringLiteral("Fiche Patient"));
        // Patient 7 is the only one stored, so the proposed number is 8.
        QCOMPARE(texte(c, "ID"), QStringLiteral("8"));
        QVERIFY(w<QCheckBox>(c, "Sexe_2")->isChecked());
        QVERIFY(!w<QCheckBox>(c, "Sexe_1")->isChecked());
        QVERIFY(!c->enregistre());

        w<QLineEdit>(c, "Nom")->setText(QStringLiteral("DUPRE"));
        w<QLineEdit>(c, "Prenom")->setText(QStringLiteral("Eve"));
        w<QLineEdit>(c, "DateN")->setText(QStringLiteral("01/02/2005"));
        // Ticking Sexe_1 unticks Sexe_2, so the two boxes behave as an exclusive pair.
        w<QCheckBox>(c, "Sexe_1")->click();
        QVERIFY(!w<QCheckBox>(c, "Sexe_2")->isChecked());
        w<QLineEdit>(c, "CodeP")->setText(QStringLiteral("123"));
        w<QPushButton>(c, "Command1_0")->click();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Sauvegarde réussi")});
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Enregistrer patient"));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        // The expected row traces the input: "01/02/2005" is stored as 01022005, Sexe_1 as 1, and
        // CodeP "123" comes back with two trailing spaces, filling five characters.
        QCOMPARE(f->cx
                     ->valeur(QStringLiteral("SELECT Nom || '|' || DateN || '|' || Sexe || '|' || CodeGeo FROM PATIENT "
                                             "WHERE IdPat = ?"),
                              {id20("8")})
                     .toString(),
                 QStringLiteral("DUPRE|01022005|1|123  "));
        // After the save the name is empty, the date mask shows zeros and the number moves on to
        // 9, but the Sexe_1 tick chosen before the save is kept.
        QCOMPARE(texte(c, "Nom"), QString());
        QCOMPARE(w<QLineEdit>(c, "DateN")->displayText(), QStringLiteral("00/00/0000"));
        QCOMPARE(texte(c, "ID"), QStringLiteral("9"));
        QVERIFY(w<QCheckBox>(c, "Sexe_1")->isChecked());

        // Saving alone does not touch the browser: 8 appears only after "&Quitter".
        QCOMPARE(liste(), QStringList{QStringLiteral("7")});
        w<QPushButton>(c, "Command1_1")->click();
        QCOMPARE(liste(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        QCOMPARE(Form6::ouvert()->liste()->condition().genre, ListePatients::Condition::Genre::Recherche);
    }

    // A patient added while the browser's list is searched for another name, or shows the other patients (archived
    // or current), is listed all the same, current: the list becomes the one that holds him, current or archived
    // patients, and says which, its box too.
    void ajoutHorsRecherche_data()
    {
        QTest::addColumn<bool>("depuisArchives");
        QTest::addColumn<bool>("archive");
        QTest::newRow("courant") << false << false;
        QTest::newRow("archive") << false << true;
        QTest::newRow("courant_depuis_archives") << true << false;
    }
    void ajoutHorsRecherche()
    {
        QFETCH(bool, depuisArchives);
        QFETCH(bool, archive);
        Form6* navigateur = Form6::partage();
        auto* archives = trouver<QCheckBox>(*navigateur, QStringLiteral("Check1"));
        // The browser is first put in one of two states: the archive box ticked, or a "DUP" search
        // confirmed with Return.
        if (depuisArchives) {
            QTest::mouseClick(archives, Qt::LeftButton);
        } else {
            auto* recherche = trouver<QLineEdit>(*navigateur, QStringLiteral("Text1"));
            recherche->setText(QStringLiteral("DUP"));
            QTest::keyClick(recherche, Qt::Key_Return);
        }
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        Form5* c = carte();
        w<QLineEdit>(c, "Nom")->setText(QStringLiteral("MARTIN"));
        w<QCheckBox>(c, "Archiver")->setChecked(archive);
        w<QPushButton>(c, "Command1_0")->click();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Sauvegarde réussi")});
        w<QPushButton>(c, "Command1_1")->click();
        const ListePatients::Condition& condition = navigateur->liste()->condition();
        // Whatever the browser showed before, the condition becomes Archiver, with "1" for an
        // archived patient and "0" for a current one.
        QCOMPARE(condition.genre, ListePatients::Condition::Genre::Archiver);
        QCOMPARE(condition.valeur, archive ? QStringLiteral("1") : QStringLiteral("0"));
        // An archived patient 8 is listed alone; a current one is listed after 7.
        QCOMPARE(liste(), archive ? QStringList{"8"} : (QStringList{"7", "8"}));
        const auto* grille = trouver<QTableView>(*navigateur, QStringLiteral("DataGrid1"));
        // The grid's current row and the search box both hold the padded identifier 8.
        QCOMPARE(navigateur->liste()->idPat(grille->currentIndex().row()), id20("8"));
        QCOMPARE(trouver<QLineEdit>(*navigateur, QStringLiteral("Text1"))->text(), id20("8"));
        QCOMPARE(trouver<QLabel>(*navigateur, QStringLiteral("lblFiltre"))->text(),
                 archive ? QStringLiteral("Liste filtrée : patients archivés") : QString());
        QCOMPARE(archives->isChecked(), archive);
    }

    // Tab goes through the fields, the boxes and the buttons in the card's order, beside their row labels.
    void disposition()
    {
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        Form5* c = carte();
        QStringList ordre;
        // The walk follows the focus chain from "Nom" until it comes back to it, keeping only the
        // widgets inside the card that take Tab focus.
        QWidget* w = trouver<QWidget>(*c, QStringLiteral("Nom"));
        do {
            if (w->focusPolicy() & Qt::TabFocus && c->isAncestorOf(w))
                ordre << w->objectName();
            w = w->nextInFocusChain();
        } while (w->objectName() != QLatin1String("Nom"));
        QCOMPARE(ordre, (QStringList{"Nom", "Prenom", "DateN", "Sexe_2", "Sexe_1", "CodeP", "ID", "Archiver",
                                     "Command1_0", "Command1_1"}));
        QStringList libelles;
        // Six row labels, Label1_0 to Label1_5, are read in order.
        for (int i = 0; i <= 5; ++i)
            libelles << trouver<QLabel>(*c, QStringLiteral("Label1_%1").arg(i))->text();
        QCOMPARE(libelles, (QStringList{"Nom :", "Prénom :", "Date Naissance :", "Sexe :", "Code Postal :",
                                        "N° Administratif (IPP) :"}));
        QCOMPARE(trouver<QPushButton>(*c, QStringLiteral("Command1_0"))->text(), QStringLiteral("&Enregistrer"));
        QCOMPARE(trouver<QPushButton>(*c, QStringLiteral("Command1_1"))->text(), QStringLiteral("&Quitter"));
    }

    // Without a press of "&Enregistrer", "&Quitter" does not read the list again.
    void quitterSansEnregistrer()
    {
        Form6::partage();
        // Patient 9 is stored behind the card's back. The list still shows only 7 afterwards,
        // because "&Quitter" without a save does not read the list again.
        f->patient(id20("9"), QStringLiteral("MARTIN"), QString(), QStringLiteral("00000000"), 2, QString(), 0);
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        // Mode 2 is the modification row of visualiser_data, so "&Enregistrer" is enabled but
        // never pressed.
        service.Visualiser(id20("7"), 2);
        w<QPushButton>(carte(), "Command1_1")->click();
        QCOMPARE(liste(), QStringList{QStringLiteral("7")});
    }

    // The card shows the patient as stored; in view mode nothing can be saved, in modify mode a new identifier
    // takes the stays with it.
    void visualiser_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("consultation") << 0;
        QTest::newRow("modification") << 2;
    }
    void visualiser()
    {
        QFETCH(int, mode);
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Visualiser(id20("7"), mode);
        Form5* c = carte();
        QCOMPARE(texte(c, "Nom"), QStringLiteral("DUPONT"));
        QCOMPARE(texte(c, "ID"), id20("7"));
        QCOMPARE(texte(c, "DateN"), QStringLiteral("01/02/2005"));
        QCOMPARE(texte(c, "CodeP"), QStringLiteral("75001"));
        QVERIFY(w<QCheckBox>(c, "Sexe_1")->isChecked());
        QVERIFY(!w<QCheckBox>(c, "Sexe_2")->isChecked());
        auto* enregistrer = w<QPushButton>(c, "Command1_0");
        // "&Enregistrer" is enabled in modification mode (2) and disabled in consultation mode
        // (0).
        QCOMPARE(enregistrer->isEnabled(), mode != 0);
        if (mode == 0)
            return;
        // After the identifier is changed to 70, the stay's NumAdmin must read as 70 padded to 20
        // characters.
        w<QLineEdit>(c, "ID")->setText(QStringLiteral("70"));
        enregistrer->click();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Modification terminé")});
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT NumAdmin FROM SEJOUR")).toString(), id20("70"));
        QVERIFY(c->enregistre());
    }

    // Enter runs the field's check, which shows its messages with the title "Information"; while typing the name,
    // a quote is warned of at once.
    void controles()
    {
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        Form5* c = carte();
        auto* id = w<QLineEdit>(c, "ID");
        // An identifier of spaces only counts as empty and gives the "obligatoire" message.
        id->setText(QStringLiteral("  "));
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Le N°.Patient est obligatoire")});
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Information"));
        Dialogues::Test::effacer();
        auto* nom = w<QLineEdit>(c, "Nom");
        // The warning appears as the quote is typed, yet the quote stays in the text.
        QTest::keyClicks(nom, QStringLiteral("D'"));
        QCOMPARE(nom->text(), QStringLiteral("D'"));
        QCOMPARE(Dialogues::Test::textesVus(),
                 QStringList{QStringLiteral("Les caractères (' ou \") ne sont pas admis")});
    }

    // A patient typed at the keyboard: Enter in the identifier sends the focus to "&Enregistrer", shown there,
    // and Enter on it saves; the card waits, cleared, in the name, and the first click on "&Quitter" closes it
    // (the name's check does not hold the click back).
    void clavier()
    {
        // The browser a card closed before reopens later: it must not take the activation from this card.
        QCoreApplication::processEvents();
        fermerFenetres();
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        // QPointer turns null once the card is deleted, which is how the final check sees it
        // closed.
        QPointer<Form5> c = carte();
        c->activateWindow();
        // The card must be active for the focus checks below to hold.
        QVERIFY(QTest::qWaitForWindowActive(c));
        w<QLineEdit>(c, "Nom")->setText(QStringLiteral("DURAND"));
        auto* id = w<QLineEdit>(c, "ID");
        id->setFocus();
        QTest::keyClick(id, Qt::Key_Return);
        auto* enregistrer = w<QPushButton>(c, "Command1_0");
        // QTRY_COMPARE polls, so the check also passes when the focus moves through a posted
        // event.
        QTRY_COMPARE(QApplication::focusWidget(), enregistrer);
        QStyleOptionButton option;
        option.initFrom(enregistrer);
        QVERIFY(option.state & QStyle::State_HasFocus);
        // State_KeyboardFocusChange is what lets the style draw the focus on the button, which is
        // the "shown there" of the comment above.
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        QTest::keyClick(enregistrer, Qt::Key_Return);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Sauvegarde réussi")});
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT Nom FROM PATIENT WHERE IdPat = ?"), {id20("8")}).toString(),
                 QStringLiteral("DURAND"));
        QTRY_COMPARE(QApplication::focusWidget(), w<QLineEdit>(c, "Nom"));

        auto* quitter = w<QPushButton>(c, "Command1_1");
        // Press and release are split, with events handled in between, so that anything the press
        // sets off in "Nom" runs before the release completes the click.
        QTest::mousePress(quitter, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseRelease(quitter, Qt::LeftButton);
        QCoreApplication::processEvents();
        // processEvents alone does not run the deletion posted by deleteLater, so DeferredDelete
        // events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(c.isNull());
    }

    // A date box left empty saves no date.
    void dateVide()
    {
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Ajouter();
        Form5* c = carte();
        w<QLineEdit>(c, "Nom")->setText(QStringLiteral("MARTIN"));
        w<QLineEdit>(c, "DateN")->clear();
        // A cleared field shows the mask's underscores, yet the save below stores 00000000.
        QCOMPARE(w<QLineEdit>(c, "DateN")->displayText(), QStringLiteral("__/__/____"));
        w<QPushButton>(c, "Command1_0")->click();
        QCOMPARE(f->cx->valeur(QStringLiteral("SELECT DateN FROM PATIENT WHERE IdPat = ?"), {id20("8")}).toString(),
                 QStringLiteral("00000000"));
    }

    // When the main window closes every child window, the card's closing opens no browser behind it.
    void fermetureProgramme()
    {
        QMainWindow principale;
        auto* zone = new QMdiArea;
        principale.setCentralWidget(zone);
        principale.show();
        // With a zone set, the browser and the card open as sub-windows of it, hence the count of
        // 2 below.
        Form6::definirZone(zone);
        Form6::partage();
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Visualiser(id20("7"), 0);
        QCOMPARE(zone->subWindowList().size(), 2);
        zone->closeAllSubWindows();
        principale.close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Form6::ouvert());
        // The zone is unset before the main window's destructor runs, so later tests open
        // top-level windows again.
        Form6::definirZone(nullptr);
    }

    // Closing the card refreshes the browser, opening it again when it was closed.
    void fermerRouvreNavigateur()
    {
        Form6::partage()->close();
        // The close's deletion is flushed so that ouvert() reports the browser as gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Form6::ouvert());
        Class4 service(m_interlocuteur);
        service.Connexion(f->chaine());
        service.Visualiser(id20("7"), 0);
        carte()->close();
        // The browser reopens after the card's close returns, so the check polls.
        QTRY_VERIFY(Form6::ouvert());
        QCOMPARE(liste(), QStringList{QStringLiteral("7")});
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs the private slots. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestForm5)
#include "tst_Form5.moc"
