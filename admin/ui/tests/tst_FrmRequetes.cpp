/*
 * Tests the SQL query window by driving its widgets the way a user would: four combo lists, the
 * statement editor and four numbered buttons, each found by object name. Before each test, init
 * builds a fresh test database, writes a query file holding two named queries, and opens the
 * shared window in a new MDI area. After each test, cleanup destroys that area and checks that no
 * window is still open. Dialogs never block: the tests queue answers with repondreTexte and read
 * back what was shown through Dialogues::Test::vus. Result viewers (Form7) are counted as the open
 * subwindows of the area.
 */
#include "BaseRequetes.h"
#include "Fenetres.h"
#include "Form7.h"
#include "FrmRequetes.h"
#include "GardeDialogues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Two sections, each a bracketed name line followed by its statement, separated by CRLF. List 3
// shows the bracketed names in file order, and saving a query appends a new section after them.
const QString kFichierRequetes =
    QStringLiteral("[Patients]\r\nSELECT NOM FROM PATIENT\r\n[Unités]\r\nSELECT UM FROM UM\r\n");

// Chooses an item of a list, as a click on it does.
void choisir(QComboBox* liste, const QString& texte)
{
    // findText gives -1 when the text is absent. QVERIFY2 then marks the test failed, with the
    // missing text as its message, and returns from this helper only.
    const int i = liste->findText(texte);
    QVERIFY2(i >= 0, qPrintable(texte));
    liste->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for user
    // interaction. The window reacts to activated, so it is emitted by hand.
    Q_EMIT liste->activated(i);
}

// Returns the item texts in display order, so each comparison also checks the order.
QStringList elements(const QComboBox* liste)
{
    QStringList l;
    for (int i = 0; i < liste->count(); ++i)
        l << liste->itemText(i);
    return l;
}

QStringList messages()
{
    QStringList l;
    // Keeps only the Message kind, formatted as "title|text". File dialogs and other kinds of
    // records are skipped.
    for (const Dialogues::Vu& v : Dialogues::Test::vus()) {
        if (v.genre == Dialogues::Vu::Genre::Message)
            l << v.titre + QLatin1Char('|') + v.texte;
    }
    return l;
}

} // namespace

class TestFrmRequetes : public QObject
{
    Q_OBJECT

    const GardeDialogues m_dialogues;
    // Owns the test database and its folder. It is released last in cleanup, once the window and
    // its viewers are gone.
    std::unique_ptr<BaseRequetes> p;
    // Owned here so that cleanup can destroy the area, and with it every subwindow.
    std::unique_ptr<QMdiArea> zone;
    // Does not own the window; it points to the instance returned by partage.
    FrmRequetes* f = nullptr;

    QPlainTextEdit* formule() const { return trouver<QPlainTextEdit>(*f, QStringLiteral("txtFormule")); }
    // liste(n) is the combo named Combo1_n and bouton(n) the button named Command1_n.
    QComboBox* liste(int n) const { return trouver<QComboBox>(*f, QStringLiteral("Combo1_%1").arg(n)); }
    QPushButton* bouton(int n) const { return trouver<QPushButton>(*f, QStringLiteral("Command1_%1").arg(n)); }
    // The viewers still open.
    QList<Form7*> resultats() const
    {
        QList<Form7*> ouverts;
        // A viewer is counted only while its subwindow is not hidden. A closed viewer can still be
        // a child of the area until it is deleted.
        for (Form7* r : zone->findChildren<Form7*>())
            if (!r->parentWidget()->isHidden())
                ouverts << r;
        return ouverts;
    }

    // Types a statement and runs it.
    void executer(const QString& texte)
    {
        formule()->setPlainText(texte);
        bouton(1)->click();
    }

    // Opens the tool on the test database in an MDI area, as the menu command does.
    void ouvrir(const QString& connexion, const QString& ficSql)
    {
        // The connection and the query file are set before afficher. The lists checked in
        // chargement are already filled when afficher returns.
        f = FrmRequetes::partage();
        f->Connection(connexion);
        f->Fic_Sql(ficSql);
        f->afficher(zone.get());
    }

    // The query file path comes from the "Fichiers"/"Sql" setting of the test database.
    [[nodiscard]] QString fichierRequetes() const { return p->lire("Fichiers", "Sql"); }

private Q_SLOTS:
    void init()
    {
        Dialogues::Test::effacer();
        p = std::make_unique<BaseRequetes>();
        QDir().mkpath(p->chemin(QStringLiteral("Bd")));
        // The file is written in the Ansi encoding the window reads, so "Unités" has to pass
        // through that encoding.
        QVERIFY(OutilsTest::ecrireOctets(fichierRequetes(), Ansi::encoder(kFichierRequetes).value()));
        zone = std::make_unique<QMdiArea>();
        zone->resize(1000, 700);
        ouvrir(p->chaine(), fichierRequetes());
    }

