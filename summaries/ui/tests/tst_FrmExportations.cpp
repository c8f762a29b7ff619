/*
 * Drives the period-export window through its widgets, with a fixed clock and scripted dialog
 * answers, and checks the period and year lists it offers, the files an export writes and the
 * messages it shows. Each test builds a FixturePeriode, opens the window through ouvrir, and
 * clicks widgets found by object name. Dialogues::Test queues the answers for the next dialogs and
 * records the dialogs shown, while GardeDialogues and GardeShell are held for the length of a
 * test. cleanup closes the window and clears the clock, so every test starts from a new window and
 * the real date.
 */
#include "Dialogues.h"
#include "Environnement.h"
#include "Fenetres.h"
#include "FixturePeriode.h"
#include "FrmExportations.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "OutilsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Collects the item texts in order, so a whole period list is checked in one QCOMPARE; an empty
// box gives an empty list.
QStringList entrees(const QComboBox& c)
{
    QStringList l;
    for (int i = 0; i < c.count(); ++i)
        l << c.itemText(i);
    return l;
}

} // namespace

class TestFrmExportations : public QObject
{
    Q_OBJECT

    FrmExportations* ouvrir(const FixturePeriode& f, const QDate& jour)
    {
        // The clock is set before the window is shown because the default period and year come
        // from the day it returns.
        Environnement::definirHorloge([jour] { return jour; });
        // The window comes from partage rather than being built here, which is how cleanup finds
        // it again through ouvert.
        FrmExportations* fenetre = FrmExportations::partage();
        fenetre->Connexion(f.p.chaine());
        fenetre->afficher();
        return fenetre;
    }

private Q_SLOTS:
    void cleanup()
    {
        // Only an open window is closed; with none, only the clock is reset.
        if (FrmExportations* f = FrmExportations::ouvert()) {
            f->close();
            // Runs pending deferred deletions now, so the closed window is gone before the next
            // test asks for one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // An empty function is passed so the day fixed by ouvrir does not reach the next test.
        Environnement::definirHorloge({});
    }

    // A new window: quarters of the current year, the current or the former quarter by the month, no HOSP-PMSI.
    void ouverture_data()
    {
        QTest::addColumn<QDate>("jour");
        QTest::addColumn<QString>("periode");
        // 15 March falls in the first quarter and gets it; 15 September falls in the third but
        // gets the second, the month picking the current or the former quarter.
        QTest::newRow("mars") << QDate(2008, 3, 15) << "1er Trimestre";
        QTest::newRow("septembre") << QDate(2008, 9, 15) << "2ème Trimestre";
    }
    void ouverture()
    {
        QFETCH(QDate, jour);
        QFETCH(QString, periode);
        FixturePeriode f;
        FrmExportations* w = ouvrir(f, jour);
        QCOMPARE(w->windowTitle(), QStringLiteral("Export spécifique (sur une période)"));
        auto* periodes = trouver<QComboBox>(*w, QStringLiteral("cboSemPred_0"));
        auto* annees = trouver<QComboBox>(*w, QStringLiteral("cboSemPred_1"));
        // Four entries: the quarters of the year.
        QCOMPARE(periodes->count(), 4);
        QCOMPARE(periodes->currentText(), periode);
        QCOMPARE(annees->currentText(), QStringLiteral("2008"));
        // The year list starts at 1998, which is why 1990 is refused in anneeInconnue.
        QCOMPARE(annees->itemText(0), QStringLiteral("1998"));
        QVERIFY(trouver<QRadioButton>(*w, QStringLiteral("OptExport_1"))->isChecked());
        QVERIFY(!trouver<QDateEdit>(*w, QStringLiteral("DTPicker1_0"))->isEnabled());
        auto* hosp = trouver<QCheckBox>(*w, QStringLiteral("HospPmsi"));
        QVERIFY(!hosp->isChecked());
        // Both HOSP-PMSI column choices stay disabled until the box is ticked, with OptHP_0
        // checked as the default.
        QVERIFY(!trouver<QRadioButton>(*w, QStringLiteral("OptHP_0"))->isEnabled());
        QVERIFY(!trouver<QRadioButton>(*w, QStringLiteral("OptHP_1"))->isEnabled());
        QVERIFY(trouver<QRadioButton>(*w, QStringLiteral("OptHP_0"))->isChecked());
        hosp->click();
        QVERIFY(trouver<QRadioButton>(*w, QStringLiteral("OptHP_1"))->isEnabled());
    }

    // A year typed then left: the semesters before 2007; a year from the list waits for the box to be left.
    void anneeSaisie()
    {
        FixturePeriode f;
        FrmExportations* w = ouvrir(f, QDate(2008, 3, 15));
        auto* periodes = trouver<QComboBox>(*w, QStringLiteral("cboSemPred_0"));
        auto* annees = trouver<QComboBox>(*w, QStringLiteral("cboSemPred_1"));
        // Picking 2003 from the list does not change the periods yet: four entries remain until
        // the box is left.
        annees->setCurrentIndex(annees->findText(QStringLiteral("2003")));
        QCOMPARE(periodes->count(), 4);
        annees->lineEdit()->setText(QStringLiteral("2005"));
        // Sending FocusOut to the line edit acts as the user leaving the box; the typed 2005 then
        // gives two semesters.
        QFocusEvent sortie(QEvent::FocusOut);
        QCoreApplication::sendEvent(annees->lineEdit(), &sortie);
        QCOMPARE(entrees(*periodes), (QStringList{"1er Semestre", "2ème Semsetre"}));
        // With 2099 in the box and no FocusOut sent, four entries are expected again.
        annees->lineEdit()->setText(QStringLiteral("2099"));
        QCOMPARE(periodes->count(), 4);
    }

    // The first quarter of 2008 with both companion files; the file chosen exists and the user keeps it: nothing.
    void exporterTrimestre()
    {
        FixturePeriode f;
        const GardeDialogues dialogues;
        FrmExportations* w = ouvrir(f, QDate(2008, 3, 15));
        // HOSP-PMSI with column OptHP_1, plus Patient_Sejour, so Export_HospPmsi.txt and
        // Export_PatSej.txt are written next to Export.txt.
        trouver<QCheckBox>(*w, QStringLiteral("HospPmsi"))->click();
        trouver<QRadioButton>(*w, QStringLiteral("OptHP_1"))->click();
        trouver<QCheckBox>(*w, QStringLiteral("Patient_Sejour"))->click();
        const QString fichier = f.p.chemin(QStringLiteral("Export.txt"));
        // Answers are queued before the click, since the dialogs open inside it: the file name,
        // then filter index 2.
        Dialogues::Test::repondreTexte(fichier);
        Dialogues::Test::repondreFiltre(2);
        trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->click();

        // front is the first dialog recorded, the save dialog; back is the last, the count
        // message.
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Exporter les séjours sur une période"));
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("3 RHS écrit dans\r\n\r\n") + fichier);
        // Ungrouped: the format code at 10, M04 from 2007.
        const QByteArray rhs = OutilsTest::lireOctets(fichier);
        // Three records, each ending in CRLF.
        QCOMPARE(rhs.count("\r\n"), 3);
        QCOMPARE(rhs.mid(9, 3), QByteArray("M04"));
        // Companion files are compared byte for byte, padding and CRLF endings included.
        QCOMPARE(OutilsTest::lireOctets(f.p.chemin(QStringLiteral("Export_HospPmsi.txt"))),
                 QByteArray("      1P0001               \r\n      2P0002               \r\n"));
        QCOMPARE(OutilsTest::lireOctets(f.p.chemin(QStringLiteral("Export_PatSej.txt"))),
                 QByteArray("      1P0001               ADM1                \r\n"
                            "      2P0002               ADM2                \r\n"));
        // The button is enabled again after the export, which the second run below needs.
        QVERIFY(trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->isEnabled());

        // Second run: the recorded dialogs are cleared, the file holds old bytes and one companion
        // is removed, so answering No to the overwrite question must leave both as they are.
        Dialogues::Test::effacer();
        QVERIFY(OutilsTest::ecrireOctets(fichier, "ancien\r\n"));
        QFile::remove(f.p.chemin(QStringLiteral("Export_PatSej.txt")));
        Dialogues::Test::repondreTexte(fichier);
        Dialogues::Test::repondre(QMessageBox::No);
        trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->click();
        QCOMPARE(Dialogues::Test::vus().back().texte, QStringLiteral("Ecraser le fichier existant ?"));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::NoIcon);
        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("ancien\r\n"));
        QVERIFY(!QFile::exists(f.p.chemin(QStringLiteral("Export_PatSej.txt"))));
    }

    // The file and its companions are one set: when one of them cannot be written, none of the older files is
    // replaced, the failure is told and no count is shown.
    void exporterEnsembleOuRien()
    {
        FixturePeriode f;
        const GardeDialogues dialogues;
        FrmExportations* w = ouvrir(f, QDate(2008, 3, 15));
        trouver<QCheckBox>(*w, QStringLiteral("HospPmsi"))->click();
        trouver<QCheckBox>(*w, QStringLiteral("Patient_Sejour"))->click();
        const QString fichier = f.p.chemin(QStringLiteral("Export.txt"));
        const QString hosp = f.p.chemin(QStringLiteral("Export_HospPmsi.txt"));
        QVERIFY(OutilsTest::ecrireOctets(fichier, "ancien RHS\r\n"));
        QVERIFY(OutilsTest::ecrireOctets(hosp, "ancien HOSP-PMSI\r\n"));
        // The place of the correspondence file is taken by a folder: it cannot be written.
        QVERIFY(QDir().mkdir(f.p.chemin(QStringLiteral("Export_PatSej.txt"))));
        // Snapshot of every name at the root, hidden ones included, so any temporary file left by
        // the failed write shows as a difference later.
        const QStringList avant = QDir(f.p.racine()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden);
        Dialogues::Test::repondreTexte(fichier);
        Dialogues::Test::repondreFiltre(1);
        // Yes accepts the overwrite, so the failure comes only from the folder in the way and not
        // from the user.
        Dialogues::Test::repondre(QMessageBox::Yes);
        trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->click();

        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("ancien RHS\r\n"));
        QCOMPARE(OutilsTest::lireOctets(hosp), QByteArray("ancien HOSP-PMSI\r\n"));
        QCOMPARE(QDir(f.p.racine()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden), avant);
        // Joining every recorded text lets one contains() search all dialogs, and the joined text
        // is printed when a check fails.
        const QString dit = Dialogues::Test::textesVus().join(QStringLiteral("/"));
        QVERIFY2(!dit.contains(QStringLiteral("RHS écrit")), qPrintable(dit));
        QVERIFY2(dit.contains(QStringLiteral("Export_PatSej.txt")), qPrintable(dit));
    }

    // A summary the file cannot carry is left out of it and of the companion file: the message counts it and the
    // listing naming it is opened.
    void exporterAvecResumeLaisse()
    {
        FixturePeriode f;
        const GardeDialogues dialogues;
        const GardeShell shell;
        // The temp folder must exist because the listing of left-out summaries is written there.
        QVERIFY(QDir().mkpath(f.p.temp()));
        // Emptying DateEnt of stay 2 gives a summary the file cannot carry, so 2 of the 3 RHS are
        // written.
        f.p.cx->executer(QStringLiteral("UPDATE MVT SET DateEnt = '' WHERE IdSejour = ?"),
                         {DossierProgramme::sejour(2)});
        FrmExportations* w = ouvrir(f, QDate(2008, 3, 15));
        trouver<QCheckBox>(*w, QStringLiteral("Patient_Sejour"))->click();
        const QString fichier = f.p.chemin(QStringLiteral("Export.txt"));
        Dialogues::Test::repondreTexte(fichier);
        trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->click();

        const QString liste = f.p.temp() + QStringLiteral("/Export_RHS.err");
        QCOMPARE(Dialogues::Test::vus().back().texte,
                 QStringLiteral("2 RHS écrit dans\r\n\r\n%1\r\n\r\n1 RHS non exporté(s), absent(s) de ce fichier : "
                                "voir la liste des RHS non exportés (%2).")
                     .arg(fichier, liste));
        // One shell call opens the listing; the opened path is the one named in the message with
        // ".txt" added.
        QCOMPARE(shell.appels, QStringList(QStringLiteral("open|") + liste + QStringLiteral(".txt")));
        // Only the first stay's line remains, the left-out stay being dropped from the companion
        // file too.
        QCOMPARE(OutilsTest::lireOctets(f.p.chemin(QStringLiteral("Export_PatSej.txt"))),
                 QByteArray("      1P0001               ADM1                \r\n"));
    }

    // A year the list does not hold exports nothing and selects the year's text.
    void anneeInconnue()
    {
        FixturePeriode f;
        const GardeDialogues dialogues;
        FrmExportations* w = ouvrir(f, QDate(2008, 3, 15));
        auto* annees = trouver<QComboBox>(*w, QStringLiteral("cboSemPred_1"));
        // 1990 comes before the list's first year, 1998.
        annees->lineEdit()->setText(QStringLiteral("1990"));
        trouver<QPushButton>(*w, QStringLiteral("Command1_0"))->click();
        // No dialog at all: not even the save dialog opens.
        QVERIFY(Dialogues::Test::vus().empty());
        // The year text is selected so the user can type over it.
        QCOMPARE(annees->lineEdit()->selectedText(), QStringLiteral("1990"));
    }
};

QTEST_MAIN(TestFrmExportations)
#include "tst_FrmExportations.moc"
