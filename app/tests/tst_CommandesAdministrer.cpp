/*
 * Tests the administrator's commands of the main window: duplication, repair, analysis and the
 * three deletions, run on a filled program folder. Each test builds a Remplie folder and a
 * FrmPrincipale, queues answers for the dialogs through Dialogues::Test, and triggers the item by
 * its object name. It then compares the recorded texts, titles, icons and buttons, and reads the
 * database to see what was written. init clears the recorded dialogs before each test, and cleanup
 * closes the windows left open.
 */
#include "BaseEndommagee.h"
#include "Dialogues.h"
#include "FrmAnalyser.h"
#include "FrmPrincipale.h"
#include "GardeDialogues.h"
#include "OutilsTest.h"
#include "Programme.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kAvertissement = QStringLiteral("ATTENTION\n\nFermer les connexions sur la Base avant de continuer");
const QString kInvite = QStringLiteral("Entrer (uniquement) le nom de la nouvelle base :");
const QString kQuestionReparer = QStringLiteral("Réparer la base de données ?");
// Every deletion row checks these six tables. UM and ETABLISSEMENT are never listed as emptied, so
// each deletion must leave them filled.
const QStringList kTables = {"PATIENT", "SEJOUR", "MVT", "RHS", "UM", "ETABLISSEMENT"};

// The program folder with a filled main database, a unit, the establishment, and free pages that only a
// compaction gives back.
struct Remplie : Programme
{
    // After filling, the fixture inserts a 200000-byte blob and drops its table. This leaves free
    // pages that only a compaction gives back, so pagesLibres tells whether a command compacted.
    // cx.reset closes the fixture's connection before any command runs.
    Remplie()
    {
        ouvrirBase();
        remplir();
        cx->executer(QStringLiteral("INSERT INTO UM VALUES ('U01', 'Rééducation')"));
        cx->executer(QStringLiteral("INSERT INTO ETABLISSEMENT VALUES ('Centre', '123456789')"));
        // A summary of 2001 whose code the repair pads.
        cx->executer(QStringLiteral("INSERT INTO RHS (IdMvt, NumSem, CodeP) VALUES (?, '522001', 'A01')"), {mvtC});
        cx->executer(QStringLiteral("CREATE TABLE Vrac (b BLOB)"));
        cx->executer(QStringLiteral("INSERT INTO Vrac VALUES (zeroblob(200000))"));
        cx->executer(QStringLiteral("DROP TABLE Vrac"));
        cx.reset();
    }

    // Each read opens a new connection, so it sees what the program's commands have written.
    [[nodiscard]] qint64 valeur(const QString& sql) const
    {
        const Base::Connexion c(base);
        return c.valeur(sql).toLongLong();
    }
    [[nodiscard]] qint64 lignes(const QString& table) const
    {
        return valeur(QStringLiteral("SELECT count(*) FROM ") + Base::identifiant(table));
    }
    [[nodiscard]] qint64 pagesLibres() const { return valeur(QStringLiteral("PRAGMA freelist_count")); }
    [[nodiscard]] QString codeP2001() const
    {
        const Base::Connexion c(base);
        return c.valeur(QStringLiteral("SELECT CodeP FROM RHS WHERE NumSem = '522001'")).toString();
    }
    // A setting made only of spaces; the commands must treat it as no database at all.
    void baseVide() const { reglage("Base", QStringLiteral("  ")); }
};

// Only the sub-windows holding a FrmAnalyser are counted; any other sub-window is ignored.
QList<FrmAnalyser*> analyses(const FrmPrincipale& f)
{
    QList<FrmAnalyser*> l;
    for (const QMdiSubWindow* s : f.zoneMdi()->subWindowList()) {
        if (auto* a = qobject_cast<FrmAnalyser*>(s->widget()))
            l << a;
    }
    return l;
}

} // namespace

class TestCommandesAdministrer : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;

