/*
 * Drives the program's main window with synthetic key events and checks what each key sequence
 * leaves in the database, the files, the message-box hook and the widgets. Installation builds a
 * fixture program folder and fixes the clock. parcourir opens the main window on it, types the
 * row's keys through taper, then hands a Contexte to the row's Verification lambda, which can
 * check and type further. envoyer routes each key to the open popup, the focus widget or the
 * active window, and turns entries starting with '!' into queued message-box answers. Frappe posts
 * keys as events so that a burst of them waits ahead of whatever the program defers to its event
 * loop.
 */
#include "Administrer.h"
#include "Ansi.h"
#include "Class5.h"
#include "Demarrage.h"
#include "Dialogues.h"
#include "Environnement.h"
#include "Form1.h"
#include "Form2.h"
#include "Form4.h"
#include "Form5.h"
#include "Form6.h"
#include "Form7.h"
#include "frmAdministrerUsers.h"
#include "FrmAnalyser.h"
#include "FrmExportations.h"
#include "FrmInfoDemar.h"
#include "FrmListeUM.h"
#include "FrmPreferences.h"
#include "FrmPrincipale.h"
#include "FrmRequetes.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "Ini.h"
#include "LignesBase.h"
#include "ListePatients.h"
#include "Programme.h"
#include "Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// A program folder as a user finds it after a few weeks: the patients, stays and summaries of the fixture (BERNARD
// with one stay, DELMAS and LEROY without, DUPONT with two stays and summaries of early 2007), a unit, two accounts,
// a backup folder for deletions; today is Wednesday 14 March 2007.
struct Installation : Programme
{
    // The base is opened before remplir, completerResumes and the direct SQL statements write
    // through cx, and the clock is fixed last.
    Installation()
    {
        copierCfgMvt();
        creerDossiersGroupage();
        ouvrirBase();
        remplir();
        completerResumes();
        // CCAM summaries, which a 2007 period exports.
        cx->executer(QStringLiteral("UPDATE RHS SET Catalogue = 1"));
        // The fixture's only unit: the row that selects a line with Space and presses Alt+S
        // expects the UM table to be empty afterwards, so a second unit here would break it.
        cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01 ', 'Rééducation')"));
        // The same identifier is also written to the settings under Etablissement/Finess below, so
        // both stores agree.
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre des Tilleuls', '123456789')"));
        // The folder is created before its path is stored as the "Sauver" setting, so the setting
        // names a directory that exists.
        QDir(racine()).mkdir(QStringLiteral("Sauver"));
        reglage("Sauver", chemin(QStringLiteral("Sauver")));
        ecrire("Etablissement", "Finess", QStringLiteral("123456789"));
        QDir(racine()).mkdir(QStringLiteral("Pub"));
        // A failed copy records the failure and returns from the constructor early, so the
        // accounts file and the clock hook are then not set.
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/Pub/lstpatsej.nfo"),
                            chemin(QStringLiteral("Pub/lstpatsej.nfo"))));
        // Both accounts are appended to one open file. If it cannot be opened for writing, no
        // account is written and nothing here fails.
        QFile f(chemin(QStringLiteral("Vantor.psw")));
        if (f.open(QIODevice::WriteOnly)) {
            for (const char* compte : {"Admin", "jean"})
                (void)Administrer::AjouterUtilisateur(QLatin1String(compte), QStringLiteral("secret"), f);
        }
        // For the fixture's lifetime the clock hook returns 14 March 2007, so week computations
        // such as the RHS Monday give fixed results.
        Environnement::definirHorloge([] { return QDate(2007, 3, 14); });
    }
    // Clears the clock hook by passing an empty function when the fixture goes out of scope, at
    // the end of each parcourir call.
    ~Installation() { Environnement::definirHorloge({}); }

    // The grouping program built with the program, in each grouping-function folder.
    void installerGroupage() const
    {
        // Only these four grouping-function folders receive the built files, each copied under its
        // own name into the folder that fonction() gives. QFile::copy refuses an existing target,
        // so a second call in the same fixture fails the test.
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
            for (const QString& n : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(n), fonction(QLatin1String(f)) + u'/' + n));
        }
    }
};

// Where a key goes, as the window system sends it: the open menu, else the widget that has the focus.
QWidget* cible()
{
    // An open popup menu takes the keys first.
    if (QWidget* menu = QApplication::activePopupWidget())
        return menu;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    // With no focus widget, the active window. This is null when nothing is active, which envoyer
    // reports as a failure.
    return QApplication::activeWindow();
}

// One key as the window system sends it, where the keys go at that moment: a key with its modifiers ("Alt+A",
// "Shift+Tab", "Return"), or a text between quotes typed a character at a time. "!Oui", "!Non" or "!OK" is instead
// the answer of the next message box, as "!Annuler".
void envoyer(const QString& t)
{
    // Resolved once for modifier keys. Typed text instead asks cible() again for each character,
    // since a character can move the focus or open a window.
    QWidget* w = cible();
    QVERIFY2(w, qPrintable(QStringLiteral("nowhere to send %1").arg(t)));
    // Answers are not key events: they are queued in the dialog hook, and each message box takes
    // the next one in order. Any text other than "!Oui", "!OK" or "!Annuler" answers No.
    if (t.startsWith(u'!')) {
        Dialogues::Test::repondre(t == QLatin1String("!Oui")       ? QMessageBox::Yes
                                  : t == QLatin1String("!OK")      ? QMessageBox::Ok
                                  : t == QLatin1String("!Annuler") ? QMessageBox::Cancel
                                                                   : QMessageBox::No);
        return;
    }
    if (t.startsWith(u'"')) {
        // The surrounding quotes are dropped: "\"U9\"" types U9. The last character is removed
        // whatever it is, so the entry must end with a quote.
        for (const QChar c : t.mid(1, t.size() - 2)) {
            // A character outside ASCII comes with no key code of its own, as from a dead key.
            if (c.unicode() < 128) {
                QTest::keyClicks(cible(), QString(c));
                continue;
            }
            // Key code 0 with the character as text: widgets receive the text but no Qt::Key. The
            // é of "Kiné" is sent this way.
            QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            // cible() is asked again for the release, since the press may have moved the focus.
            QApplication::sendEvent(cible(), &appui);
            QApplication::sendEvent(cible(), &relache);
        }
        return;
    }
    // Only the first key of the sequence is sent. "Alt+A" parses to Key_A with AltModifier.
    const QKeyCombination k = QKeySequence::fromString(t)[0];
    Qt::Key cle = k.key();
    // Shift+Tab comes from the keyboard as Backtab.
    if (cle == Qt::Key_Tab && (k.keyboardModifiers() & Qt::ShiftModifier))
        cle = Qt::Key_Backtab;
    // Sent to w, the target found before parsing, even though QTest could otherwise pick its own
    // widget.
    QTest::keyClick(w, cle, k.keyboardModifiers());
}

