/*
 * End-to-end Qt Test of entering one weekly summary through the windows, over a prepared program
 * folder. The Installation fixture builds the folder, the settings, the database rows, the
 * grouping folders and a fixed clock. The helpers fenetre, champ and ecrire find child windows and
 * named fields and fill them. The test drives the frame to the browser, the stay card, the entry
 * form and back again. At each step it checks the dialogs seen, the rows written to SEJOUR, MVT
 * and RHS, and the tree nodes the browser then shows.
 */
#include "Demarrage.h"
#include "DossierProgramme.h"
#include "Environnement.h"
#include "Fenetres.h"
#include "Form2.h"
#include "Form4.h"
#include "Form6.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "Ini.h"
#include "LignesBase.h"
#include "ListePatients.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A program folder as a new installation holds it once set up: the demonstration catalogue, the stand-in grouping
// program in every grouping folder, the establishment's FINESS in the database and the settings, one medical unit,
// the work folder, and one patient with birth date, sex and postal code. Today is Wednesday 14 March 2007.
struct Installation : DossierProgramme
{
    Installation()
    {
        // The settings and the database are created before any reglage or ecrire call writes into
        // them, and cx is only used after ouvrirBase below.
        creerReglages();
        creerBase();
        copierCfgMvt();
        cim = chemin(QStringLiteral("Bd/Cim.mde"));
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim));
        // Owner read and write are set on the copy, so the catalogue file can be opened for
        // writing whatever the delivery file's permissions are.
        QFile(cim).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        reglage("Cim", cim);
        creerDossiersGroupage();
        // Each of the four grouping folders receives every file built for it under the program
        // directory's Groupage folder.
        for (const char* f : {"Kz12", "Kz23", "Kz24", "Kz34"}) {
            const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/") + QLatin1String(f));
            for (const QString& n : construit.entryList(QDir::Files))
                QVERIFY(QFile::copy(construit.filePath(n), fonction(QLatin1String(f)) + u'/' + n));
        }
        ecrire("Etablissement", "Finess", QStringLiteral("123456789"));
        ouvrirBase();
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre des Tilleuls', '123456789')"));
        // The unit code keeps its trailing blank, "U01 ". The card's unit list is later searched
        // for that exact text.
        cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01 ', 'Rééducation')"));
        patient(QStringLiteral("P0001"), QStringLiteral("MARTIN"), QStringLiteral("Léa"), QStringLiteral("01011950"), 2,
                QStringLiteral("75001"), 0);
        // Date-dependent choices see a fixed day. The destructor hands an empty function back to
        // definirHorloge when the fixture ends.
        Environnement::definirHorloge([] { return QDate(2007, 3, 14); });
    }
    ~Installation() { Environnement::definirHorloge({}); }
};

// The one child window of that kind in the frame.
template <typename T> T* fenetre(FrmPrincipale& frame)
{
    // Returns the first subwindow whose widget casts to T, or null when none does.
    for (QMdiSubWindow* s : frame.zoneMdi()->subWindowList())
        if (auto* w = qobject_cast<T*>(s->widget()))
            return w;
    return nullptr;
}

template <typename T> T* champ(QWidget& parent, const char* nom)
{
    return trouver<T>(parent, QLatin1String(nom));
}

void ecrire(QWidget& parent, const char* nom, const QString& texte)
{
    champ<QLineEdit>(parent, nom)->setText(texte);
}

} // namespace

