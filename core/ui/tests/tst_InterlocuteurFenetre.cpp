/*
 * Tests InterlocuteurFenetre, the window side of Groupage::Interlocuteur, through what the user
 * would see: the override cursor, a modal QProgressDialog and recorded message boxes. During a
 * wait, abandonner is called with the time elapsed; once that time reaches kAvantBoite it shows a
 * box whose cancel button makes later calls return true, and finAttente closes it. One test runs a
 * whole grouping through Module6::ExecuterGroupage against a test program from FauxGroupeur that
 * never ends. The others check how logic's Icone values and questions turn into message box icons,
 * buttons, defaults and answers, with Dialogues::Test::repondre presetting the button to press.
 */
#include "FauxGroupeur.h"

#include "ExecutionGroupage.h"
#include "GardeDialogues.h"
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
    void programmeBloqueCurseurRestaure();
    void iconeDesMessages_data();
    void iconeDesMessages();
    void questions_data();
    void questions();
};

namespace {

// The first visible progress box among the top-level windows, or null; a box that is hidden counts
// as gone.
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
    // debutAttente sets the wait cursor at once, before any box is shown.
    InterlocuteurFenetre f(nullptr, {});
    f.debutAttente();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    const QString programme = QStringLiteral("/opt/Groupage/Kz34/telbun.exe");
    // 500 ms is below kAvantBoite, so there is no box yet and no reason to give up.
    QVERIFY(!f.abandonner(programme, milliseconds(500)));
    QCOMPARE(boite(), nullptr);
    // At exactly kAvantBoite the box appears, but nothing has asked to stop, so the answer is
    // still false.
    QVERIFY(!f.abandonner(programme, InterlocuteurFenetre::kAvantBoite));
    QProgressDialog* b = boite();
    QVERIFY(b);
    // The label names only the file, telbun.exe, without its folder.
    QCOMPARE(b->labelText(), QStringLiteral("Attente de la fin du programme telbun.exe…"));
    QVERIFY(b->isModal());
    b->cancel();
    // Once the box is cancelled, the next call gives up.
    QVERIFY(f.abandonner(programme, InterlocuteurFenetre::kAvantBoite + milliseconds(100)));
    // finAttente both closes the box and removes the wait cursor.
    f.finAttente();
    QCOMPARE(boite(), nullptr);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A grouping program that outlives its wait: the run fails with the box's message and the cursor comes back.
void TestInterlocuteurFenetre::programmeBloqueCurseurRestaure()
{
    ProgrammeTest p;
    // Kz24 is made to run "sleep 30", far longer than the 300 ms wait given to the window below.
    p.installer(p.fonction("Kz24"), Comportement{{}, {}, {}, "exec sleep 30"});
    const GardeDialogues dialogues;
    {
        // The braces end the window's life before the recorded boxes are checked.
        InterlocuteurFenetre fenetre(nullptr, {}, std::chrono::milliseconds(300));
        QString resultatFichier, fichier, c, g, r;
        // The run returns 1 once the wait runs out, with the cursor given back.
        QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2006"), QStringLiteral("123456789M04   12"), resultatFichier,
                                           fenetre, fichier, 1, 0, c, g, r),
                 1);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
    QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
    QCOMPARE(Dialogues::Test::vus()[0].titre, QStringLiteral("Groupage"));
    // One box titled "Groupage" whose text begins with "Erreur", the code Groupage::kDelaiDepasse
    // and "\r\n".
    QVERIFY(Dialogues::Test::vus()[0].texte.startsWith(QStringLiteral("Erreur %1\r\n").arg(Groupage::kDelaiDepasse)));
}

// Logic's one icon set reaches the window's message box, the same for the bridge as for the notices.
void TestInterlocuteurFenetre::iconeDesMessages_data()
{
    QTest::addColumn<Icone>("icone");
    QTest::addColumn<QMessageBox::Icon>("attendue");
    QTest::newRow("aucune") << Icone::Aucune << QMessageBox::NoIcon;
    QTest::newRow("information") << Icone::Information << QMessageBox::Information;
    // Exclamation is the one value whose name differs from the box's: it becomes Warning.
    QTest::newRow("exclamation") << Icone::Exclamation << QMessageBox::Warning;
    QTest::newRow("question") << Icone::Question << QMessageBox::Question;
}