// Keys as a user types them, each one after the program has done what the one before asked.
void taper(const QStringList& touches)
{
    // Stops at the first failure, so later keys don't land in whatever window the failed step left
    // in front.
    for (const QString& t : touches) {
        envoyer(t);
        if (QTest::currentTestFailed())
            return;
        // Running the events between keys lets the work a key posted (focus moves, windows
        // opening) finish before the next key arrives.
        QCoreApplication::processEvents();
    }
    // processEvents alone does not run deleteLater requests. Flushing them here removes closed
    // windows from subWindowList and makes QPointer guards read null when the checks run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keys typed without a pause: all of them are waiting before the program handles the first, as the window system
// queues what a fast typist sends; whatever the program leaves to its event loop comes after them. As from the window
// system, a key waits while the program handles the one before, whatever events it lets run meanwhile.
class Frappe : public QObject
{
public:
    // Every key except the answers is posted before any is handled, then the event loop runs until
    // each has been delivered.
    void taper(const QStringList& touches)
    {
        for (const QString& t : touches) {
            // The answers wait in the dialog hook's own queue.
            if (t.startsWith(u'!'))
                envoyer(t);
            else {
                // Counted before posting, so the loop below knows how many keys are still waiting,
                // reposts included.
                ++m_enAttente;
                QCoreApplication::postEvent(this, new Touche(t));
            }
        }
        // If a check fails, the loop stops with keys still posted. Qt drops them when the local
        // Frappe in taperSansPause is destroyed, since posted events of a deleted object are
        // discarded.
        while (m_enAttente > 0 && !QTest::currentTestFailed())
            QCoreApplication::processEvents();
        // One more pass lets the last key's own posted work run before the caller checks.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

protected:
    // envoyer can open a modal dialog or spin the event loop, which delivers the next Touche while
    // the previous key is still being sent. m_occupe detects that re-entry.
    bool event(QEvent* e) override
    {
        if (e->type() != kType)
            return QObject::event(e);
        const QString texte = static_cast<Touche*>(e)->texte;
        // Example: A and B are posted; while A is being sent, the dialog it opens runs the loop
        // and B arrives. B is posted again, possibly several times, until A's send returns, so B
        // is never handled inside A.
        if (m_occupe) {
            // Behind the keys still waiting, in their order.
            QCoreApplication::postEvent(this, new Touche(texte));
            return true;
        }
        // Decremented only when a key is actually taken, so the count reaches zero only once every
        // key has passed through here.
        --m_enAttente;
        m_occupe = true;
        // After a failure the remaining keys are consumed without being sent, so the count still
        // falls and the wait loop ends.
        if (!QTest::currentTestFailed())
            envoyer(texte);
        m_occupe = false;
        return true;
    }

private:
    // A custom event type in the user range, which tells the posted keys apart from every other
    // event this object receives.
    static constexpr auto kType = static_cast<QEvent::Type>(QEvent::User + 60);
    // Carries one key's text in the form envoyer accepts.
    struct Touche : QEvent
    {
        explicit Touche(QString t) : QEvent(kType), texte(std::move(t)) {}
        QString texte;
    };
    // Keys posted and not yet taken.
    int m_enAttente = 0;
    // True while envoyer runs for one key.
    bool m_occupe = false;
};

// A fresh Frappe for each call, so its counters start at zero and no posted key outlives the call.
void taperSansPause(const QStringList& touches)
{
    Frappe frappe;
    frappe.taper(touches);
}

// What a Verification receives: the fixture and the main window, plus lookups of child windows and
// of the focus. parcourir builds it inside the frame's scope, so both references outlive it.
struct Contexte
{
    Installation& p;
    FrmPrincipale& frame;

    // Returns the first visible subwindow whose widget is a T, or null when there is none. Hidden
    // subwindows are skipped, so a window just closed counts as gone even before it is deleted.
    template <typename T> T* fenetre() const
    {
        for (QMdiSubWindow* s : frame.zoneMdi()->subWindowList())
            if (auto* w = qobject_cast<T*>(s->widget()); w && s->isVisible())
                return w;
        return nullptr;
    }
    // Only the active subwindow, and only if its widget is a T. Returns null otherwise, even when
    // a T lies behind it.
    template <typename T> T* active() const
    {
        QMdiSubWindow* s = frame.zoneMdi()->activeSubWindow();
        return s ? qobject_cast<T*>(s->widget()) : nullptr;
    }
    // The checks compare these rows with strings such as "U9  |Soins", so the columns come back
    // joined by '|' with their stored padding.
    [[nodiscard]] QStringList lignes(const char* sql) const { return OutilsTest::lignes(*p.cx, QLatin1String(sql)); }
    // The focused widget's objectName, or an empty string when nothing has the focus.
    [[nodiscard]] QString focus() const
    {
        const QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
};

using Verification = std::function<void(Contexte&)>;

// Identifiers are compared in the form DossierProgramme::idPat gives, which is what Text1 and the
// export line are expected to hold.
QString idPat(const char* id)
{
    return DossierProgramme::idPat(QLatin1String(id));
}

// The pixels of a section of the grid's row selector, as drawn.
QImage section(QHeaderView& entete, int ligne)
{
    // The row's rectangle in header coordinates: its top from sectionViewportPosition, its height
    // from sectionSize, and the header's full width.
    return entete.grab(QRect(0, entete.sectionViewportPosition(ligne), entete.width(), entete.sectionSize(ligne)))
        .toImage();
}

// Whether the strip at the left of the image holds a drawn shape: a pixel darker than the section's background.
bool dessinAGauche(const QImage& image)
{
    // The background is sampled near the right edge, one pixel down, away from the strip being
    // searched.
    const QColor fond = image.pixelColor(image.width() - 2, 1);
    // x runs from 1 to half the image's height, not its width. For a 20-pixel-high section that is
    // columns 1 to 9 and rows 2 to 17, which keeps off the borders.
    for (int x = 1; x < image.height() / 2; ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (image.pixelColor(x, y).lightness() + 60 < fond.lightness())
                return true;
    return false;
}

// Opens the window's menu as a click on its title-bar icon does, and waits until it shows.
void ouvrirMenuSysteme(QWidget& fenetre)
{
    // The widget's parent must be its MDI frame; the check fails if the widget is not directly
    // inside one.
    auto* sous = qobject_cast<QMdiSubWindow*>(fenetre.parentWidget());
    QVERIFY(sous);
    sous->showSystemMenu();
    // The menu shows asynchronously. QTRY_VERIFY spins the event loop until it is the active
    // popup, or fails at the timeout.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
}

// The frame of a child window of the main window.
QMdiSubWindow* cadre(QWidget* fenetre)
{
    // Returns null for a null window, and also for a widget whose parent is not a QMdiSubWindow.
    return fenetre ? qobject_cast<QMdiSubWindow*>(fenetre->parentWidget()) : nullptr;
}

// Whether the keyboard is in that window.
bool focusDans(const QWidget* fenetre)
{
    const QWidget* w = QApplication::focusWidget();
    // isAncestorOf stops at window boundaries, so focus in a separate top-level dialog opened from
    // the window does not count.
    return fenetre && w && fenetre->isAncestorOf(w);
}

} // namespace

// Registers the callback type with QMetaType so that QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Verification)

// Every window of the program, walked with key events alone from the main window: what each command leaves in the
// database, the files and the widgets.
class TestClavier : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    // Held for the whole test object's life, so every row runs with both guards in place. A row
    // can stack a narrower GardeShell, as the refused-grouping row does.
    const GardeShell m_shell;

private Q_SLOTS:
    void initTestCase() { Demarrage::installerFenetres(); }

    // Each row's keys start from the freshly shown main window. Its lambda then checks the result
    // and may type further keys.
    void fenetres_data()
    {
        QTest::addColumn<QStringList>("touches");
        QTest::addColumn<Verification>("verifier");

        // The menu that Alt+A opens, then C and U, reach the units window. Each units row starts
        // from there.
        const QStringList unites = {"Alt+A", "C", "U"};
        QTest::newRow("unités: Entrée passe à la description, puis ajoute")
            << (unites + QStringList{"\"U9\"", "Return", "\"Soins\"", "Return"}) << Verification([](Contexte& c) {
                   // Stored codes come back space-padded: "U9" typed reads as "U9  ".
                   QVERIFY(c.lignes("SELECT Um, LibelleUm FROM UM").contains(QStringLiteral("U9  |Soins")));
                   QVERIFY(c.fenetre<FrmListeUM>());
               });
        // Inside the window, Alt+A must reach its « &Ajouter » button. The popup check shows that
        // the menu bar did not open.
        QTest::newRow("unités: Alt+A est « &Ajouter », pas le menu « &Affichage »")
            << (unites + QStringList{"\"U8\"", "Tab", "\"Kiné\"", "Alt+A"}) << Verification([](Contexte& c) {
                   QVERIFY(c.lignes("SELECT Um, LibelleUm FROM UM").contains(QStringLiteral("U8  |Kiné")));
                   QVERIFY(!QApplication::activePopupWidget());
               });
        QTest::newRow("unités: Tab atteint la barre, Entrée presse « &Ajouter »")
            << (unites + QStringList{"\"U7\"", "Tab", "\"Balnéo\"", "Tab", "Return"}) << Verification([](Contexte& c) {
                   QVERIFY(c.lignes("SELECT Um, LibelleUm FROM UM").contains(QStringLiteral("U7  |Balnéo")));
               });
        // Shift+Tab moves back into the list and Space selects its only row, the fixture's U01.
        // Alt+S then removes it, which must empty both the table and the tree.
        QTest::newRow("unités: une ligne choisie par Espace, Alt+S la supprime")
            << (unites + QStringList{"Shift+Tab", "Space", "Alt+S"}) << Verification([](Contexte& c) {
                   QCOMPARE(c.lignes("SELECT Um FROM UM"), QStringList());
                   QCOMPARE(c.fenetre<FrmListeUM>()->findChild<QTreeWidget*>()->topLevelItemCount(), 0);
               });
        QTest::newRow("unités: Échap ferme la fenêtre")
            << (unites + QStringList{"Escape"}) << Verification([](Contexte& c) { QVERIFY(!c.fenetre<FrmListeUM>()); });
        QTest::newRow("unités: Ctrl+W ferme la fenêtre")
            << (unites + QStringList{"Ctrl+W"}) << Verification([](Contexte& c) { QVERIFY(!c.fenetre<FrmListeUM>()); });
        // The answer is queued before the key whose question it answers: Ctrl+F4 asks "Sortir du
        // logiciel ?" and « Non » keeps the program and the window.
        QTest::newRow("unités: Ctrl+F4 reste « &Quitter » du programme")
            << (unites + QStringList{"!Non", "Ctrl+F4"}) << Verification([](Contexte& c) {
                   QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Sortir du logiciel ?")});
                   QVERIFY(c.fenetre<FrmListeUM>());
               });
        QTest::newRow("unités: l'aide par Tab et Entrée, au premier plan, fermée par Échap")
            << (unites + QStringList{"Shift+Tab", "Shift+Tab", "Return"}) << Verification([](Contexte&) {
                   // The help is a separate top-level window, so it is found as the active window
                   // rather than among the subwindows.
                   auto* aide = qobject_cast<FrmInfoDemar*>(QApplication::activeWindow());
                   QVERIFY(aide);
                   QCOMPARE(aide->windowTitle(), QStringLiteral("Aide sur le catalogue ds UMs"));
                   // The QPointer goes null once the window is deleted. taper flushes deferred
                   // deletes, so it reads null right after Escape.
                   const QPointer<FrmInfoDemar> garde(aide);
                   taper({"Escape"});
                   QVERIFY(garde.isNull());
               });

        // Alt+M then M opens the accounts window.
        const QStringList comptes = {"Alt+M", "M"};
        QTest::newRow("comptes: Entrée passe au mot de passe, puis ajoute")
            << (comptes + QStringList{"\"paul\"", "Return", "\"motdepasse\"", "Return"})
            << Verification([](Contexte& c) {
                   QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("paul"), QStringLiteral("motdepasse")), 2);
                   // The accounts file is read back: with the fixture's two accounts and the new
                   // one, it must hold six lines.
                   QCOMPARE(Ansi::lireLignes(c.p.chemin(QStringLiteral("Vantor.psw")))->size(), qsizetype(6));
               });
        QTest::newRow("comptes: Alt+A est « &Ajouter »")
            << (comptes + QStringList{"\"zoe\"", "Tab", "\"x\"", "Alt+A"}) << Verification([](Contexte&) {
                   QCOMPARE(Administrer::VerifierUtilisateur(QStringLiteral("zoe"), QStringLiteral("x")), 2);
               });
        QTest::newRow("comptes: Échap ferme la fenêtre")
            << (comptes + QStringList{"Escape"})
            << Verification([](Contexte& c) { QVERIFY(!c.fenetre<frmAdministrerUsers>()); });

        QTest::newRow("préférences: Entrée sur « &Quitter » qui a le focus")
            << QStringList{"Alt+F", "P", "Shift+Tab", "Return"}
            << Verification([](Contexte& c) { QVERIFY(!c.fenetre<FrmPreferences>()); });
        // Unlike the units window, this window has a « &Quitter » button of its own, and Escape
        // must leave it open.
        QTest::newRow("préférences: Échap ne ferme pas une fenêtre qui a « &Quitter »")
            << QStringList{"Alt+F", "P", "Escape"}
            << Verification([](Contexte& c) { QVERIFY(c.fenetre<FrmPreferences>()); });

        // Alt+F, E, U opens the export window on a period.
        const QStringList periode = {"Alt+F", "E", "U"};
        QTest::newRow("export: « IPP » atteint par Tab et les flèches, « &Exporter » par Entrée")
            << (periode + QStringList{"Tab", "Tab", "Tab", "Space", "Tab", "Right", "Tab", "Tab", "Return"})
            << Verification([](Contexte& c) {
                   // The file-name answer queued in parcourir is Export.txt in the program folder.
                   // The checked file is Export_HospPmsi.txt in that same folder.
                   const QString hosp = c.p.chemin(QStringLiteral("Export_HospPmsi.txt"));
                   // On failure the messages seen are printed, to show why the export stopped.
                   QVERIFY2(QFile::exists(hosp), qPrintable(Dialogues::Test::textesVus().join(u'\n')));
                   const QStringList lignes = Ansi::lireLignes(hosp).value();
                   // A single line is expected: sejour(10) followed by A0001's identifier.
                   QCOMPARE(lignes, QStringList{DossierProgramme::sejour(10) + idPat("A0001")});
               });
        QTest::newRow("export: Entrée sur « &Quitter » qui a le focus")
            << (periode + QStringList{"Shift+Tab", "Return"})
            << Verification([](Contexte& c) { QVERIFY(!c.fenetre<FrmExportations>()); });

        // Ctrl+L opens the browser Form6. Down moves through the patient list DataGrid1, and Text1
        // shows the current patient's identifier.
        QTest::newRow("navigateur: Tab passe de la liste à l'arbre sans changer de patient, Maj+Tab revient")
            << QStringList{"Ctrl+L", "Down", "Down", "Tab"} << Verification([](Contexte& c) {
                   Form6* b = c.fenetre<Form6>();
                   QCOMPARE(c.focus(), QStringLiteral("TreeView1"));
                   QCOMPARE(b->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), idPat("A0001"));
                   taper({"Shift+Tab"});
                   QCOMPARE(c.focus(), QStringLiteral("DataGrid1"));
                   // Two Downs from the top reach row 2, patient A0001. The Up below reaches row
                   // 1, patient A0004.
                   QCOMPARE(b->findChild<QTableView*>(QStringLiteral("DataGrid1"))->currentIndex().row(), 2);
                   taper({"Up"});
                   QCOMPARE(b->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), idPat("A0004"));
               });
        // One Down reaches a patient without a stay. Insert in the tree must open the stay card
        // Form2, not the patient card Form5.
        QTest::newRow("navigateur: Inser dans l'arbre d'un patient sans séjour ouvre un séjour")
            << QStringList{"Ctrl+L", "Down", "Tab", "Insert"} << Verification([](Contexte& c) {
                   QVERIFY(c.fenetre<Form2>());
                   QVERIFY(!c.fenetre<Form5>());
               });
        // Escape in the browser is an undo command, so the window must stay open; only Ctrl+W
        // closes it.
        QTest::newRow("navigateur: Ctrl+W ferme, Échap reste « Annuler le dernier Couper-Coller »")
            << QStringList{"Ctrl+L", "Escape"} << Verification([](Contexte& c) {
                   QVERIFY(c.fenetre<Form6>());
                   taper({"Ctrl+W"});
                   QVERIFY(!c.fenetre<Form6>());
               });

        QTest::newRow("suppression: Maj+Espace marque la ligne, Suppr supprime le patient")
            << QStringList{"Ctrl+L", "Down"} << Verification([](Contexte& c) {
                   auto* grille = c.fenetre<Form6>()->findChild<QTableView*>(QStringLiteral("DataGrid1"));
                   QHeaderView* selecteur = grille->verticalHeader();
                   // The current row's selector shows the triangle the message speaks of; another row's shows none.
                   QVERIFY(dessinAGauche(section(*selecteur, 1)));
                   QVERIFY(!dessinAGauche(section(*selecteur, 2)));
                   const QImage avant = section(*selecteur, 1);
                   taper({"Shift+Space"});
                   // Marked, the row's selector is drawn otherwise.
                   QVERIFY(section(*selecteur, 1) != avant);
                   QVERIFY(dessinAGauche(section(*selecteur, 1)));
                   // OK is queued for the deletion's confirmation. Marked row 1 holds A0004, whose
                   // padded identifier must then match no row.
                   taper({"!OK", "Delete"});
                   QCOMPARE(c.lignes("SELECT COUNT(*) FROM PATIENT WHERE IdPat = 'A0004               '"),
                            QStringList{"0"});
               });
        // With no Shift+Space, no row is marked, and the fixture's five patients remain.
        QTest::newRow("suppression: sans marque, Suppr ne supprime rien")
            << QStringList{"Ctrl+L", "Down", "Delete"}
            << Verification([](Contexte& c) { QCOMPARE(c.lignes("SELECT COUNT(*) FROM PATIENT"), QStringList{"5"}); });

        // Insert opens a new patient card. Six Tabs from the name reach the IPP, and Shift+Tab
        // steps back to the postal code, where 75002 is typed before the Returns.
        QTest::newRow("fiche patient: Maj+Tab depuis l'IPP revient au code postal")
            << QStringList{"Ctrl+L", "Insert", "\"NOUVEAU\"", "Tab",       "Tab",    "Tab",    "Tab",
                           "Tab",    "Tab",    "Shift+Tab",   "\"75002\"", "Return", "Return", "Return"}
            << Verification([](Contexte& c) {
                   QCOMPARE(c.lignes("SELECT CodeGeo FROM PATIENT WHERE Nom = 'NOUVEAU'"), QStringList{"75002"});
               });
        QTest::newRow("fiche patient: Échap ne ferme pas une carte qui a « &Quitter »")
            << QStringList{"Ctrl+L", "Insert", "Escape"}
            << Verification([](Contexte& c) { QVERIFY(c.fenetre<Form5>()); });
        // Two Downs select A0001 and Return opens its card. Tab reaches the first name, Alt+E
        // saves and Alt+Q quits; the browser must then keep A0001 at row 2.
        QTest::newRow("fiche patient: fermée, le navigateur garde le patient, le focus dans la liste")
            << QStringList{"Ctrl+L", "Down", "Down", "Return", "Tab", "\"Jeanne\"", "Alt+E", "Alt+Q"}
            << Verification([](Contexte& c) {
                   QCOMPARE(c.lignes("SELECT Prenom FROM PATIENT WHERE IdPat = 'A0001               '"),
                            QStringList{"Jeanne"});
                   QVERIFY(!c.fenetre<Form5>());
                   Form6* b = c.fenetre<Form6>();
                   QCOMPARE(b->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), idPat("A0001"));
                   QCOMPARE(b->findChild<QTableView*>(QStringLiteral("DataGrid1"))->currentIndex().row(), 2);
                   // QTRY, because the focus returns to the list only after the card's closing is
                   // processed.
                   QTRY_COMPARE(c.focus(), QStringLiteral("DataGrid1"));
               });

        // A new stay of DELMAS: the first activity type, a stay number, past the unit, entry on 10/03/2007 by mode 8,
        // then an exit date before it, told on Enter; leaving the box does not tell it again.
        QTest::newRow("fiche séjour: une date de sortie avant l'entrée, un seul message")
            << QStringList{"Ctrl+L", "Down",         "Tab",    "Insert", "Down",   "Tab",          "\"123\"", "Tab",
                           "Tab",    "\"10032007\"", "Return", "\"8\"",  "Return", "\"01032007\"", "Return",  "Tab"}
            << Verification([](Contexte& c) {
                   // Exactly one message: the one on Return. None may follow when Tab leaves the
                   // box.
                   QCOMPARE(Dialogues::Test::textesVus().count(QStringLiteral("Date saisie < Date d'Entrée")), 1);
                   QCOMPARE(c.focus(), QStringLiteral("Text2_3"));
               });

        // Alt+C, R opens the query window, where the text is typed after a preset "SELECT ", as
        // the Alt+X row shows. Alt+E runs the query into a Form7 results window.
        QTest::newRow("requête SQL: les résultats fermés par Échap")
            << QStringList{"Alt+C", "R", "\"* FROM UM\"", "Alt+E"} << Verification([](Contexte& c) {
                   QVERIFY(c.active<Form7>());
                   // Without a search, the keys start in the rows, not on "&Imprimer".
                   QCOMPARE(c.focus(), QStringLiteral("DataGrid1"));
                   // Escape must close only the results, leaving the query window open.
                   taper({"Escape"});
                   QVERIFY(!c.fenetre<Form7>());
                   QVERIFY(c.fenetre<FrmRequetes>());
               });
        // A new summary of DUPONT's third movement: in the tree, past the first stay, into the second and its first
        // movement, then down to its first summary, where Insert opens the entry form on the next free week.
        const QStringList ficheRhs = {"Ctrl+L", "Down",  "Down", "Tab",  "Down", "Right",
                                      "Down",   "Right", "Down", "Down", "Down", "Insert"};
        // With the form's system menu open, Escape and Ctrl+W are each tried in turn. Each must
        // close only the menu, keeping Form4 and the code typed into CodeP.
        QTest::newRow("menu système: Échap ou Ctrl+W n'y ferme que le menu, la fiche RHS tapée reste")
            << (ficheRhs + QStringList{"\"Z501\""}) << Verification([](Contexte& c) {
                   Form4* fiche = c.active<Form4>();
                   QVERIFY(fiche);
                   for (const char* touche : {"Escape", "Ctrl+W"}) {
                       ouvrirMenuSysteme(*fiche);
                       taper({touche});
                       QVERIFY2(c.fenetre<Form4>() == fiche, touche);
                   }
                   taper({"Escape"});
                   QVERIFY(!QApplication::activePopupWidget());
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("CodeP"))->text().trimmed(),
                            QStringLiteral("Z501"));
               });
        QTest::newRow("menu système: Échap n'y ferme pas le navigateur")
            << QStringList{"Ctrl+L"} << Verification([](Contexte& c) {
                   // The same check on the browser, whose own Escape is an undo command rather
                   // than a close.
                   ouvrirMenuSysteme(*c.fenetre<Form6>());
                   taper({"Escape"});
                   QVERIFY(!QApplication::activePopupWidget());
                   QVERIFY(c.fenetre<Form6>());
               });

        // Three Returns and Space from the summary form open the diagnostics dialog Form1. Z501
        // goes into its first box, and Alt+E must save without typing an "e".
        QTest::newRow("diagnostics: Alt+E enregistre, sans taper de « e »")
            << (ficheRhs + QStringList{"Return", "Return", "Return", "Space", "\"Z501\"", "Alt+E"})
            << Verification([](Contexte& c) {
                   auto* dialogue = qobject_cast<Form1*>(QApplication::activeWindow());
                   QVERIFY(dialogue);
                   QCOMPARE(dialogue->boite(0)->text(), QStringLiteral("Z501"));
                   // sTabDiag holds the saved codes, each padded before its '|': "Z501" followed
                   // by four spaces.
                   QVERIFY(dialogue->sTabDiag.startsWith(QStringLiteral("Z501    |")));
                   QVERIFY(Dialogues::Test::textesVus().contains(
                       QStringLiteral("Enregistrement terminée. Vous pouvez cliquer sur le bouton Quitter.")));
                   // Alt+Q is its "&Quitter": nothing changed since, it closes.
                   taper({"Alt+Q"});
                   // The dialog is hidden rather than destroyed, and the summary form behind it
                   // stays open.
                   QVERIFY(!dialogue->isVisible());
                   QVERIFY(c.fenetre<Form4>());
               });
        // The dialog is a window of its own, which the window system makes active a moment after the key that opens
        // it: the keys typed meanwhile wait for it.
        QTest::newRow("sans pause: Espace ouvre les diagnostics, chaque code dans sa case")
            << (ficheRhs + QStringList{"Return", "Return", "Return"}) << Verification([](Contexte& c) {
                   // When Space opens the dialog, "Z502", Return and "Z503" are already waiting.
                   // Z502 must land in box 0 and Z503 in box 1, with nothing in the form's Actes_0
                   // behind the dialog.
                   taperSansPause({"Space", "\"Z502\"", "Return", "\"Z503\""});
                   auto* dialogue = qobject_cast<Form1*>(QApplication::activeWindow());
                   QVERIFY(dialogue);
                   QCOMPARE(dialogue->boite(0)->text(), QStringLiteral("Z502"));
                   QCOMPARE(dialogue->boite(1)->text(), QStringLiteral("Z503"));
                   QCOMPARE(c.fenetre<Form4>()->findChild<QLineEdit*>(QStringLiteral("Actes_0"))->text(), QString());
               });
        // Two Shift+Tabs put the focus in the search box Text1. Alt+N and Alt+Shift+N must neither
        // type an n nor open a menu, so A0003 stays shown.
        QTest::newRow("navigateur: Alt+N ne tape rien dans la recherche")
            << QStringList{"Ctrl+L", "Shift+Tab", "Shift+Tab", "Alt+N", "Alt+Shift+N"} << Verification([](Contexte& c) {
                   QCOMPARE(c.focus(), QStringLiteral("Text1"));
                   QCOMPARE(c.fenetre<Form6>()->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), idPat("A0003"));
                   QVERIFY(!QApplication::activePopupWidget());
               });
        // The query box starts with "SELECT ", so typing "* FROM UM" gives the whole statement.
        // Alt+X must add nothing to it.
        QTest::newRow("requête SQL: Alt+X ne tape rien dans la requête")
            << QStringList{"Alt+C", "R", "\"* FROM UM\"", "Alt+X"} << Verification([](Contexte& c) {
                   QCOMPARE(c.fenetre<FrmRequetes>()
                                ->findChild<QPlainTextEdit*>(QStringLiteral("txtFormule"))
                                ->toPlainText(),
                            QStringLiteral("SELECT * FROM UM"));
               });

        // A window of the menus gives the keyboard back to the browser's control that had it, however it closes; the
        // browser maximised, as a user at this screen size keeps it.
        const auto retour = [](const QStringList& touches, const char* attendu) {
            // Builds the check: the browser's frame is maximised, the keys are typed, then QTRY
            // waits for the focus to reach the widget named attendu, since it returns only after
            // the closing is processed.
            return Verification([touches, attendu](Contexte& c) {
                c.fenetre<Form6>()->parentWidget()->showMaximized();
                taper(touches);
                QTRY_COMPARE(c.focus(), QLatin1String(attendu));
            });
        };
        QTest::newRow("retour: unités fermées par Échap, le focus dans la liste")
            << QStringList{"Ctrl+L"} << retour({"Alt+A", "C", "U", "Escape"}, "DataGrid1");
        QTest::newRow("retour: comptes fermés par Ctrl+W, le focus dans la liste")
            << QStringList{"Ctrl+L"} << retour({"Alt+M", "M", "Ctrl+W"}, "DataGrid1");
        // Tab first moves the focus into the tree, so the tree is what must get it back.
        QTest::newRow("retour: catalogue fermé par Échap, le focus dans l'arbre")
            << QStringList{"Ctrl+L"} << retour({"Tab", "Alt+A", "C", "D", "Escape"}, "TreeView1");
        QTest::newRow("retour: préférences quittées par Alt+Q, le focus dans la liste")
            << QStringList{"Ctrl+L"} << retour({"Alt+F", "P", "Alt+Q"}, "DataGrid1");
        // Here the results window closes into the query window, so the focus must return to
        // txtFormule rather than to the browser.
        QTest::newRow("retour: les résultats SQL fermés, le focus dans la requête")
            << QStringList{"Ctrl+L", "Tab", "Alt+C", "R", "\"* FROM UM\"", "Alt+E", "Escape"}
            << Verification([](Contexte& c) {
                   QVERIFY(!c.fenetre<Form7>());
                   QTRY_COMPARE(c.focus(), QStringLiteral("txtFormule"));
               });
        QTest::newRow("retour: après un groupage refusé, la liste d'erreurs a le focus, Échap rend la fiche")
            << ficheRhs << Verification([](Contexte& c) {
                   Form4* fiche = c.active<Form4>();
                   QVERIFY(fiche);
                   // Only this row and the Alt+A row install the grouping program, so Alt+E here
                   // runs a real grouping, whose refusal the check expects.
                   c.p.installerGroupage();
                   // No application of the desktop takes the listing: the program shows it.
                   const GardeShell sansBureau(Shell::Executant([](const QString&, const QString&) { return false; }));
                   // A message box, as it closes, hands the keyboard to the main window under it.
                   Dialogues::Test::auPassage([&c] { c.frame.activateWindow(); });
                   taper({"Alt+E"});
                   // Cleared, so that no later message box activates the main window.
                   Dialogues::Test::auPassage({});
                   QVERIFY(Dialogues::Test::textesVus().contains(
                       QStringLiteral("Le RHS n'a pas été enregistré : le groupage a échoué.")));
                   // The listing window becomes active after the message box closes, so the check
                   // polls for it.
                   QTRY_VERIFY(qobject_cast<FrmInfoDemar*>(QApplication::activeWindow()));
                   const QPointer<QWidget> listing = QApplication::activeWindow();
                   taper({"Escape"});
                   QVERIFY(listing.isNull());
                   // The window manager then activates the main window, where the form kept the keyboard.
                   c.frame.activateWindow();
                   QTRY_VERIFY(focusDans(fiche));
               });

        // Four Shift+Tabs and Return from the list open the browser's help.
        QTest::newRow("navigateur: les bulles et l'aide nomment les touches")
            << QStringList{"Ctrl+L", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab", "Return"}
            << Verification([](Contexte& c) {
                   auto* aide = qobject_cast<FrmInfoDemar*>(QApplication::activeWindow());
                   QVERIFY(aide);
                   // QVERIFY2 names the missing text on failure. fromUtf8 keeps the accented
                   // characters.
                   for (const char* texte : {"Inser : créer un patient", "Maj+Espace", "Suppr ou Ctrl+S", "Ctrl+W"})
                       QVERIFY2(aide->texte().contains(QString::fromUtf8(texte)), texte);
                   Form6* b = c.fenetre<Form6>();
                   // Finds a tool button's action by objectName within the named toolbar, and
                   // returns its tooltip.
                   const auto bulle = [b](const char* barre, const char* bouton) {
                       return b->findChild<QToolBar*>(QLatin1String(barre))
                           ->findChild<QAction*>(QLatin1String(bouton))
                           ->toolTip();
                   };
                   QCOMPARE(bulle("Toolbar1", "PatA"), QStringLiteral("Créer un patient (Inser)"));
                   QCOMPARE(bulle("Toolbar2", "SejS"),
                            QStringLiteral("Supprimer un Séjour /Mvt /Rhs (Suppr ou Ctrl+S)"));
               });

        // DELMAS's new stay, to the entry mode: 7, Tab, then the 1 meant for the provenance lands there, past the
        // mode's label list, and the next Tab goes on to the exit date.
        QTest::newRow("fiche séjour: code, Tab, code, la liste d'un code sautée")
            << QStringList{"Ctrl+L", "Down",         "Tab",    "Insert", "Down", "Tab",   "\"123\"", "Tab",
                           "Tab",    "\"10032007\"", "Return", "\"7\"",  "Tab",  "\"1\"", "Tab"}
            << Verification([](Contexte& c) {
                   // Text2_1 holds the entry-mode code 7 and Text2_2 the provenance code 1; the
                   // combo shows the label "Transfert" for mode 7. The focus must end on
                   // MaskEdBox1_1.
                   Form2* carte = c.fenetre<Form2>();
                   QCOMPARE(carte->findChild<QLineEdit*>(QStringLiteral("Text2_1"))->text(), QStringLiteral("7"));
                   QCOMPARE(carte->findChild<QLineEdit*>(QStringLiteral("Text2_2"))->text(), QStringLiteral("1"));
                   QCOMPARE(carte->findChild<QComboBox*>(QStringLiteral("cboModeEntree"))->currentText(),
                            QStringLiteral("Transfert"));
                   QCOMPARE(c.focus(), QStringLiteral("MaskEdBox1_1"));
               });
        // Three PgUps go back three weeks, and Ctrl+A selects the Monday box's text. Typing
        // 13/12/2006, a Wednesday, and pressing Return must give Monday 11/12/2006, two days
        // earlier, in both the combo and DateL.
        QTest::newRow("fiche RHS: un mercredi tapé dans « Lundi du RHS » y devient son lundi")
            << (ficheRhs + QStringList{"PgUp", "PgUp", "PgUp", "Ctrl+A", "\"13122006\"", "Return"})
            << Verification([](Contexte& c) {
                   Form4* fiche = c.fenetre<Form4>();
                   QCOMPARE(fiche->findChild<QComboBox*>(QStringLiteral("cboLundi"))->currentText(),
                            QStringLiteral("11/12/2006"));
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("DateL"))->text(),
                            QStringLiteral("11/12/2006"));
               });
        // An unknown table makes the query fail: the syntax message appears, no results window
        // opens, and the focus returns to the query.
        QTest::newRow("requête SQL: une requête refusée ne laisse pas de fenêtre de résultats")
            << QStringList{"Alt+C", "R", "\"* FROM INCONNUE\"", "Alt+E"} << Verification([](Contexte& c) {
                   QVERIFY(Dialogues::Test::textesVus().contains(
                       QStringLiteral("La syntaxe de la requête n'est pas correcte.")));
                   QVERIFY(!c.fenetre<Form7>());
                   QTRY_COMPARE(c.focus(), QStringLiteral("txtFormule"));
               });
        // Keys typed without a pause right after the command that opens a window, or moves its focus, land where
        // they land after a pause.
        const QStringList sejourDelmas = {"Ctrl+L", "Down", "Tab",          "Insert", "Down",  "Tab",   "\"123\"",
                                          "Tab",    "Tab",  "\"10032007\"", "Return", "\"8\"", "Return"};
        // After the Return on mode 8, Alt+S opens the summary form with the keys queued behind it.
        // Entry 10/03/2007 is a Saturday, whose week starts Monday 05/03/2007, the DateL expected.
        // Lowercase z501 and s72 must arrive uppercased, and the focus must end on CodeE.
        QTest::newRow("sans pause: Alt+S sur la fiche séjour, chaque code dans sa boîte")
            << sejourDelmas << Verification([](Contexte& c) {
                   taperSansPause({"Alt+S", "\"z501\"", "Tab", "\"s72\"", "Return"});
                   Form4* fiche = c.active<Form4>();
                   QVERIFY(fiche);
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("DateL"))->text(),
                            QStringLiteral("05/03/2007"));
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("CodeP"))->text(), QStringLiteral("Z501"));
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("CodeM"))->text(), QStringLiteral("S72"));
                   QCOMPARE(c.focus(), QStringLiteral("CodeE"));
               });
        // Alt+A must move the form to another week before the queued keys arrive, so the new codes
        // fill the new week.
        QTest::newRow("sans pause: Alt+A sur la fiche RHS, la semaine suivante reçoit la frappe")
            << (ficheRhs + QStringList{"\"Z501\"", "Return", "\"S72\"", "Return"}) << Verification([](Contexte& c) {
                   c.p.installerGroupage();
                   Form4* fiche = c.active<Form4>();
                   const QString lundi = fiche->findChild<QLineEdit*>(QStringLiteral("DateL"))->text();
                   taperSansPause({"Alt+A", "\"z602\"", "Return", "\"s83\"", "Tab"});
                   QVERIFY2(fiche->findChild<QLineEdit*>(QStringLiteral("DateL"))->text() != lundi,
                            qPrintable(Dialogues::Test::textesVus().join(u'\n')));
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("CodeP"))->text(), QStringLiteral("Z602"));
                   QCOMPARE(fiche->findChild<QLineEdit*>(QStringLiteral("CodeM"))->text(), QStringLiteral("S83"));
                   QCOMPARE(c.focus(), QStringLiteral("CodeE"));
               });
        // Return opens A0001's card with "MARTIN" already queued. It must replace the old name
        // rather than add to it.
        QTest::newRow("sans pause: Entrée ouvre la fiche patient, le nom tapé remplace l'ancien")
            << QStringList{"Ctrl+L", "Down", "Down"} << Verification([](Contexte& c) {
                   taperSansPause({"Return", "\"MARTIN\"", "Tab"});
                   Form5* carte = c.active<Form5>();
                   QVERIFY(carte);
                   QCOMPARE(carte->findChild<QLineEdit*>(QStringLiteral("Nom"))->text(), QStringLiteral("MARTIN"));
               });
        // Alt+M, B, A opens the analysis window.
        QTest::newRow("analyse: fermée par Échap") << QStringList{"Alt+M", "B", "A"} << Verification([](Contexte& c) {
            QVERIFY(c.active<FrmAnalyser>());
            taper({"Escape"});
            QVERIFY(!c.fenetre<FrmAnalyser>());
        });
        // Alt+A, C, D opens the catalogue, shown in a Form7 window.
        QTest::newRow("catalogue: fermé par Échap") << QStringList{"Alt+A", "C", "D"} << Verification([](Contexte& c) {
            QVERIFY(c.active<Form7>());
            taper({"Escape"});
            QVERIFY(!c.fenetre<Form7>());
        });
    }

    // One full parcourir run per row, each on a fresh fixture.
    void fenetres()
    {
        QFETCH(QStringList, touches);
        QFETCH(Verification, verifier);
        parcourir(touches, verifier);
    }

    // Each way of closing a window that holds typed work asks what its "Quitter" asks; the answer that keeps it
    // keeps it with what it holds, the program's end included.
    void fermetures_data()
    {
        // Opens the window and types in it, with pauses.
        QTest::addColumn<QStringList>("ouvrir");
        // The closing step, run after the answers have been queued.
        QTest::addColumn<Verification>("fermer");
        // The answers to the questions, in their order.
        QTest::addColumn<QStringList>("reponses");
        // The message texts expected, compared exactly and in order with what the hook saw during
        // the closing.
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<Verification>("verifier");

        // Unlike the summary keys in fenetres_data, this sequence already types Z501 into the
        // form.
        const QStringList ficheRhs = {"Ctrl+L", "Down", "Down", "Tab",  "Down",   "Right",   "Down",
                                      "Right",  "Down", "Down", "Down", "Insert", "\"Z501\""};
        // Opens the summary form's diagnostics dialog and types Z502 into it.
        const QStringList diagnostics = ficheRhs + QStringList{"Return", "Return", "Return", "Space", "\"Z502\""};
        const QStringList sejour = {"Ctrl+L", "Down", "Tab", "Insert", "Down", "Tab", "\"123\""};
        // The two prompts differ only by the space before the question mark: each window asks its
        // own.
        const QString quitterFiche = QStringLiteral("Quitter cette feuille?");
        const QString quitterSejour = QStringLiteral("Quitter cette feuille ?");
        const QString sortir = QStringLiteral("Sortir du logiciel ?");
        // The program's wording, compared verbatim.
        const QString modifications =
            QStringLiteral("Il y a eu des modifications. Etes-vous de vouloir quitter sans sauvegarder?");

        // Wraps a key sequence as a closing step.
        const auto touches = [](const QStringList& t) { return Verification([t](Contexte&) { taper(t); }); };
        // Closes the frame of the window that trouver returns, as its close box does.
        const auto caseDe = [](auto trouver) {
            return Verification([trouver](Contexte& c) { cadre(trouver(c))->close(); });
        };
        const auto fiche = [](Contexte& c) -> QWidget* { return c.fenetre<Form4>(); };
        const auto carte = [](Contexte& c) -> QWidget* { return c.fenetre<Form2>(); };
        // The diagnostics dialog owned by the open summary form.
        const auto dialogue = [](Contexte& c) -> QWidget* { return &c.fenetre<Form4>()->diagnostics().FeuilleDiag(); };
        // The title-bar menu's last item, "Fermer", by the keyboard.
        const Verification menuFermer([](Contexte& c) {
            ouvrirMenuSysteme(*c.fenetre<Form4>());
            taper({"Up", "Return"});
        });
        // Alt+F4 or the close box of a window of its own: the window manager asks the window to close.
        const auto gestionnaire = [](auto trouver) {
            // A QCloseEvent sent to the native window, as a window manager's close request. The
            // widget must have a QWindow, which the check asserts.
            return Verification([trouver](Contexte& c) {
                QWidget* w = trouver(c);
                QVERIFY(w->windowHandle());
                QCloseEvent fermeture;
                QApplication::sendEvent(w->windowHandle(), &fermeture);
            });
        };
        // The main window is still shown, the form is still open, and its CodeP still holds Z501.
        const Verification ficheGardee([](Contexte& c) {
            QVERIFY(c.frame.isVisible());
            Form4* f = c.fenetre<Form4>();
            QVERIFY(f);
            QCOMPARE(f->findChild<QLineEdit*>(QStringLiteral("CodeP"))->text(), QStringLiteral("Z501"));
        });
        const Verification ficheFermee([](Contexte& c) { QVERIFY(!c.fenetre<Form4>()); });

        QTest::newRow("fiche RHS: Ctrl+W, Annuler garde la semaine tapée")
            << ficheRhs << touches({"Ctrl+W"}) << QStringList{"!Annuler"} << QStringList{quitterFiche} << ficheGardee;
        QTest::newRow("fiche RHS: Ctrl+W, OK la ferme")
            << ficheRhs << touches({"Ctrl+W"}) << QStringList{"!OK"} << QStringList{quitterFiche} << ficheFermee;
        QTest::newRow("fiche RHS: sa case de fermeture, Annuler")
            << ficheRhs << caseDe(fiche) << QStringList{"!Annuler"} << QStringList{quitterFiche} << ficheGardee;
        QTest::newRow("fiche RHS: « Fermer » du menu de sa barre de titre, Annuler")
            << ficheRhs << menuFermer << QStringList{"!Annuler"} << QStringList{quitterFiche} << ficheGardee;
        // The form kept, the program stays as it was: the browser open beside it is not closed either.
        QTest::newRow("fiche RHS: Ctrl+F4, Oui puis Annuler, le programme reste")
            << ficheRhs << touches({"Ctrl+F4"}) << QStringList{"!Oui", "!Annuler"} << QStringList{sortir, quitterFiche}
            << Verification([ficheGardee](Contexte& c) {
                   ficheGardee(c);
                   QVERIFY(c.fenetre<Form6>());
               });
        // The first answer agrees to leave and the second confirms the form's close, so the main
        // window ends hidden.
        QTest::newRow("fiche RHS: Alt+F4 sur la fenêtre principale, Oui puis OK, le programme se ferme")
            << ficheRhs << gestionnaire([](Contexte& c) -> QWidget* { return &c.frame; }) << QStringList{"!Oui", "!OK"}
            << QStringList{sortir, quitterFiche} << Verification([](Contexte& c) {
                   QVERIFY(!c.frame.isVisible());
                   QVERIFY(!c.fenetre<Form4>());
               });
        // Minimised first, the form must ask the same question when the program is closed.
        QTest::newRow("fiche RHS: réduite, Ctrl+F4, Oui puis Annuler, le programme reste")
            << ficheRhs << Verification([](Contexte& c) {
                   cadre(c.fenetre<Form4>())->showMinimized();
                   taper({"Ctrl+F4"});
               })
            << QStringList{"!Oui", "!Annuler"} << QStringList{sortir, quitterFiche} << ficheGardee;
        QTest::newRow("fiche RHS: réduite, sa case de fermeture, Annuler") << ficheRhs << Verification([](Contexte& c) {
            cadre(c.fenetre<Form4>())->showMinimized();
            cadre(c.fenetre<Form4>())->close();
        }) << QStringList{"!Annuler"} << QStringList{quitterFiche} << ficheGardee;
        // OK agrees to close the form, but the changed dialog then asks about its modifications,
        // and No keeps both the form and the dialog.
        QTest::newRow("fiche RHS: son dialogue de diagnostics changé et gardé la garde")
            << diagnostics << caseDe(fiche) << QStringList{"!OK", "!Non"} << QStringList{quitterFiche, modifications}
            << Verification([](Contexte& c) {
                   QVERIFY(c.fenetre<Form4>());
                   QVERIFY(c.fenetre<Form4>()->diagnostics().FeuilleDiag().isVisible());
               });

        // The form closed, the stay card kept: the program stays with the card in front and the keyboard in it, not
        // in the browser that the form's close brings up to date.
        QTest::newRow("fin du programme: fiche RHS fermée, fiche séjour gardée au premier plan")
            << (ficheRhs + QStringList{"Ctrl+L", "Shift+Tab", "Down", "Tab", "Insert", "Down", "Tab", "\"123\""})
            << touches({"Ctrl+F4"}) << QStringList{"!Oui", "!OK", "!Annuler"}
            << QStringList{sortir, quitterFiche, quitterSejour} << Verification([](Contexte& c) {
                   // The form's answer was OK and the stay card's was Annuler: the card is the
                   // active window and holds the focus.
                   QVERIFY(!c.fenetre<Form4>());
                   QVERIFY(c.active<Form2>());
                   QVERIFY(focusDans(c.active<Form2>()));
                   QCOMPARE(c.active<Form2>()->findChild<QLineEdit*>(QStringLiteral("txtIdSejour"))->text().trimmed(),
                            QStringLiteral("123"));
               });
        QTest::newRow("fiche séjour: Ctrl+W, Annuler la garde")
            << sejour << touches({"Ctrl+W"}) << QStringList{"!Annuler"} << QStringList{quitterSejour}
            << Verification([](Contexte& c) {
                   QVERIFY(c.fenetre<Form2>());
                   QCOMPARE(c.fenetre<Form2>()->findChild<QLineEdit*>(QStringLiteral("txtIdSejour"))->text(),
                            QStringLiteral("123"));
               });
        QTest::newRow("fiche séjour: sa case de fermeture, OK la ferme")
            << sejour << caseDe(carte) << QStringList{"!OK"} << QStringList{quitterSejour}
            << Verification([](Contexte& c) { QVERIFY(!c.fenetre<Form2>()); });

        // A card that asks nothing does, however it closes, what its "Quitter" does: the patient saved is listed.
        QTest::newRow("fiche patient: enregistrée, fermée par Ctrl+W, le patient est listé")
            << QStringList{"Ctrl+L", "Insert", "\"NOUVEAU\"", "Alt+E"} << touches({"Ctrl+W"}) << QStringList()
            << QStringList() << Verification([](Contexte& c) {
                   QVERIFY(!c.fenetre<Form5>());
                   const QAbstractItemModel* liste =
                       c.fenetre<Form6>()->findChild<QTableView*>(QStringLiteral("DataGrid1"))->model();
                   // Searches column 1 from row 0 for the saved name among the listed rows.
                   QVERIFY(!liste->match(liste->index(0, 1), Qt::DisplayRole, QStringLiteral("NOUVEAU")).isEmpty());
               });

        // No to the modifications question keeps the dialog open with its typed code.
        QTest::newRow("diagnostics: Alt+F4, Non garde les codes tapés")
            << diagnostics << gestionnaire(dialogue) << QStringList{"!Non"} << QStringList{modifications}
            << Verification([](Contexte& c) {
                   Form1& d = c.fenetre<Form4>()->diagnostics().FeuilleDiag();
                   QVERIFY(d.isVisible());
                   QCOMPARE(d.boite(0)->text(), QStringLiteral("Z502"));
               });
        // Yes closes the dialog, while the summary form stays open.
        QTest::newRow("diagnostics: sa case de fermeture, Oui le ferme")
            << diagnostics << gestionnaire(dialogue) << QStringList{"!Oui"} << QStringList{modifications}
            << Verification([](Contexte& c) {
                   QVERIFY(!c.fenetre<Form4>()->diagnostics().FeuilleDiag().isVisible());
                   QVERIFY(c.fenetre<Form4>());
               });
    }

    void fermetures()
    {
        QFETCH(QStringList, ouvrir);
        QFETCH(Verification, fermer);
        QFETCH(QStringList, reponses);
        QFETCH(QStringList, questions);
        QFETCH(Verification, verifier);
        parcourir(ouvrir, [&](Contexte& c) {
            // Clears the messages the opening keys produced, so only the closing's questions are
            // compared.
            Dialogues::Test::effacer();
            // Answers are queued before the closing step that asks for them.
            taper(reponses);
            fermer(c);
            // A failed closing step skips the comparisons.
            if (QTest::currentTestFailed())
                return;
            // Lets the closing's posted work and deferred deletes run before the checks read
            // anything.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(Dialogues::Test::textesVus(), questions);
            verifier(c);
        });
    }