// The road of a new weekly summary, as a new user takes it: the browser, a new stay on the card, "Suivant", the
// week typed on the entry form, "Enregistrer", then "Quitter" and the browser showing what was stored.
class TestRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nouveauResume()
    {
        // Declared first so that the fixture and its clock outlive the frame and every window
        // built below.
        Installation p;
        const GardeDialogues dialogues;
        const GardeShell shell;
        Demarrage::installerFenetres();
        FrmPrincipale frame;
        frame.Charger();
        frame.show();

        QAction* navigateur = action(frame, QStringLiteral("mnuAffichageSej_Pat"));
        QCOMPARE(navigateur->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        navigateur->trigger();
        Form6* b = fenetre<Form6>(frame);
        QVERIFY(b);
        // The fixture inserted one patient, so the browser lists exactly one row.
        QCOMPARE(b->liste()->rowCount(), 1);
        // Selecting row 0 must fill Text1 with the key DossierProgramme::idPat gives for "P0001".
        champ<QTableView>(*b, "DataGrid1")->setCurrentIndex(b->liste()->index(0, 0));
        const QString cle = DossierProgramme::idPat(QStringLiteral("P0001"));
        QCOMPARE(champ<QLineEdit>(*b, "Text1")->text(), cle);

        // A new stay: the card, type 1 picked in its list, the unit, the entry date and modes.
        QAction* sejA = action(*b, QStringLiteral("SejA"));
        QVERIFY(sejA->isEnabled());
        sejA->trigger();
        Form2* carte = fenetre<Form2>(frame);
        QVERIFY(carte);
        QComboBox* types = champ<QComboBox>(*carte, "cboTypeActivite");
        // The label of activity type 1 is read from Cfg_Mvt.ini, so the test follows whatever text
        // the configuration holds for that code.
        const int type1 = types->findText(Module6::LireIni(p.chemin(QStringLiteral("Cfg_Mvt.ini")),
                                                           QStringLiteral("TypeActivite"), QStringLiteral("1")));
        QVERIFY(type1 >= 0);
        types->setCurrentIndex(type1);
        // Setting the index does not emit activated. The signal is emitted by hand so that the
        // card reacts as it would to a user's pick, here by writing the code 1 into Text3.
        Q_EMIT types->activated(type1);
        QCOMPARE(champ<QLineEdit>(*carte, "Text3")->text(), QStringLiteral("1"));
        QComboBox* unites = champ<QComboBox>(*carte, "cboUM");
        const int u01 = unites->findText(QStringLiteral("U01 "));
        QVERIFY(u01 >= 0);
        unites->setCurrentIndex(u01);
        Q_EMIT unites->activated(u01);
        QCOMPARE(champ<QLineEdit>(*carte, "txtUM")->text(), QStringLiteral("Rééducation"));
        ecrire(*carte, "MaskEdBox1_0", QStringLiteral("10/01/2007"));
        ecrire(*carte, "Text2_1", QStringLiteral("8"));
        ecrire(*carte, "Text2_2", QStringLiteral(" "));
        // Command1_0 is the card's "Suivant". The card is deleted later, so deferred deletes are
        // flushed before checking that it is gone.
        QTest::mouseClick(champ<QPushButton>(*carte, "Command1_0"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fenetre<Form2>(frame));
        // No message box may have been shown along the way, which means the list of seen texts is
        // empty.
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());

        // The entry form on the first free Monday of the movement: the codes, minutes and dependences typed.
        Form4* saisie = fenetre<Form4>(frame);
        QVERIFY(saisie);
        // 10/01/2007 is a Wednesday. The form proposes the Monday of that week, 08/01/2007.
        QCOMPARE(champ<QLineEdit>(*saisie, "DateL")->text(), QStringLiteral("08/01/2007"));
        ecrire(*saisie, "CodeP", QStringLiteral("Z501"));
        ecrire(*saisie, "CodeM", QStringLiteral("I639"));
        ecrire(*saisie, "CodeE", QStringLiteral("I10"));
        ecrire(*saisie, "Tmp_0", QStringLiteral("30"));
        for (int i = 0; i < 6; ++i)
            ecrire(*saisie, QStringLiteral("Dependance_%1").arg(i).toLatin1().constData(), QStringLiteral("2"));
        QTest::mouseClick(champ<QPushButton>(*saisie, "Command_0"), Qt::LeftButton);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList());

        // The movement key is rebuilt from the same type, unit, date and modes the card received,
        // so it must match the stored IdMvt.
        const QString mvt = DossierProgramme::idMvt(1, QStringLiteral("U01 "), QStringLiteral("10012007"),
                                                    QStringLiteral("8"), QStringLiteral(" "), {}, {}, {});
        QCOMPARE(mvt.size(), 31);
        // NumAdminSejour is "1" right-justified to 20 characters.
        QCOMPARE(OutilsTest::lignes(*p.cx,
                                    QStringLiteral("SELECT IdSejour, NumAdmin, TypeActiv, NumAdminSejour FROM SEJOUR")),
                 QStringList{DossierProgramme::sejour(1) + u'|' + cle + QStringLiteral("|1|") +
                             QStringLiteral("1").rightJustified(20)});
        QCOMPARE(OutilsTest::lignes(*p.cx, QStringLiteral("SELECT IdMvt, IdSejour, Um, DateEnt, ModeEnt FROM MVT")),
                 QStringList{mvt + u'|' + DossierProgramme::sejour(1) + QStringLiteral("|U01 |10012007|8")});
        const QStringList rhs =
            OutilsTest::lignes(*p.cx, QStringLiteral("SELECT IdMvt, NumSem, Jours, TmpMeca, Dependance, Cmc, Ghj, "
                                                     "CodeRet FROM RHS"));
        QCOMPARE(rhs.size(), qsizetype(1));
        const QStringList r = rhs.first().split(u'|');
        // Week 02 of 2007. The days read 0011111 because the stay begins on Wednesday 10, so
        // Monday and Tuesday are absent. TmpMeca holds the 30 typed into Tmp_0.
        QCOMPARE(r.mid(0, 5), (QStringList{mvt, "022007", "0011111", "30", "222222"}));
        // The classification fields come from the grouping program, so only their widths are
        // checked: 2, 3 and 2 characters.
        const QString cmc = r[5], ghj = r[6], codeRet = r[7];
        QCOMPARE(cmc.size(), 2);
        QCOMPARE(ghj.size(), 3);
        QCOMPARE(codeRet.size(), 2);
        // The stand-in's classification is what the status bar shows.
        QCOMPARE(champ<QLabel>(*saisie, "StatusBar1_1")->text(), QStringLiteral("CMC ") + cmc);
        QCOMPARE(champ<QLabel>(*saisie, "StatusBar1_3")->text(), QStringLiteral("GHJ ") + ghj);
        // The tooltip must carry the return code, followed by a space and an opening parenthesis.
        QVERIFY(champ<QWidget>(*saisie, "StatusBar1")
                    ->toolTip()
                    .contains(QStringLiteral("|CODE RETOUR: ") + codeRet + QStringLiteral(" (")));

        // "Quitter", answered OK: the browser shows the stay, its movement and the summary with its classification.
        Dialogues::Test::repondre(QMessageBox::Ok);
        QTest::mouseClick(champ<QPushButton>(*saisie, "Command_2"), Qt::LeftButton);
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Quitter cette feuille?")});
        // Queued events are processed and then deferred deletes are flushed, so the entry form is
        // gone before the check.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fenetre<Form4>(frame));
        // The browser is the same object as before, not a new window.
        QCOMPARE(fenetre<Form6>(frame), b);
        // Tree nodes are looked up by a prefix, "s$" for the stay and "m$" for the movement,
        // followed by its key.
        QTreeWidgetItem* sejour = b->noeud(QStringLiteral("s$") + DossierProgramme::sejour(1));
        QVERIFY(sejour);
        QTreeWidgetItem* mouvement = b->noeud(QStringLiteral("m$") + mvt);
        QVERIFY(mouvement);
        QCOMPARE(mouvement->parent(), sejour);
        QStringList enfants;
        for (int i = 0; i < mouvement->childCount(); ++i)
            enfants << mouvement->child(i)->text(0);
        // On failure the message lists the label of every child of the movement node.
        QVERIFY2(
            enfants.contains(QStringLiteral("Rhs du 08/01/2007 (022007) [CMC=%1/GHJ=%2/CR=%3]").arg(cmc, ghj, codeRet)),
            qPrintable(enfants.join(u'\n')));
    }
};

QTEST_MAIN(TestRoute)
#include "tst_route.moc"
