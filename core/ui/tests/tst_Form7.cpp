/*
 * Tests the catalogue viewer Form7 against a small database built once in initTestCase under a
 * DossierProgramme, with the tables CIM, CCAM and DEUX. Each test points a window at that base and
 * a table through charger, which calls LaBase, LaTable and then Charger, and drives it through its
 * named children: the search field Text1, the buttons Command1 (full list), Command2 (print) and
 * Command3 (help), and the grid DataGrid1. Boxes are recorded by GardeDialogues and calls to the
 * shell by GardeShell; init empties both records before each test. The print tests then read back
 * the page written under Temp and the shell call made to open it.
 */
#include "Ansi.h"
#include "Avis.h"
#include "Base.h"
#include "DossierProgramme.h"
#include "Fenetres.h"
#include "Form7.h"
#include "FrmInfoDemar.h"
#include "GardeDialogues.h"
#include "GardeShell.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

namespace {

// The window's result grid, looked up by its object name.
QTableView* grille(Form7& f)
{
    return trouver<QTableView>(f, QStringLiteral("DataGrid1"));
}

// The cells of the grid, one text per row, columns joined by "|".
QStringList lignes(Form7& f)
{
    // Reads the grid's model rather than what is painted, so the comparisons see the display text
    // of each cell.
    const QAbstractItemModel* m = grille(f)->model();
    QStringList l;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cellules;
        for (int c = 0; c < m->columnCount(); ++c)
            cellules << m->index(r, c).data().toString();
        l << cellules.join('|');
    }
    return l;
}

// Types the text and presses Return, which is what starts the search.
void chercher(Form7& f, const QString& texte)
{
    auto* t = trouver<QLineEdit>(f, QStringLiteral("Text1"));
    t->setText(texte);
    QTest::keyClick(t, Qt::Key_Return);
}

} // namespace

