/*
 * Runs the file menu's patient and correspondence commands from a loaded FrmPrincipale, with
 * dialogs answered in advance through Dialogues::Test and shell requests recorded by GardeShell.
 * Each case compares the whole sequence of recorded dialogs, flattened by vus(), then checks the
 * files written or opened. A file dialog left without a queued answer counts as cancelled, and the
 * name it opened with shows in its text. CommandesFichiers::ouvrirRapport and decouper are also
 * called directly.
 */
#include "Cdlg.h"
#include "CommandesFichiers.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "GardeShell.h"
#include "OutilsTest.h"
#include "Programme.h"

#include <QtTest>

// The file menu's patient and correspondence commands, as a user runs them: the file dialog, the service's
// work, what is said and which report is opened.
class TestCommandesFichiers : public QObject
{
    Q_OBJECT

    GardeDialogues m_dialogues;

    // Flattens each recorded dialog into "titre|texte" so whole sequences compare as one string
    // list; for a file dialog the text is the name it opened with.
    static QStringList vus()
    {
        QStringList l;
        for (const Dialogues::Vu& v : Dialogues::Test::vus())
            l << v.titre + u'|' + v.texte;
        return l;
    }

private Q_SLOTS:
    // Runs before every test function: clearing the remembered file name makes each case's first
    // file dialog open empty, as the expected "titre|" entries assume.
    void init()
    {
        Dialogues::Test::effacer();
        CDLG().nomFichier.clear();
    }

    void exporterPatients()
    {
        Programme p;
        p.ouvrirBase();
        p.remplir();
        FrmPrincipale frame;
        frame.Charger();
        const QString fichier = p.chemin("sortie/Patients.txt");
        QVERIFY(QDir().mkpath(p.chemin("sortie")));
        // Prior content that the export must replace: five CRLF lines starting with BERNARD show
        // the file was overwritten, not appended to.
        QVERIFY(OutilsTest::ecrireOctets(fichier, "ancien\r\n"));

        Dialogues::Test::repondreTexte(fichier);
        declencher(frame, "mnuFichierExporterPatients");
        QCOMPARE(vus(), (QStringList{"Exporter les Patients|",
                                     "Information|5 Patient(s)\r\n\r\nEcrit dans le fichier:\r\n" + fichier}));
        QCOMPARE(OutilsTest::lireOctets(fichier).count("\r\n"), 5);
        QVERIFY(OutilsTest::lireOctets(fichier).startsWith("BERNARD "));

        // Cancelled: nothing is written, nothing is said.
        Dialogues::Test::effacer();
        QVERIFY(QFile::remove(fichier));
        // No answer is queued, so the dialog is cancelled; it opened on the name chosen in the
        // previous run.
        declencher(frame, "mnuFichierExporterPatients");
        QCOMPARE(vus(), QStringList{"Exporter les Patients|" + fichier});
        QVERIFY(!QFile::exists(fichier));
    }

    // No patient: an empty file and no message. A patient the file cannot hold: the failure is told, with him.
    void exporterSansPatientPuisRefuse()
    {
        Programme p;
        p.ouvrirBase();
        FrmPrincipale frame;
        frame.Charger();
        const QString fichier = p.chemin("Patients.txt");
        Dialogues::Test::repondreTexte(fichier);
        declencher(frame, "mnuFichierExporterPatients");
        QCOMPARE(vus().size(), 1);
        QVERIFY(QFile::exists(fichier));

        // The 81-character second field makes this a patient the export cannot write; the warning
        // that follows must name him by LONG.
        p.patient("LONG", QString(81, u'N'), "Paul", "01012000", 1, "75001", 0);
        Dialogues::Test::effacer();
        Dialogues::Test::repondreTexte(fichier);
        declencher(frame, "mnuFichierExporterPatients");
        QCOMPARE(vus().size(), 2);
        QVERIFY2(vus().at(1).contains("Patient « LONG »"), qPrintable(vus().at(1)));
        QCOMPARE(Dialogues::Test::vus().at(1).icone, QMessageBox::Warning);
    }