private Q_SLOTS:
    void init() { Dialogues::Test::effacer(); }
    void cleanup() { fermerFenetres(); }

    // reponse is the text typed at the prompt, and copie is the expected copy relative to the
    // folder (empty when none is made). "Copie" gives Bd/Copie.mdb beside the database. Blank or
    // spaces end after the prompt. A name with a folder part is refused with its own message.
    void dupliquer_data()
    {
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<QString>("copie");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("copie") << "Copie"
                               << "Bd/Copie.mdb" << QStringList{kInvite, "Duplication terminée."};
        QTest::newRow("annulee") << "" << QString() << QStringList{kInvite};
        QTest::newRow("espaces") << "   " << QString() << QStringList{kInvite};
        QTest::newRow("dossier_parent") << "../x" << QString()
                                        << QStringList{kInvite, "Indiquer uniquement un nom de fichier, sans dossier."};
    }

    void dupliquer()
    {
        QFETCH(QString, reponse);
        QFETCH(QString, copie);
        QFETCH(QStringList, messages);
        const Remplie p;
        // The file list of Bd is taken before the command, so the rows without a copy can show
        // that nothing was added.
        const QStringList avant = QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files);
        FrmPrincipale f;
        Dialogues::Test::repondreTexte(reponse);
        declencher(f, QStringLiteral("mnuadministrerBaseDupli"));

        QCOMPARE(Dialogues::Test::textesVus(), messages);
        const Dialogues::Vu& invite = Dialogues::Test::vus().front();
        QCOMPARE(invite.genre, Dialogues::Vu::Genre::Saisie);
        QCOMPARE(invite.titre, QStringLiteral("Information"));
        QStringList apres = QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files);
        if (copie.isEmpty()) {
            QCOMPARE(apres, avant);
            // The "../x" row must not create a file one level above Bd.
            QVERIFY(!QFileInfo::exists(p.chemin(QStringLiteral("x.mdb"))));
            return;
        }
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Information);
        const Base::Connexion c(p.chemin(copie));
        // The copy holds as many RHS rows as the database it came from.
        QCOMPARE(c.valeur(QStringLiteral("SELECT count(*) FROM RHS")).toLongLong(), p.lignes(QStringLiteral("RHS")));
    }

    // The same name a second time: the error, and the first copy as it was.
    void dupliquer_deux_fois()
    {
        const Remplie p;
        FrmPrincipale f;
        Dialogues::Test::repondreTexte(QStringLiteral("Copie"));
        declencher(f, QStringLiteral("mnuadministrerBaseDupli"));
        const QString copie = p.chemin(QStringLiteral("Bd/Copie.mdb"));
        // The bytes of the first copy are kept, so the failed second attempt can be shown to leave
        // them unchanged.
        const QByteArray octets = OutilsTest::lireOctets(copie);
        QVERIFY(!octets.isEmpty());
        Dialogues::Test::effacer();

        Dialogues::Test::repondreTexte(QStringLiteral("Copie"));
        declencher(f, QStringLiteral("mnuadministrerBaseDupli"));

        // Two boxes: the prompt, then the error; no completion message.
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        const Dialogues::Vu& erreur = Dialogues::Test::vus().back();
        QVERIFY2(erreur.texte.startsWith(QStringLiteral("Erreur 58\r\n")), qPrintable(erreur.texte));
        QCOMPARE(erreur.titre, QStringLiteral("Information"));
        QCOMPARE(erreur.icone, QMessageBox::Warning);
        QCOMPARE(OutilsTest::lireOctets(copie), octets);
    }

    void reparer()
    {
        const Remplie p;
        FrmPrincipale f;
        // Precondition: the fixture left free pages, so a zero afterwards shows the repair
        // compacted.
        QVERIFY(p.pagesLibres() > 0);
        declencher(f, QStringLiteral("mnuAdministrerReparer"));

        QCOMPARE(Dialogues::Test::textesVus(), (QStringList{kQuestionReparer, "Réparation terminée."}));
        const Dialogues::Vu& question = Dialogues::Test::vus().front();
        QCOMPARE(question.titre, QStringLiteral("Reparation"));
        // The repair asks with Ok and Cancel. With no answer queued, the question's result lets
        // the repair go on, as the completion message and the padded code show.
        QCOMPARE(question.boutons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(Dialogues::Test::vus().back().titre, QStringLiteral("Information"));
        QCOMPARE(p.codeP2001(), QStringLiteral("A01   "));
        QCOMPARE(p.pagesLibres(), qint64(0));
    }

    void reparer_annule_ou_sans_base_data()
    {
        QTest::addColumn<bool>("sansBase");
        QTest::addColumn<int>("reponse");
        QTest::addColumn<QStringList>("messages");
        // Cancel leaves the code unpadded and the free pages in place. With a blank setting the
        // question is still asked, and Ok still ends with "Réparation terminée.", yet the
        // fixture's file is neither padded nor compacted.
        QTest::newRow("annule") << false << int(QMessageBox::Cancel) << QStringList{kQuestionReparer};
        // The question comes first, whatever the settings name.
        QTest::newRow("base_vide") << true << int(QMessageBox::Ok)
                                   << QStringList{kQuestionReparer, QStringLiteral("Réparation terminée.")};
        QTest::newRow("base_vide_annule") << true << int(QMessageBox::Cancel) << QStringList{kQuestionReparer};
    }

    void reparer_annule_ou_sans_base()
    {
        QFETCH(bool, sansBase);
        QFETCH(int, reponse);
        QFETCH(QStringList, messages);
        const Remplie p;
        if (sansBase)
            p.baseVide();
        FrmPrincipale f;
        Dialogues::Test::repondre(static_cast<QMessageBox::StandardButton>(reponse));
        declencher(f, QStringLiteral("mnuAdministrerReparer"));
        QCOMPARE(Dialogues::Test::textesVus(), messages);
        QCOMPARE(p.codeP2001(), QStringLiteral("A01"));
        QVERIFY(p.pagesLibres() > 0);
    }

    // Each problem of a damaged file in a box of its own, the program's title, no icon; never "terminée".
    void reparer_base_endommagee()
    {
        const Remplie p;
        // A helper's QVERIFY returns only from the helper, so the test checks that the damage was
        // really made before going on.
        endommagerIndex(p.base, QStringLiteral("PATIENT_Nom"), "DUPONT", "DUPONX");
        QVERIFY(!QTest::currentTestFailed());
        FrmPrincipale f;
        declencher(f, QStringLiteral("mnuAdministrerReparer"));

        const auto& vus = Dialogues::Test::vus();
        QVERIFY(vus.size() >= 2);
        QCOMPARE(vus.front().texte, kQuestionReparer);
        // Every box after the question is an error box; the loop starts at 1 and the size check
        // makes sure there is at least one.
        for (std::size_t i = 1; i < vus.size(); ++i) {
            QVERIFY2(vus[i].texte.startsWith(QStringLiteral("Erreur 11\r\nLa base de données est endommagée :\r\n")),
                     qPrintable(vus[i].texte));
            // The detail SQLite gives, without the header of the database it checked.
            QVERIFY2(vus[i].texte.contains(QStringLiteral("PATIENT_Nom")), qPrintable(vus[i].texte));
            QVERIFY(!vus[i].texte.contains(QStringLiteral("*** in database")));
            QCOMPARE(vus[i].titre, QStringLiteral("Vantor"));
            QCOMPARE(vus[i].icone, QMessageBox::NoIcon);
        }
    }

    // The codes cannot be repaired: told, then the file is repaired all the same, and no "terminée".
    void reparer_codes_en_echec()
    {
        const Remplie p;
        {
            const Base::Connexion c(p.base);
            // The trigger aborts any update of CodeP, so the code repair fails. The expected
            // results show the compaction still runs (zero free pages) while the code stays "A01".
            c.executer(QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE OF CodeP ON RHS BEGIN "
                                      "SELECT RAISE(ABORT, 'code refusé'); END"));
        }
        FrmPrincipale f;
        declencher(f, QStringLiteral("mnuAdministrerReparer"));

        const auto& vus = Dialogues::Test::vus();
        QCOMPARE(vus.size(), size_t(2));
        QVERIFY2(vus[1].texte.startsWith(QStringLiteral("Echec de la réparation de la longueur des Codes.\r\n")),
                 qPrintable(vus[1].texte));
        QVERIFY(vus[1].texte.contains(QStringLiteral("code refusé")));
        QCOMPARE(vus[1].titre, QStringLiteral("Information"));
        QCOMPARE(vus[1].icone, QMessageBox::Warning);
        QCOMPARE(p.codeP2001(), QStringLiteral("A01"));
        QCOMPARE(p.pagesLibres(), qint64(0));
    }

    // One more window per use, inside the main window; none without a database.
    void analyser()
    {
        const Remplie p;
        FrmPrincipale f;
        // Two triggers give two analysis windows, each with its own four top-level entries.
        declencher(f, QStringLiteral("mnuAdministrerAnalyser"));
        declencher(f, QStringLiteral("mnuAdministrerAnalyser"));
        const QList<FrmAnalyser*> fenetres = analyses(f);
        QCOMPARE(fenetres.size(), 2);
        for (const FrmAnalyser* a : fenetres) {
            const auto* arbre = trouver<QTreeWidget>(*a, QStringLiteral("TreeView1"));
            QCOMPARE(arbre->topLevelItemCount(), 4);
            // The movements of DUPONT's first stay and BERNARD's have no summary.
            QCOMPARE(arbre->topLevelItem(1)->text(0), QStringLiteral("4 Séjour(s) n'ayant pas de RHS(s)"));
        }
        QVERIFY(Dialogues::Test::vus().empty());

        // With a blank setting, a third trigger adds no window and shows no message.
        p.baseVide();
        declencher(f, QStringLiteral("mnuAdministrerAnalyser"));
        QCOMPARE(analyses(f).size(), 2);
        QVERIFY(Dialogues::Test::vus().empty());
    }

    void supprimer_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("reponses");
        QTest::addColumn<QString>("refus");
        QTest::addColumn<QStringList>("videes");
        QTest::addColumn<QStringList>("messages");
        const QString qBase = QStringLiteral("Supprimer entièrement la base de données?");
        const QString qPatients = QStringLiteral("Supprimer uniquement les données référant aux patients?");
        const QString qSejours = QStringLiteral("Supprimer uniquement les données référant aux séjours?");
        const QString fin = QStringLiteral("Suppression terminée.");
        // One answer for the warning, one for the question.
        const QList<int> ok = {QMessageBox::Ok, QMessageBox::Ok};
        // The "base" deletion empties the four patient and stay tables; "patients" empties only
        // PATIENT; "sejours" empties SEJOUR, MVT and RHS.
        QTest::newRow("base") << "mnuAdministrerSupprBase" << ok << QString()
                              << QStringList{"PATIENT", "SEJOUR", "MVT", "RHS"}
                              << QStringList{kAvertissement, qBase, fin};
        QTest::newRow("patients") << "mnuAdministrerSupprPat" << ok << QString() << QStringList{"PATIENT"}
                                  << QStringList{kAvertissement, qPatients, fin};
        QTest::newRow("sejours") << "mnuAdministrerSupprSej" << ok << QString() << QStringList{"SEJOUR", "MVT", "RHS"}
                                 << QStringList{kAvertissement, qSejours, fin};
        QTest::newRow("annule_a_l_avertissement") << "mnuAdministrerSupprBase" << QList<int>{QMessageBox::Cancel}
                                                  << QString() << QStringList() << QStringList{kAvertissement};
        QTest::newRow("annule_a_la_question")
            << "mnuAdministrerSupprSej" << QList<int>{QMessageBox::Ok, QMessageBox::Cancel} << QString()
            << QStringList() << QStringList{kAvertissement, qSejours};
        // With no answer queued, the warning's result stops the command, as the lone warning in
        // the expected messages shows.
        QTest::newRow("sans_reponse") << "mnuAdministrerSupprBase" << QList<int>() << QString() << QStringList()
                                      << QStringList{kAvertissement};
        // When the second table refuses its deletion, no table is listed as emptied, PATIENT
        // included. The tables of one deletion are therefore emptied together or not at all.
        QTest::newRow("base_deuxieme_table_refusee")
            << "mnuAdministrerSupprBase" << ok << "SEJOUR" << QStringList() << QStringList{kAvertissement, qBase};
        QTest::newRow("sejours_deuxieme_table_refusee")
            << "mnuAdministrerSupprSej" << ok << "MVT" << QStringList() << QStringList{kAvertissement, qSejours};
    }

    void supprimer()
    {
        QFETCH(QString, item);
        QFETCH(QList<int>, reponses);
        QFETCH(QString, refus);
        QFETCH(QStringList, videes);
        QFETCH(QStringList, messages);
        const Remplie p;
        if (!refus.isEmpty()) {
            const Base::Connexion c(p.base);
            // The trigger makes every DELETE on the named table fail with a text the test then
            // looks for.
            c.executer(QStringLiteral("CREATE TRIGGER refus BEFORE DELETE ON %1 BEGIN "
                                      "SELECT RAISE(ABORT, 'suppression refusée'); END")
                           .arg(refus));
        }
        FrmPrincipale f;
        // Level 1 enables the reserved deletion items.
        f.setSecurite(1);
        for (int r : reponses)
            Dialogues::Test::repondre(QMessageBox::StandardButton(r));
        declencher(f, item);

        QStringList vus = Dialogues::Test::textesVus();
        if (!refus.isEmpty()) {
            QVERIFY(!vus.isEmpty());
            // The failure box is last and carries the trigger's text with a warning icon. It is
            // removed so that the remaining boxes can be compared with the row.
            QVERIFY2(vus.takeLast().contains(QStringLiteral("suppression refusée")), qPrintable(vus.join('|')));
            QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        }
        QCOMPARE(vus, messages);
        // Each table must be empty exactly when the row lists it.
        for (const QString& t : kTables)
            QVERIFY2((p.lignes(t) == 0) == videes.contains(t), qPrintable(t));
        // Compacted only after a deletion.
        QCOMPARE(p.pagesLibres() == 0, !videes.isEmpty());
    }

    // An open analysis window, which keeps its connection, does not stop the deletion and its compaction.
    void supprimer_analyse_ouverte()
    {
        const Remplie p;
        FrmPrincipale f;
        f.setSecurite(1);
        // The analysis window is opened first and stays open while the deletion runs.
        declencher(f, QStringLiteral("mnuAdministrerAnalyser"));
        QCOMPARE(analyses(f).size(), 1);
        Dialogues::Test::repondre(QMessageBox::Ok);
        Dialogues::Test::repondre(QMessageBox::Ok);
        declencher(f, QStringLiteral("mnuAdministrerSupprSej"));
        QCOMPARE(Dialogues::Test::textesVus().last(), QStringLiteral("Suppression terminée."));
        QCOMPARE(p.lignes(QStringLiteral("SEJOUR")), qint64(0));
        QCOMPARE(p.pagesLibres(), qint64(0));
    }

    void sans_base_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("messages");
        // With a blank setting, duplication shows nothing, not even the prompt.
        QTest::newRow("mnuadministrerBaseDupli") << QStringLiteral("mnuadministrerBaseDupli") << QStringList();
        // A deletion warns first, whatever the settings name.
        for (const char* item : {"mnuAdministrerSupprBase", "mnuAdministrerSupprPat", "mnuAdministrerSupprSej"})
            QTest::newRow(item) << QString::fromLatin1(item) << QStringList{kAvertissement};
    }

    // A blank database setting: nothing written.
    void sans_base()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, messages);
        const Remplie p;
        p.baseVide();
        const QStringList avant = QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files);
        FrmPrincipale f;
        f.setSecurite(1);
        Dialogues::Test::repondreTexte(QStringLiteral("Copie"));
        // Three Ok answers are queued, yet each deletion row expects only the warning: after it
        // the command stops without asking, and every table keeps its rows.
        for (int i = 0; i < 3; ++i)
            Dialogues::Test::repondre(QMessageBox::Ok);
        declencher(f, item);
        QCOMPARE(Dialogues::Test::textesVus(), messages);
        QCOMPARE(QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files), avant);
        for (const QString& t : kTables)
            QVERIFY(p.lignes(t) > 0);
    }

    // Reached another way than the menu at level 2: refused, nothing asked, nothing deleted.
    void supprimer_niveau_2()
    {
        const Remplie p;
        FrmPrincipale f;
        f.setSecurite(2);
        QAction* a = action(f, QStringLiteral("mnuAdministrerSupprBase"));
        // At level 2 the item is disabled. Enabling it by hand reaches the command's own level
        // check, which refuses before the warning and leaves the queued answers unused.
        QVERIFY(!a->isEnabled());
        a->setEnabled(true);
        Dialogues::Test::repondre(QMessageBox::Ok);
        Dialogues::Test::repondre(QMessageBox::Ok);
        a->trigger();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Cette commande est réservée à l'administrateur."});
        for (const QString& t : kTables)
            QVERIFY(p.lignes(t) > 0);
    }
};

QTEST_MAIN(TestCommandesAdministrer)
#include "tst_CommandesAdministrer.moc"