class TestForm7 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Bd folder must exist before the database file can be created inside it.
        QVERIFY(QDir(m_programme.racine()).mkpath(QStringLiteral("Bd")));
        m_base = m_programme.chemin(QStringLiteral("Bd/Cim.mde"));
        Base::creerFichierBase(m_base);
        const Base::Connexion c(m_base);
        c.executer(QStringLiteral("CREATE TABLE CIM (Code TEXT, LibCourt TEXT, LibLong TEXT, Flag TEXT)"));
        // Rows chosen for the search cases: the label of Z501 holds "%" and the code Z50_ holds
        // "_", both wildcards of an SQL LIKE; Z50_ carries "CHOL" only in its Flag column; each
        // long label is the short one plus " (long)".
        for (const auto& [code, court, flag] :
             {std::tuple{"A000", "Choléra classique", "0"}, std::tuple{"Z500", "Dose 500 mg", "1"},
              std::tuple{"Z501", "Remboursé à 50%", "1"}, std::tuple{"Z50_", "Réserve", "CHOL"}})
            c.executer(QStringLiteral("INSERT INTO CIM VALUES (?, ?, ?, ?)"),
                       {QString::fromUtf8(code), QString::fromUtf8(court), QString::fromUtf8(court) + " (long)",
                        QString::fromUtf8(flag)});
        c.executer(QStringLiteral("CREATE TABLE CCAM (Code TEXT, Phase TEXT, LibCourt TEXT, LibLong TEXT, "
                                  "Activite TEXT, Tarif REAL)"));
        c.executer(QStringLiteral("INSERT INTO CCAM VALUES ('AAFA001', '0', 'Exérèse', 'Exérèse longue', '1', 12.5)"));
        c.executer(QStringLiteral("CREATE TABLE DEUX (Code TEXT, Libelle TEXT)"));
        // The empty label of C3 is stored as NULL rather than an empty string, and C2 holds HTML
        // markup that the printed page must escape.
        for (const auto& [code, lib] :
             {std::pair{"C1", "un"}, std::pair{"C2", "<b>deux</b>"}, std::pair{"C3", ""}, std::pair{"C4", "quatre"}})
            c.executer(QStringLiteral("INSERT INTO DEUX VALUES (?, ?)"),
                       {QString::fromUtf8(code), *lib ? QVariant(QString::fromUtf8(lib)) : QVariant()});
    }

    void init()
    {
        Dialogues::Test::effacer();
        m_shell.appels.clear();
    }

    void recherche_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("codes");
        // "chol" finds A000 through its label and Z50_ only through its Flag "CHOL", so the search
        // also reaches that column, case ignored.
        QTest::newRow("casse_ignoree") << "chol" << QStringList{"A000", "Z50_"};
        // Upper-case "CHOLÉRA" matches "Choléra": case folding also covers the accented letter.
        QTest::newRow("casse_ignoree_accents") << QString::fromUtf8("CHOLÉRA") << QStringList{"A000"};
        // Taken literally: as LIKE wildcards, "50%" would also match Z500 and "50_" would match
        // Z500, Z501 and Z50_ by their codes.
        QTest::newRow("pourcent_litteral") << "50%" << QStringList{"Z501"};
        QTest::newRow("souligne_litteral") << "50_" << QStringList{"Z50_"};
        QTest::newRow("dans_le_code") << "z50" << QStringList{"Z500", "Z501", "Z50_"};
        QTest::newRow("libelle_long") << "(long)" << QStringList{"A000", "Z500", "Z501", "Z50_"};
        // No match leaves the grid empty and, as checked at the end, raises no box.
        QTest::newRow("rien") << "absent" << QStringList{};
    }

    void recherche()
    {
        QFETCH(QString, texte);
        QFETCH(QStringList, codes);
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("CIM")));
        chercher(f, texte);
        QStringList trouves;
        for (const QString& l : lignes(f))
            trouves << l.section('|', 0, 0);
        QCOMPARE(trouves, codes);
        QVERIFY(Dialogues::Test::vus().empty());
    }

    void apostrophe_refusee()
    {
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("CIM")));
        chercher(f, QStringLiteral("l'os"));
        // The apostrophe is refused with an Information box and no search runs, so the grid keeps
        // all 4 rows of the table.
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{"Le caractère (') n'est pas admis dans la recherche"});
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Information"));
        QCOMPARE(lignes(f).size(), 4);
    }

    void ccam_quatre_colonnes_puis_liste_complete()
    {
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("CCAM")));
        // CCAM first shows four columns; Command1 adds Activite and Tarif, the real 12.5 being
        // shown as "12.5".
        QCOMPARE(lignes(f), QStringList{"AAFA001|0|Exérèse|Exérèse longue"});
        trouver<QPushButton>(f, QStringLiteral("Command1"))->click();
        QCOMPARE(lignes(f), QStringList{"AAFA001|0|Exérèse|Exérèse longue|1|12.5"});
    }

    void impression_des_lignes_choisies()
    {
        Form7 f;
        f.setWindowTitle(QStringLiteral("Catalogue d'essai"));
        QVERIFY(charger(f, QStringLiteral("DEUX")));
        QItemSelectionModel* s = grille(f)->selectionModel();
        // Rows are selected in the order 3, 1, 2, and the page lists C4, C2, C3: the page follows
        // the order of selection, not the grid's order.
        for (int r : {3, 1, 2})
            s->select(grille(f)->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        trouver<QPushButton>(f, QStringLiteral("Command2"))->click();

        // The page goes to a fixed name under Temp in the program folder and is handed to the
        // shell with the verb "open".
        const QString page = m_programme.chemin(QStringLiteral("Temp/impr$$.htm"));
        QCOMPARE(m_shell.appels, QStringList{"open|" + page});
        // The apostrophe of the title becomes &#39;, the markup of C2 is escaped, the NULL label
        // of C3 prints empty, and the rule under the heading is 61 underscores.
        const QStringList attendu = {
            "<html><head><style type=\"text/css\">",
            "<!- stylebody{font-family:sans-serif;font_size:9;}</style>",
            "<a><b>Extrait du Catalogue d&#39;essai</b><br>",
            QString(61, '_') + "<br>",
            "</a></head><stylebody>",
            "<p><b>CODE:</b> C4</p>",
            "<p><b>LIBELLE:</b> quatre</p>",
            "<br>",
            "<p><b>CODE:</b> C2</p>",
            "<p><b>LIBELLE:</b> &lt;b&gt;deux&lt;/b&gt;</p>",
            "<br>",
            "<p><b>CODE:</b> C3</p>",
            "<p><b>LIBELLE:</b> </p>",
            "<br>",
            "</stylebody></html>",
        };
        QFile fichier(page);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        // The file is compared byte for byte with Ansi::encoderLignes of the expected lines, so
        // the encoding and line ends of the page are checked too.
        QCOMPARE(fichier.readAll(), Ansi::encoderLignes(attendu).value());
    }

    // No application takes the page: the page is written all the same and the user is told where it lies.
    void impression_refusee_dit_le_chemin()
    {
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("DEUX")));
        grille(f)->selectRow(0);
        Avis::effacer();
        // For this test, the shell's executor answers false to every request, as if no application
        // took the page.
        const GardeShell refus(Shell::Executant([](const QString&, const QString&) { return false; }));
        f.findChild<QPushButton*>(QStringLiteral("Command2"))->click();

        const QString page = m_programme.chemin(QStringLiteral("Temp/impr$$.htm"));
        QVERIFY(QFile::exists(page));
        // Exactly one notice, through Avis rather than a box, with the text from
        // Shell::messageEchec for the "open" verb and this page.
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        QCOMPARE(Avis::vus().front().texte, Shell::messageEchec(Shell::kOuvrir, page));
        QVERIFY(Avis::vus().front().texte.endsWith(page));
    }

    // A failure the print button's command did not foresee is told in a box.
    void echec_imprevu_dit()
    {
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("DEUX")));
        grille(f)->selectRow(0);
        // This executor throws instead of answering; the exception reaches the user as a Warning
        // box carrying its message.
        const GardeShell panne(Shell::Executant(
            [](const QString&, const QString&) -> bool { throw std::runtime_error("Panne imprévue"); }));
        f.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QCOMPARE(Dialogues::Test::textesVus(), QStringList{QStringLiteral("Panne imprévue")});
        QCOMPARE(Dialogues::Test::vus().back().icone, QMessageBox::Warning);
    }

    void table_absente_signalee()
    {
        Form7 f;
        QVERIFY(charger(f, QStringLiteral("CIM")));
        // After a good load, a missing table makes Charger fail with one "Erreur" box naming the
        // table, and the grid keeps the 4 rows it had.
        f.LaTable(QStringLiteral("ABSENTE"));
        QVERIFY(!f.Charger());
        QCOMPARE(Dialogues::Test::vus().size(), size_t(1));
        QCOMPARE(Dialogues::Test::vus().front().titre, QStringLiteral("Erreur"));
        QVERIFY(Dialogues::Test::vus().front().texte.contains(QStringLiteral("ABSENTE")));
        QCOMPARE(lignes(f).size(), 4);

        Form7 g;
        // A base file that does not exist makes Charger fail without the file being created.
        g.LaBase(m_programme.chemin(QStringLiteral("Bd/Manquante.mde")));
        g.LaTable(QStringLiteral("CIM"));
        QVERIFY(!g.Charger());
        QVERIFY(!QFile::exists(m_programme.chemin(QStringLiteral("Bd/Manquante.mde"))));
    }

    // A setting ending in ".MDE" does not name the database: the viewer reads the saved catalogue file.
    void catalogue_sauve_en_fichier()
    {
        // The setting for CIM ends in upper-case ".MDE"; AfficherCatalogue(1) then reads the
        // semicolon-separated file Bd/Catalogue_1, its first line giving the column names, and the
        // double quotes stay in the cell.
        m_programme.reglage("CIM", m_programme.chemin("Bd/Cim.MDE"));
        QVERIFY(Ansi::ecrireLignes(m_programme.chemin(QStringLiteral("Bd/Catalogue_1")),
                                   {"Code;LibCourt", "A01;Typhoïde \"paratyphoïde\"", "A02;Autres"}));
        // AfficherCatalogue returns the window to its caller, which deletes it here.
        Form7* f = Module6::AfficherCatalogue(1);
        QCOMPARE(f->windowTitle(), QStringLiteral("Catalogue des Diagnostics Médicaux"));
        QCOMPARE(f->table(), QStringLiteral("CIM"));
        QCOMPARE(lignes(*f), (QStringList{"A01|Typhoïde \"paratyphoïde\"", "A02|Autres"}));
        // For a catalogue read from a file, the search field and the full-list button are
        // disabled.
        QVERIFY(!trouver<QLineEdit>(*f, QStringLiteral("Text1"))->isEnabled());
        QVERIFY(!trouver<QPushButton>(*f, QStringLiteral("Command1"))->isEnabled());
        delete f;

        // Catalogue 2 has no saved file: the grid is empty and no box is raised.
        Form7* g = Module6::AfficherCatalogue(2);
        QCOMPARE(lignes(*g), QStringList{});
        QVERIFY(Dialogues::Test::vus().empty());
        delete g;
    }

    void aide()
    {
        Form7 f;
        // The help button opens a separate FrmInfoDemar window, found by scanning the top-level
        // widgets and deleted by the test.
        trouver<QToolButton>(f, QStringLiteral("Command3"))->click();
        FrmInfoDemar* aide = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<FrmInfoDemar*>(w))
                aide = t;
        QVERIFY(aide);
        QCOMPARE(aide->windowTitle(), QStringLiteral("Aide"));
        QVERIFY(aide->texte().startsWith(QStringLiteral("Commandes :\n============\n[Liste Complète]")));
        delete aide;
    }

private:
    // The window on a table of the test catalogue, loaded.
    bool charger(Form7& f, const QString& table) const
    {
        // The three calls run in this order: base, then table, then the load, whose result is
        // returned.
        f.LaBase(m_base);
        f.LaTable(table);
        return f.Charger();
    }

    // Root folder that holds Bd for the database and Temp for the printed page.
    DossierProgramme m_programme;
    const GardeDialogues m_dialogues;
    // Holds the record of shell calls in appels, checked by the print test.
    GardeShell m_shell;
    // Path of the test database, set once in initTestCase and shared by every test.
    QString m_base;
};

QTEST_MAIN(TestForm7)
#include "tst_Form7.moc"