private:
    // The program as a user finds it, the keys typed from its main window, then what is left checked.
    void parcourir(const QStringList& touches, const Verification& verifier)
    {
        // Messages are cleared before the fixture and the window exist, so a row sees only its
        // own.
        Dialogues::Test::effacer();
        Installation p;
        // Answers for the program's file dialogs: a file name in the program folder, and filter
        // choice 1.
        Dialogues::Test::repondreTexte(p.chemin(QStringLiteral("Export.txt")));
        Dialogues::Test::repondreFiltre(1);
        {
            // Scoped so that the frame is destroyed before fermerFenetres runs, while the fixture
            // still exists.
            FrmPrincipale frame;
            frame.Charger();
            frame.setSecurite(1);
            frame.show();
            frame.activateWindow();
            // Keys go to the active window, so typing waits until the main window is active.
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            taper(touches);
            // A failure while typing skips the row's check.
            if (QTest::currentTestFailed())
                return;
            Contexte c{p, frame};
            verifier(c);
            // Subwindows are deleted while the frame and the fixture still exist, before the
            // frame's own destructor runs.
            for (QMdiSubWindow* s : frame.zoneMdi()->subWindowList())
                delete s;
        }
        fermerFenetres();
        Form6::definirZone(nullptr);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need, then runs every private slot.
QTEST_MAIN(TestClavier)
#include "tst_clavier.moc"