    void cleanup()
    {
        // Deferred deletes are flushed so the closed window is really destroyed before ouvert() is
        // checked. The database is reset only after that.
        zone.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fermerFenetres();
        QVERIFY(!FrmRequetes::ouvert());
        p.reset();
    }

    void chargement()
    {
        QCOMPARE(f->windowTitle(), QStringLiteral("Formulaire de Requêtes SQL"));
        QCOMPARE(zone->subWindowList().size(), 1);
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT "));
        // 7 is the length of "SELECT ", so typing continues after the keyword.
        QCOMPARE(formule()->textCursor().position(), 7);
        // List 0 holds the database tables. List 1 (fields) stays empty until a table is chosen.
        QCOMPARE(elements(liste(0)),
                 (QStringList{"ETABLISSEMENT", "FEMMES", "MVT", "PATIENT", "RHS", "SEJOUR", "UM", "VALEURS"}));
        QCOMPARE(liste(1)->count(), 0);
        QCOMPARE(elements(liste(2)), (QStringList{"SELECT", "FROM", "WHERE", "IS", "LIKE", "ORDER BY"}));
        QCOMPARE(elements(liste(3)), (QStringList{"[Patients]", "[Unités]"}));
        // None of the four lists has a selection, so nothing has been inserted yet.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(liste(i)->currentIndex(), -1);
        QVERIFY(!trouver<QCheckBox>(*f, QStringLiteral("Check1"))->isChecked());
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // Every piece goes at the end of the statement, wherever the caret is.
    void composer()
    {
        // Choosing a table fills list 1 with its fields in table order but adds nothing to the
        // statement.
        choisir(liste(0), QStringLiteral("PATIENT"));
        QCOMPARE(elements(liste(1)), (QStringList{"IdPat", "Nom", "Prenom", "DateN", "Sexe", "CodeGeo", "Archiver"}));
        QCOMPARE(liste(1)->currentIndex(), -1);
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT "));

        formule()->moveCursor(QTextCursor::Start);
        choisir(liste(1), QStringLiteral("Nom"));
        // Choosing a field appends " PATIENT.Nom", a space plus the table-qualified name, which
        // gives the double space after SELECT.
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT  PATIENT.Nom"));
        QTest::keyClick(liste(1), Qt::Key_Return);
        // Enter on list 1 appends its current item as "PATIENT.Nom ", with no leading space and
        // one trailing space.
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT  PATIENT.NomPATIENT.Nom "));
        choisir(liste(2), QStringLiteral("FROM"));
        QTest::keyClick(liste(0)->lineEdit(), Qt::Key_Return);
        QTest::keyClick(liste(2), Qt::Key_Return);
        // Traced: choosing FROM adds " FROM", Enter on list 0 adds " PATIENT " and Enter on list 2
        // adds "FROM ".
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT  PATIENT.NomPATIENT.Nom  FROM PATIENT FROM "));
        // Enter on list 3 with no saved query chosen adds nothing.
        QTest::keyClick(liste(3), Qt::Key_Return);
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT  PATIENT.NomPATIENT.Nom  FROM PATIENT FROM "));

        // Typing a table name lists nothing; Enter adds it, trimmed.
        liste(0)->lineEdit()->setText(QStringLiteral("  UM  "));
        // List 1 keeps PATIENT's seven fields.
        QCOMPARE(liste(1)->count(), 7);
        QTest::keyClick(liste(0)->lineEdit(), Qt::Key_Return);
        QVERIFY(formule()->toPlainText().endsWith(QStringLiteral("FROM  UM ")));

        choisir(liste(3), QStringLiteral("[Unités]"));
        // Choosing a saved query replaces the whole statement with its stored text.
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT UM FROM UM"));
        bouton(2)->click();
        // Button 2 resets the editor to "SELECT ".
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT "));
        QVERIFY(Dialogues::Test::vus().empty());
    }

    // Each statement that passes the checks opens one more viewer; quoted texts keep their case.
    void executer()
    {
        executer(QStringLiteral("select nom & ' ' & prenom, left(prenom, 3) from patient where prenom = 'Hélène'"));
        // Before the statement runs, everything outside quotes is upper-cased and the result is
        // written back to the editor.
        QCOMPARE(formule()->toPlainText(),
                 QStringLiteral("SELECT NOM & ' ' & PRENOM, LEFT(PRENOM, 3) FROM PATIENT WHERE PRENOM = 'Hélène'"));
        QCOMPARE(resultats().size(), 1);
        Form7* r = f->dernierResultat();
        // The viewer title is "Requête (" followed by the normalised statement and ")".
        QCOMPARE(r->windowTitle(),
                 QStringLiteral("Requête (SELECT NOM & ' ' & PRENOM, LEFT(PRENOM, 3) FROM PATIENT WHERE PRENOM = "
                                "'Hélène')"));
        QCOMPARE(r->base(), p->base);
        // The viewer's own input box and button are disabled, so it only displays rows.
        QVERIFY(!trouver<QLineEdit>(*r, QStringLiteral("Text1"))->isEnabled());
        QVERIFY(!trouver<QPushButton>(*r, QStringLiteral("Command1"))->isEnabled());
        const QAbstractItemModel* m = trouver<QTableView>(*r, QStringLiteral("DataGrid1"))->model();
        QCOMPARE(m->rowCount(), 1);
        // Only one row matches 'Hélène'. The & concatenation gives the name and first name joined
        // by a space, and LEFT(..., 3) gives "Hél".
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("MARTIN Hélène"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Hél"));

        // Running the same statement again opens a second viewer instead of reusing the first.
        bouton(1)->click();
        QCOMPARE(resultats().size(), 2);
        QVERIFY(messages().isEmpty());

        // Refused by the checks: nothing runs.
        executer(QStringLiteral(" SELECT NOM FROM PATIENT"));
        executer(QStringLiteral("SELECT NOM FROMPATIENT"));
        executer(QStringLiteral("SELECT NOM FROM PATIENT WHERE NOM = 'into'"));
        QCOMPARE(resultats().size(), 2);
        // Refused by the database: told, not shown as an empty result, its viewer closed.
        executer(QStringLiteral("SELECT NOM FROM INCONNUE"));
        QCOMPARE(resultats().size(), 2);
        QCOMPARE(messages(), (QStringList{"Requête SQL|La condition 'SELECT' est requise.",
                                          "Requête SQL|La condition 'FROM' est requise.",
                                          "Requête SQL|La condition 'FROM' est requise.",
                                          "Requête SQL|La syntaxe de la requête n'est pas correcte."}));
        // The last box, the database refusal, uses the Information icon.
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Information);
    }

    // Neither the tool nor its viewers can change the database.
    void lecture_seule()
    {
        // The file is read as raw bytes, so any write at all would show in the final comparison.
        const QByteArray avant = OutilsTest::lireOctets(p->base);
        // Two statements joined by ';' are refused with the syntax message, and no viewer opens.
        executer(QStringLiteral("SELECT * FROM PATIENT; DELETE FROM PATIENT"));
        QCOMPARE(messages(), QStringList{"Requête SQL|La syntaxe de la requête n'est pas correcte."});
        QVERIFY(resultats().isEmpty());
        executer(QStringLiteral("SELECT * FROM PATIENT"));
        // ExecSQL returns false for writes, so the viewer cannot change data either.
        QVERIFY(!f->dernierResultat()->ExecSQL(QStringLiteral("DELETE FROM PATIENT")));
        QVERIFY(!f->dernierResultat()->ExecSQL(QStringLiteral("UPDATE UM SET LibelleUm = 'x'")));
        QCOMPARE(OutilsTest::lireOctets(p->base), avant);
    }

    void exporter()
    {
        // With Check1 ticked, running a statement also asks for a file and writes the rows to it.
        trouver<QCheckBox>(*f, QStringLiteral("Check1"))->setChecked(true);
        // The answer has no extension, and the file written is sortie.csv.
        Dialogues::Test::repondreTexte(p->chemin(QStringLiteral("sortie")));
        executer(QStringLiteral("select nom, prenom, val('3.5') from patient where trim(idpat) in ('A0001', 'A0006') "
                                "order by idpat"));
        // Each row is written with ';' between fields and CRLF at the end, with no header line.
        // Accented letters take one byte each, and 3.5 is written with a decimal comma.
        QCOMPARE(OutilsTest::lireOctets(p->chemin(QStringLiteral("sortie.csv"))),
                 QByteArray("DUPONT;Jean;3,5\r\nMARTIN;H\xE9l\xE8ne;3,5\r\n"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().genre, Dialogues::Vu::Genre::Fichier);
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Enregistrer le résultat d'une requête"));
        QCOMPARE(f->CDLG1.filtre, QStringLiteral("Fichier délimité (*.csv)|*.csv"));
        // The save dialog is opened without the overwrite-confirmation flag.
        QCOMPARE(f->CDLG1.drapeaux & Cdlg::kConfirmerRemplacement, 0);
        QCOMPARE(resultats().size(), 1);
        QVERIFY(f->isEnabled());

        // No record: no dialog, no file; cancelled: nothing written, nothing said. The viewer opens each time.
        Dialogues::Test::effacer();
        executer(QStringLiteral("SELECT NOM FROM PATIENT WHERE IDPAT = 'Z'"));
        Dialogues::Test::repondreTexte(QString());
        executer(QStringLiteral("SELECT NOM FROM PATIENT"));
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        // One viewer from before plus one per statement here gives 3. The only dialog recorded is
        // the file prompt of the second run, answered with an empty name.
        QCOMPARE(resultats().size(), 3);

        // A statement the database refuses, then a file that cannot be written.
        executer(QStringLiteral("SELECT NOM FROM INCONNUE"));
        Dialogues::Test::repondreTexte(p->chemin(QStringLiteral("absent/sortie")));
        // The folder does not exist. The failure message may carry more text after its first
        // sentence, and it uses the Critical icon.
        executer(QStringLiteral("SELECT NOM FROM PATIENT"));
        QCOMPARE(resultats().size(), 4);
        const QStringList vus = messages();
        QCOMPARE(vus.size(), 3);
        QCOMPARE(vus[0], QStringLiteral("Information|Problème lors de l'écriture des données dans le fichier."));
        QCOMPARE(vus[1], QStringLiteral("Requête SQL|La syntaxe de la requête n'est pas correcte."));
        QVERIFY(
            vus[2].startsWith(QStringLiteral("Information|Problème lors de l'écriture des données dans le fichier.")));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Critical);
        // The missing folder is not created.
        QVERIFY(!QFile::exists(p->chemin(QStringLiteral("absent"))));
        QVERIFY(f->isEnabled());
        // No other CSV file is left in the root folder.
        QCOMPARE(QDir(p->racine()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{"sortie.csv"});
    }

    // A long export keeps the window responsive, but its commands wait and it cannot be closed meanwhile.
    void fermeture_pendant_un_export()
    {
        trouver<QCheckBox>(*f, QStringLiteral("Check1"))->setChecked(true);
        Dialogues::Test::repondreTexte(p->chemin(QStringLiteral("long.csv")));
        // Starts as true, so the check below fails unless the timer fires while the export is
        // still running.
        bool actifPendant = true;
        QTimer::singleShot(0, this, [&] {
            actifPendant = bouton(1)->isEnabled() && f->isEnabled();
            // Asks the area to close every subwindow during the export. The window stays open, as
            // ouvert() shows afterwards.
            zone->closeAllSubWindows();
        });
        // The recursive query yields the numbers 1 to 400000, one per row.
        executer(QStringLiteral("SELECT N FROM (WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C "
                                "WHERE N < 400000) SELECT N FROM C)"));
        // Any deletion the close requested would have happened before ouvert() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!actifPendant);
        QCOMPARE(FrmRequetes::ouvert(), f);
        QVERIFY(f->isEnabled());
        const QByteArray csv = OutilsTest::lireOctets(p->chemin(QStringLiteral("long.csv")));
        // Each of the 400000 rows ends with CRLF, so the last line is "400000".
        QCOMPARE(csv.count('\n'), 400000);
        QVERIFY(csv.endsWith("\r\n400000\r\n"));
    }

    // A saved query goes at the end of the file; list 3 shows it at the next opening.
    void enregistrer()
    {
        // The line break is saved as a space, giving the single line "SELECT NOM FROM PATIENT".
        formule()->setPlainText(QStringLiteral("SELECT NOM\nFROM PATIENT"));
        Dialogues::Test::repondreTexte(QStringLiteral("Noms"));
        bouton(3)->click();
        // An empty name cancels the save, so only one section is appended.
        Dialogues::Test::repondreTexte(QString());
        bouton(3)->click();
        QCOMPARE(Ansi::decoder(OutilsTest::lireOctets(fichierRequetes())),
                 kFichierRequetes + QStringLiteral("[Noms]\r\nSELECT NOM FROM PATIENT\r\n"));
        // List 3 still holds only the two entries it loaded when the window opened.
        QCOMPARE(liste(3)->count(), 2);
        // One name prompt is recorded per click, and nothing else.
        QCOMPARE(Dialogues::Test::vus().size(), size_t(2));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Enregistrer Requête"));
        QCOMPARE(Dialogues::Test::vus().front().texte, QStringLiteral("Indiquer un Nom pour cette requête :"));

        // The query file now points into a missing folder, so the save fails and says so.
        f->Fic_Sql(p->chemin(QStringLiteral("absent/Requetes.sql")));
        Dialogues::Test::repondreTexte(QStringLiteral("Noms"));
        bouton(3)->click();
        QVERIFY(messages().value(0).startsWith(
            QStringLiteral("Information|Echec dans lors de la sauvegarde de la nouvelle Requête SQL.")));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Critical);

        // "&Quitter" unloads: the next opening loads afresh.
        bouton(0)->click();
        // The flush is needed for ouvert() to return null after Quitter.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FrmRequetes::ouvert());
        QVERIFY(zone->subWindowList().isEmpty());
        ouvrir(p->chaine(), fichierRequetes());
        // Reopening reads the file again and lists all three sections.
        QCOMPARE(elements(liste(3)), (QStringList{"[Patients]", "[Unités]", "[Noms]"}));
    }

    void echec_imprevu_dit_data()
    {
        QTest::addColumn<int>("bouton");
        QTest::addColumn<QString>("premier");
        // With "SELECT NOM" in the editor, button 1 first shows the FROM message, while button 3
        // first shows the name prompt.
        QTest::newRow("executer") << 1 << QStringLiteral("La condition 'FROM' est requise.");
        QTest::newRow("enregistrer") << 3 << QStringLiteral("Indiquer un Nom pour cette requête :");
    }

    // A failure a button's command did not foresee is told in a box, and the window stands.
    void echec_imprevu_dit()
    {
        QFETCH(int, bouton);
        QFETCH(QString, premier);
        formule()->setPlainText(QStringLiteral("SELECT NOM"));
        echouerAuProchainDialogue(QStringLiteral("Panne imprévue"));
        // this-> is needed because the local int bouton hides the member function of the same
        // name.
        this->bouton(bouton)->click();
        QCOMPARE(Dialogues::Test::textesVus(), (QStringList{premier, QStringLiteral("Panne imprévue")}));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        // The failed save leaves the query file unchanged.
        QCOMPARE(Ansi::decoder(OutilsTest::lireOctets(fichierRequetes())), kFichierRequetes);
        QCOMPARE(FrmRequetes::ouvert(), f);
    }

    // What cannot be read at load is told; the window stays usable for composing and saving.
    void echecs_au_chargement()
    {
        // Closes the window init opened and clears the records, so only the reopened window's
        // messages count.
        bouton(0)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialogues::Test::effacer();

        p->reglage("Sql", QString());
        // The missing database gives the first error, and the empty query path gives the second.
        ouvrir(Base::chaineConnexion(p->chemin(QStringLiteral("absente.mdb"))), QString());
        const QStringList vus = messages();
        QCOMPARE(vus.size(), 2);
        QVERIFY(vus[0].startsWith(QStringLiteral("Erreur|")));
        QCOMPARE(vus[1], QStringLiteral("Erreur|Fichier de requetes SQL introuvable"));
        QCOMPARE(liste(0)->count(), 0);
        QCOMPARE(liste(3)->count(), 0);
        QCOMPARE(formule()->toPlainText(), QStringLiteral("SELECT "));

        const QString ailleurs = p->chemin(QStringLiteral("ailleurs.sql"));
        f->Fic_Sql(ailleurs);
        Dialogues::Test::repondreTexte(QStringLiteral("A"));
        bouton(3)->click();
        // Saving still writes a new file, keeping the statement's trailing space.
        QCOMPARE(OutilsTest::lireOctets(ailleurs), QByteArray("[A]\r\nSELECT \r\n"));

        bouton(0)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialogues::Test::effacer();
        p->reglage("Sql", p->racine());
        // The query path is a folder, not a file. Reading it gives a single Warning box, while the
        // tables still load.
        ouvrir(p->chaine(), p->racine());
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().constFirst().startsWith(QStringLiteral("Feuille de Requetes SQL|Erreur 75\r\n")));
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
        QCOMPARE(liste(0)->count(), 8);
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init before it and cleanup
// after it.
QTEST_MAIN(TestFrmRequetes)
#include "tst_FrmRequetes.moc"