    // Each import ends with its message, then its report's ".txt" copy is opened.
    void importer_data()
    {
        QTest::addColumn<QString>("commande");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("rapport");
        QTest::newRow("patients") << "mnuFichierImporterPatients"
                                  << "Importer des patients" << QByteArray("court\r\n") << "Import_Pat.err";
        QTest::newRow("correspondance") << "mnuFichierImporterCorrespondance"
                                        << "Importer un fichier de correspondance Patient/Séjour"
                                        << QByteArray("    123") + QByteArray("A0001").leftJustified(20) +
                                               QByteArray("ADM123").leftJustified(20) + "\r\n"
                                        << "Import_Cor.err";
    }

    void importer()
    {
        QFETCH(QString, commande);
        QFETCH(QString, titre);
        QFETCH(QByteArray, contenu);
        QFETCH(QString, rapport);
        Programme p;
        p.creerDossiersGroupage();
        FrmPrincipale frame;
        frame.Charger();
        // Records each open request in appels as "verb|path", so the opening of the report's copy
        // can be compared as a string.
        const GardeShell shell;
        const QString fichier = p.chemin("entree.txt");
        QVERIFY(OutilsTest::ecrireOctets(fichier, contenu));

        Dialogues::Test::repondreTexte(fichier);
        declencher(frame, commande);
        QCOMPARE(vus(), (QStringList{titre + "|", "Information|Importation terminée."}));
        const QString copie = p.temp() + "/" + rapport + ".txt";
        QCOMPARE(shell.appels, QStringList{"open|" + copie});
        // The opened .txt copy must hold exactly the report's bytes, and the report must not be
        // empty.
        QCOMPARE(OutilsTest::lireOctets(copie), OutilsTest::lireOctets(p.temp() + "/" + rapport));
        QVERIFY(!OutilsTest::lireOctets(copie).isEmpty());

        // An empty name ends the command.
        Dialogues::Test::effacer();
        // No answer queued: the dialog is cancelled, and it shows the file chosen in the first
        // run.
        declencher(frame, commande);
        QCOMPARE(vus(), QStringList{titre + "|" + fichier});

        // A file that cannot be read: the failure is told, not the end of an import.
        Dialogues::Test::effacer();
        Dialogues::Test::repondreTexte(p.chemin("absent.txt"));
        declencher(frame, commande);
        QCOMPARE(vus().size(), 2);
        QVERIFY2(vus().at(1).contains("absent.txt"), qPrintable(vus().at(1)));
        // Still the single call from the first import: a file that cannot be read opens no report.
        QCOMPARE(shell.appels.size(), 1);
    }

    // Without a report in the work folder, nothing is opened.
    void sansRapport()
    {
        Programme p;
        p.creerDossiersGroupage();
        const GardeShell shell;
        // Called directly with a null parent. With no Import_Pat.err in the work folder, it
        // returns without a shell call or a dialog.
        CommandesFichiers::ouvrirRapport(nullptr, "Import_Pat.err");
        QVERIFY(shell.appels.isEmpty());
        QVERIFY(Dialogues::Test::vus().empty());
    }

    void decouper_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("nom");
        QTest::newRow("chemin") << "/home/a/Patients.txt"
                                << "/home/a"
                                << "Patients.txt";
        // A file at the root keeps "/" as its folder instead of an empty string, while a bare name
        // gives an empty folder.
        QTest::newRow("racine") << "/p.txt"
                                << "/"
                                << "p.txt";
        QTest::newRow("nom_seul") << "p.txt"
                                  << ""
                                  << "p.txt";
    }

    void decouper()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, dossier);
        QFETCH(QString, nom);
        const CommandesFichiers::Chemin c = CommandesFichiers::decouper(chemin);
        QCOMPARE(c.dossier, dossier);
        QCOMPARE(c.nom, nom);
    }
};

QTEST_MAIN(TestCommandesFichiers)
#include "tst_CommandesFichiers.moc"