void TestInterlocuteurFenetre::iconeDesMessages()
{
    QFETCH(Icone, icone);
    QFETCH(QMessageBox::Icon, attendue);
    const GardeDialogues dialogues;
    // A temporary window is enough: the single call leaves exactly one recorded box.
    InterlocuteurFenetre(nullptr, {}).message(QStringLiteral("texte"), QStringLiteral("titre"), icone);
    QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
    QCOMPARE(Dialogues::Test::vus()[0].icone, attendue);
}

// A question of logic becomes a message box with its buttons and default; the button pressed comes back,
// and a box closed without a button gives the answer that changes nothing.
void TestInterlocuteurFenetre::questions_data()
{
    using I = Groupage::Interlocuteur;
    QTest::addColumn<I::Boutons>("boutons");
    QTest::addColumn<I::Reponse>("defaut");
    QTest::addColumn<QMessageBox::StandardButton>("presse");
    QTest::addColumn<QMessageBox::StandardButtons>("offerts");
    QTest::addColumn<QMessageBox::StandardButton>("defautBoite");
    QTest::addColumn<I::Reponse>("reponse");
    const auto yn = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
    const auto oc = QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    const auto ync = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes/No with default Oui: the box's default is Yes, and pressing No gives Non.
    QTest::newRow("oui_non_presse_non") << I::Boutons::OuiNon << I::Reponse::Oui << QMessageBox::No << yn
                                        << QMessageBox::Yes << I::Reponse::Non;
    // No button is preset, so the recorded box takes its default, Cancel, and the answer is
    // Annuler.
    QTest::newRow("ok_annuler_defaut") << I::Boutons::OkAnnuler << I::Reponse::Annuler << QMessageBox::NoButton << oc
                                       << QMessageBox::Cancel << I::Reponse::Annuler;
    QTest::newRow("trois_boutons_presse_annuler") << I::Boutons::OuiNonAnnuler << I::Reponse::Oui << QMessageBox::Cancel
                                                  << ync << QMessageBox::Yes << I::Reponse::Annuler;
    // Escape closes a Yes/No box without a button, which gives Non even though the default is Oui.
    QTest::newRow("fermee_sans_bouton") << I::Boutons::OuiNon << I::Reponse::Oui << QMessageBox::Escape << yn
                                        << QMessageBox::Yes << I::Reponse::Non;
}

void TestInterlocuteurFenetre::questions()
{
    using I = Groupage::Interlocuteur;
    QFETCH(I::Boutons, boutons);
    QFETCH(I::Reponse, defaut);
    QFETCH(QMessageBox::StandardButton, presse);
    QFETCH(QMessageBox::StandardButtons, offerts);
    QFETCH(QMessageBox::StandardButton, defautBoite);
    QFETCH(I::Reponse, reponse);
    const GardeDialogues dialogues;
    // A button is preset only when the row names one; otherwise the box answers with its default.
    if (presse != QMessageBox::NoButton)
        Dialogues::Test::repondre(presse);
    InterlocuteurFenetre f(nullptr, {});
    QCOMPARE(f.question(QStringLiteral("Continuer ?"), QStringLiteral("Suppression"), Icone::Question, boutons, defaut),
             reponse);
    QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
    const Dialogues::Vu& vu = Dialogues::Test::vus()[0];
    QCOMPARE(vu.texte, QStringLiteral("Continuer ?"));
    QCOMPARE(vu.titre, QStringLiteral("Suppression"));
    QCOMPARE(vu.icone, QMessageBox::Question);
    QCOMPARE(vu.boutons, offerts);
    QCOMPARE(vu.defaut, defautBoite);
    // Without a window nobody answers: the default is the answer.
    QCOMPARE(I().question(QString(), QString(), Icone::Question, boutons, defaut), defaut);
}

QTEST_MAIN(TestInterlocuteurFenetre)
#include "tst_InterlocuteurFenetre.moc"
