/*
 * Qt Test cases for Requetes: the check and upper-casing of a typed statement, the rewriting of
 * the old dialect, the CSV export through the tool's connection, the listing of tables and fields,
 * and the reading and saving of files of named queries. Most checks are data-driven: each _data
 * slot fills a table of rows, and the slot of the same name fetches each row and compares. Each
 * test builds its own BaseRequetes (a database with its folder) or DossierProgramme (a bare
 * folder). Failures are checked as a thrown Erreur, and where it matters, by comparing the bytes
 * left on disk.
 */
#include "Requetes.h"

#include "Ansi.h"
#include "BaseRequetes.h"
#include "DossierProgramme.h"
#include "OutilsTest.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// An entry as "name=>statement", so tables of cases read as the file does.
QStringList enTexte(const QList<Requetes::Entree>& entrees)
{
    QStringList l;
    for (const Requetes::Entree& e : entrees)
        l << e.nom + QStringLiteral("=>") + e.requete;
    return l;
}

} // namespace

class TestRequetes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Verdicts go into the table as int, a type QTest columns already handle, and verifier
    // compares them as int.
    void verifier_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("verdict");
        const int ok = int(Requetes::Verdict::Acceptee);
        const int select = int(Requetes::Verdict::SelectRequise);
        const int from = int(Requetes::Verdict::FromRequise);
        QTest::newRow("minuscules") << "select nom from patient" << ok;
        // Accepted even with nothing between the two keywords.
        QTest::newRow("select_from_colles") << "SELECT FROM T" << ok;
        // The table expects the statement to start with SELECT followed by a plain space: a blank
        // before it, or a tab or line break after it, gives SelectRequise, as a DELETE does.
        QTest::newRow("blanc_devant") << " SELECT X FROM T" << select;
        QTest::newRow("select_tabulation") << "SELECT\tX FROM T" << select;
        QTest::newRow("select_saut_de_ligne") << "SELECT\nX FROM T" << select;
        QTest::newRow("pas_un_select") << "DELETE FROM T" << select;
        // FROM must be followed by a plain space on the same line; FROM at a line's end, glued to
        // a name, or absent all give FromRequise.
        QTest::newRow("from_en_fin_de_ligne") << "SELECT X FROM\nT" << from;
        QTest::newRow("from_colle") << "SELECT X FROMT" << from;
        QTest::newRow("sans_from") << "SELECT 1" << from;
        // Any INTO, even inside a quoted text or inside a name such as POINTOUR, is refused with
        // the same verdict as a missing FROM.
        QTest::newRow("into_dans_un_texte") << "select x from t where a = 'into'" << from;
        QTest::newRow("into_dans_un_nom") << "SELECT POINTOUR FROM T" << from;
        QTest::newRow("select_into") << "SELECT * INTO COPIE FROM T" << from;
    }

    void verifier()
    {
        QFETCH(QString, texte);
        QFETCH(int, verdict);
        QCOMPARE(int(Requetes::verifier(texte)), verdict);
    }

    // Only code outside quotes is upper-cased: text in '...' or "..." keeps its case, while the
    // inside of [...] is upper-cased.
    void majuscules_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("code") << "select nom, mid(prenom, 1) from patient"
                              << "SELECT NOM, MID(PRENOM, 1) FROM PATIENT";
        QTest::newRow("texte_garde") << "select * from patient where prenom = 'Hélène'"
                                     << "SELECT * FROM PATIENT WHERE PRENOM = 'Hélène'";
        // A doubled apostrophe stays inside the text, so ', x' after it is still quoted and x is
        // upper-cased.
        QTest::newRow("apostrophe_doublee") << "select 'l''été', x from t"
                                            << "SELECT 'l''été', X FROM T";
        QTest::newRow("guillemets") << "select \"Dupont\" from t"
                                    << "SELECT \"Dupont\" FROM T";
        QTest::newRow("crochets") << "select [nom] from t"
                                  << "SELECT [NOM] FROM T";
        // An unclosed quote keeps everything up to the end as typed.
        QTest::newRow("texte_ouvert") << "select x from t where a = 'abc"
                                      << "SELECT X FROM T WHERE A = 'abc";
    }

    void majuscules()
    {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(Requetes::majuscules(texte), attendu);
    }

    // LEFT and RIGHT used as functions, that is followed by "(" even after spaces, are put in
    // double quotes with their case kept; & becomes ||.
    void traduire_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("left") << "SELECT LEFT(NOM, 3) FROM T"
                              << "SELECT \"LEFT\"(NOM, 3) FROM T";
        QTest::newRow("right_espace") << "SELECT right (NOM, 3) FROM T"
                                      << "SELECT \"right\" (NOM, 3) FROM T";
        // LEFT JOIN, names that merely contain LEFT, and the qualified T.LEFT are left alone.
        QTest::newRow("left_join") << "SELECT * FROM A LEFT JOIN B ON A.X = B.X"
                                   << "SELECT * FROM A LEFT JOIN B ON A.X = B.X";
        QTest::newRow("left_dans_un_texte") << "SELECT 'LEFT(' FROM T"
                                            << "SELECT 'LEFT(' FROM T";
        QTest::newRow("left_entre_crochets") << "SELECT [LEFT(X)] FROM T"
                                             << "SELECT [LEFT(X)] FROM T";
        QTest::newRow("autre_nom") << "SELECT MYLEFT(X), LEFTX(Y), T.LEFT FROM T"
                                   << "SELECT MYLEFT(X), LEFTX(Y), T.LEFT FROM T";
        QTest::newRow("esperluette") << "SELECT NOM & ' ' & PRENOM FROM T"
                                     << "SELECT NOM || ' ' || PRENOM FROM T";
        QTest::newRow("esperluette_dans_un_texte") << "SELECT 'A&B', \"C&D\" FROM T"
                                                   << "SELECT 'A&B', \"C&D\" FROM T";
        // Nothing changes inside a -- comment, which runs to the line break.
        QTest::newRow("commentaire") << "SELECT X -- a & LEFT(b\nFROM T"
                                     << "SELECT X -- a & LEFT(b\nFROM T";
    }

    void traduire()
    {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(Requetes::traduire(texte), attendu);
    }

    // A statement of the old dialect, typed as the user does, run through the tool's connection to the file.
    void ancien_dialecte_data()
    {
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("attendu");
        // The same WHERE ends every statement and picks the one patient A0001, so each expected
        // export is a single line ending in CR LF.
        const QString ou = QStringLiteral(" from patient where trim(idpat) = 'A0001'");
        QTest::newRow("left") << "select left(nom, 3)" + ou << "DUP\r\n";
        QTest::newRow("right") << "select right(nom, 2)" + ou << "NT\r\n";
        QTest::newRow("mid") << "select mid(nom, 2, 3)" + ou << "UPO\r\n";
        QTest::newRow("len") << "select len(nom)" + ou << "6\r\n";
        QTest::newRow("ucase") << "select ucase(prenom)" + ou << "JEAN\r\n";
        QTest::newRow("val") << "select val('12abc')" + ou << "12\r\n";
        QTest::newRow("nz") << "select nz(null, 'x')" + ou << "x\r\n";
        // instr with a start position: searching 'abcb' for 'b' from position 3 skips the b at 2
        // and gives 4.
        QTest::newRow("instr_depart") << "select instr(3, 'abcb', 'b')" + ou << "4\r\n";
        QTest::newRow("esperluette") << "select nom & ' ' & prenom" + ou << "DUPONT Jean\r\n";
        QTest::newRow("left_dans_un_texte") << "select 'LEFT(' & nom" + ou << "LEFT(DUPONT\r\n";
        // Patient A0002 has no stay, so the joined column comes out empty after the separator.
        QTest::newRow("left_join") << "select p.nom, s.idsejour from patient p left join sejour s "
                                      "on s.numadmin = p.idpat where trim(p.idpat) = 'A0002'"
                                   << "durand;\r\n";
        // A quoted value is compared as stored: upper-cased, it would miss the accented row and the mixed-case
        // label, which NOCASE (ASCII only) and a plain column would not find.
        QTest::newRow("texte_accentue") << "select idpat from patient where prenom = 'Hélène'"
                                        << QStringLiteral("A0006").leftJustified(20) + QStringLiteral("\r\n");
        QTest::newRow("libelle_casse_mixte") << "select um from um where libelleum = 'Rééducation Neuro'"
                                             << "U01 \r\n";
    }

    void ancien_dialecte()
    {
        QFETCH(QString, tape);
        QFETCH(QString, attendu);
        const BaseRequetes p;
        // The statement, upper-cased as the window would do, must pass the check before export is
        // even tried.
        QCOMPARE(Requetes::verifier(Requetes::majuscules(tape)), Requetes::Verdict::Acceptee);
        // exporter receives the statement as typed, not the upper-cased one.
        QCOMPARE(p.exporter(tape), attendu);
    }

    void csv_data()
    {
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("attendu");
        // A null field is exported as empty, at the end of a line too, which then ends with the
        // separator.
        QTest::newRow("nul_au_milieu_et_a_la_fin") << "select a, b, c from valeurs where n > 0 order by n desc"
                                                   << "a;;c\r\na;b;\r\n";
        // Numbers use a decimal comma and no thousands separator: 1234.5 is written 1234,5 and
        // 0.25 is written 0,25.
        QTest::newRow("virgule_decimale") << "select n, i from valeurs order by n"
                                          << "-2;0\r\n0,25;\r\n1234,5;7\r\n";
        QTest::newRow("valeurs_telles_quelles") << "select a, b, c, i from valeurs where n < 0"
                                                << "x;y;l'été;;0\r\n";
        // The text the helper gives back when the query finds no row.
        QTest::newRow("aucun_enregistrement") << "select a from valeurs where i = 99"
                                              << "<vide>";
    }

    void csv()
    {
        QFETCH(QString, tape);
        QFETCH(QString, attendu);
        const BaseRequetes p;
        QCOMPARE(p.exporter(tape), attendu);
    }

    // Windows-1252 bytes; a character the code page cannot hold leaves the former file as it was.
    void csv_octets_et_echec()
    {
        const BaseRequetes p;
        // The helper returns the exported text and leaves it in the file at fichierCsv.
        QCOMPARE(p.exporter(QStringLiteral("select b from valeurs where n < 0")), QStringLiteral("l'été\r\n"));
        // On disk each é is the single byte 0xE9, and lines end in CR LF.
        QCOMPARE(OutilsTest::lireOctets(p.fichierCsv()), QByteArray("l'\xE9t\xE9\r\n"));

        Requetes r;
        r.ouvrir(p.chaine());
        // The UNION adds a row with a character outside Windows-1252; the query succeeds and only
        // writing fails.
        Requetes::Export e = r.exporter(QStringLiteral("SELECT a FROM VALEURS UNION ALL SELECT 'Ω' ORDER BY 1"));
        QVERIFY(!e.vide());
        QVERIFY_THROWS_EXCEPTION(Erreur, e.ecrire(p.fichierCsv()));
        // The failed write leaves the previous file byte for byte as it was.
        QCOMPARE(OutilsTest::lireOctets(p.fichierCsv()), QByteArray("l'\xE9t\xE9\r\n"));
        // No other file whose name holds "resultat" is left beside it.
        QCOMPARE(QDir(p.racine()).entryList(QDir::Files).filter(QStringLiteral("resultat")),
                 QStringList{QStringLiteral("resultat.csv")});

        // A file that cannot be made: no folder of that name.
        Requetes::Export f = r.exporter(QStringLiteral("SELECT a FROM VALEURS"));
        // The write fails and the missing folder is not created.
        QVERIFY_THROWS_EXCEPTION(Erreur, f.ecrire(p.chemin(QStringLiteral("absent/resultat.csv"))));
        QVERIFY(!QFile::exists(p.chemin(QStringLiteral("absent"))));
    }

    // A statement the database refuses fails before any file is asked for.
    void requete_refusee()
    {
        const BaseRequetes p;
        Requetes r;
        r.ouvrir(p.chaine());
        // The error comes from exporter itself, so no Export is ever made for the statement.
        QVERIFY_THROWS_EXCEPTION(Erreur, r.exporter(QStringLiteral("SELECT X FROM INCONNUE")));
        Requetes fermee;
        // A Requetes that was never opened throws too, instead of returning an empty export.
        QVERIFY_THROWS_EXCEPTION(Erreur, fermee.exporter(QStringLiteral("SELECT 1")));
    }

    // The tool's connection writes nothing, whatever reaches it.
    void lecture_seule_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("delete") << "DELETE FROM PATIENT";
        QTest::newRow("update") << "UPDATE PATIENT SET Nom = 'X'";
        QTest::newRow("insert_select") << "INSERT INTO UM SELECT 'U09', 'x'";
        QTest::newRow("drop") << "DROP TABLE RHS";
    }

    void lecture_seule()
    {
        QFETCH(QString, sql);
        const BaseRequetes p;
        // The database's bytes before the attempt, to compare after.
        const QByteArray avant = OutilsTest::lireOctets(p.base);
        {
            // In its own scope so the Requetes is destroyed before the file is read again.
            Requetes r;
            r.ouvrir(p.chaine());
            // Every row, whether DELETE, UPDATE, INSERT or DROP, must throw.
            QVERIFY_THROWS_EXCEPTION(Erreur, (void)r.exporter(sql));
        }
        // The database file must not have changed by a single byte.
        QCOMPARE(OutilsTest::lireOctets(p.base), avant);
    }

    void listes()
    {
        const BaseRequetes p;
        Requetes r;
        // Before ouvrir the list is empty, and no error is thrown.
        QVERIFY(r.ListerTables().isEmpty());
        r.ouvrir(p.chaine());
        const QStringList tables = r.ListerTables();
        // The expected table names are in alphabetical order.
        QCOMPARE(tables, (QStringList{"ETABLISSEMENT", "FEMMES", "MVT", "PATIENT", "RHS", "SEJOUR", "UM", "VALEURS"}));
        QCOMPARE(r.ListerChamps(QStringLiteral("PATIENT")),
                 (QStringList{"IdPat", "Nom", "Prenom", "DateN", "Sexe", "CodeGeo", "Archiver"}));
        QCOMPARE(r.ListerChamps(QStringLiteral("FEMMES")), QStringList{QStringLiteral("Nom")});
        QVERIFY(r.ListerChamps(QStringLiteral("INCONNUE")).isEmpty());
        // A table name followed by further SQL is treated as unknown and gives no field.
        QVERIFY(r.ListerChamps(QStringLiteral("PATIENT; DROP TABLE UM")).isEmpty());
        // After fermer the connection reports closed and listing fields gives nothing again.
        r.fermer();
        QVERIFY(!r.ouverte());
        QVERIFY(r.ListerChamps(QStringLiteral("PATIENT")).isEmpty());
    }

    void lire_entrees_data()
    {
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<QStringList>("entrees");
        // A name in brackets names every following line until the next name; each of those lines
        // is one entry.
        QTest::newRow("un_nom_deux_requetes")
            << QStringList{"[Q1]", "SELECT A", "SELECT B"} << QStringList{"[Q1]=>SELECT A", "[Q1]=>SELECT B"};
        // A line starting with [ but with no ] is neither a name nor an entry and is dropped, so
        // SELECT B stays under [Q1].
        QTest::newRow("crochet_non_ferme")
            << QStringList{"[Q1]", "SELECT A", "[Q2", "SELECT B"} << QStringList{"[Q1]=>SELECT A", "[Q1]=>SELECT B"};
        // Lines before any name get an empty name.
        QTest::newRow("requete_avant_tout_nom")
            << QStringList{"SELECT A", "[Q]", "SELECT B"} << QStringList{"=>SELECT A", "[Q]=>SELECT B"};
        // An empty line is kept as an entry with an empty statement.
        QTest::newRow("ligne_vide") << QStringList{"[Q]", "", "SELECT B"} << QStringList{"[Q]=>", "[Q]=>SELECT B"};
        QTest::newRow("crochets_vides") << QStringList{"[]", "SELECT A"} << QStringList{"[]=>SELECT A"};
        // A name directly followed by another gives no entry.
        QTest::newRow("deux_noms_de_suite") << QStringList{"[A]", "[B]", "S"} << QStringList{"[B]=>S"};
        // The whole line is the name, text after the ] included.
        QTest::newRow("texte_apres_le_crochet") << QStringList{"[a] b", "S"} << QStringList{"[a] b=>S"};
    }

    void lire_entrees()
    {
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, entrees);
        QCOMPARE(enTexte(Requetes::lireEntrees(lignes)), entrees);
    }

    // The file is found whatever the case of its name; a missing one is created empty in the spelling given.
    void charger_fichier()
    {
        const DossierProgramme p;
        QDir(p.racine()).mkpath(QStringLiteral("Bd"));
        const QString ecrit = p.chemin(QStringLiteral("Bd/requetes.sql"));
        // Written in lower case, in Windows-1252, with one CR LF and one bare LF ending the lines.
        QVERIFY(OutilsTest::ecrireOctets(ecrit, QByteArray("[R\xE9sum\xE9s]\r\nSELECT 1\nSELECT 2\r\n")));
        // Asked for with a capital R, the lower-case file is still found and both line endings are
        // split.
        QCOMPARE(enTexte(Requetes::ChargerRequetes(p.chemin(QStringLiteral("Bd/Requetes.sql")))),
                 (QStringList{"[Résumés]=>SELECT 1", "[Résumés]=>SELECT 2"}));
        // No second file is created in the spelling asked for.
        QCOMPARE(QDir(p.chemin(QStringLiteral("Bd"))).entryList(QDir::Files), QStringList{"requetes.sql"});

        const QString nouveau = p.chemin(QStringLiteral("Bd/Nouvelles.sql"));
        QVERIFY(Requetes::ChargerRequetes(nouveau).isEmpty());
        QVERIFY(QFile::exists(nouveau));
        // A missing file is created with zero bytes, and the list it gives is empty.
        QCOMPARE(QFileInfo(nouveau).size(), 0);
    }

    void charger_echecs()
    {
        const DossierProgramme p;
        // try/catch rather than QVERIFY_THROWS_EXCEPTION, so the error's number can be checked.
        try {
            (void)Requetes::ChargerRequetes(QStringLiteral("  "));
            QFAIL("aucune erreur");
        } catch (const Erreur& e) {
            // A blank path gives kSansFichier.
            QCOMPARE(e.numero(), Requetes::kSansFichier);
        }
        // A folder where the file should be, and a file in a missing folder.
        for (const QString& chemin : {p.racine(), p.chemin(QStringLiteral("absent/Requetes.sql"))}) {
            try {
                (void)Requetes::ChargerRequetes(chemin);
                QFAIL("aucune erreur");
            } catch (const Erreur& e) {
                // A folder, or a file in a missing folder, gives another number and names the path
                // in its text.
                QVERIFY(e.numero() != Requetes::kSansFichier);
                QVERIFY(e.description().contains(chemin));
            }
        }
    }

    // A saved query reads back as one entry, in Windows-1252 with CR LF, after what the file held.
    void enregistrer()
    {
        const DossierProgramme p;
        const QString fichier = p.chemin(QStringLiteral("Requetes.sql"));
        // The statement's CR LF and LF become single spaces, so it is saved on one line.
        Requetes::EnregistrerRequete(fichier, QStringLiteral("Été"), QStringLiteral("SELECT 'é'\r\nFROM T\nWHERE 1"));
        // Bracketed name, then statement, each ending in CR LF, with É and é as single
        // Windows-1252 bytes.
        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("[\xC9t\xE9]\r\nSELECT '\xE9' FROM T WHERE 1\r\n"));
        // An empty name is saved as [] and reads back under that name.
        Requetes::EnregistrerRequete(fichier, QString(), QStringLiteral("SELECT 2"));
        QCOMPARE(enTexte(Requetes::ChargerRequetes(fichier)),
                 (QStringList{"[Été]=>SELECT 'é' FROM T WHERE 1", "[]=>SELECT 2"}));

        // A last line without its line break keeps its entry.
        const QString coupe = p.chemin(QStringLiteral("coupe.sql"));
        // The file ends without a line break after SELECT 1.
        QVERIFY(OutilsTest::ecrireOctets(coupe, QByteArray("[A]\r\nSELECT 1")));
        Requetes::EnregistrerRequete(coupe, QStringLiteral("B"), QStringLiteral("SELECT 2"));
        // The saved name comes back on its own line and does not join SELECT 1.
        QCOMPARE(enTexte(Requetes::ChargerRequetes(coupe)), (QStringList{"[A]=>SELECT 1", "[B]=>SELECT 2"}));
    }

    // A name pasted with its line break, or holding "]", files its query under itself alone.
    void enregistrer_nom_sur_une_ligne_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("lu");
        // CR LF or LF in a name become one space, and each ] is removed.
        QTest::newRow("saut_de_ligne") << QStringLiteral("Séjours\r\nde 2007") << QStringLiteral("[Séjours de 2007]");
        QTest::newRow("saut_lf") << QStringLiteral("A\nB") << QStringLiteral("[A B]");
        QTest::newRow("crochet") << QStringLiteral("x]y") << QStringLiteral("[xy]");
        // Worked through: "[a]\nSELECT 9" loses its ], the line break becomes a space and the
        // leading [ stays, giving [[a SELECT 9].
        QTest::newRow("crochet_et_saut") << QStringLiteral("[a]\nSELECT 9") << QStringLiteral("[[a SELECT 9]");
    }

    void enregistrer_nom_sur_une_ligne()
    {
        QFETCH(QString, nom);
        QFETCH(QString, lu);
        const DossierProgramme p;
        const QString fichier = p.chemin(QStringLiteral("Requetes.sql"));
        // An entry saved first, so the tested name must not spill into it or swallow it.
        Requetes::EnregistrerRequete(fichier, QStringLiteral("Avant"), QStringLiteral("SELECT 1"));
        Requetes::EnregistrerRequete(fichier, nom, QStringLiteral("SELECT 2"));
        QCOMPARE(enTexte(Requetes::ChargerRequetes(fichier)), (QStringList{"[Avant]=>SELECT 1", lu + "=>SELECT 2"}));
    }

    void enregistrer_echecs()
    {
        const DossierProgramme p;
        const QString fichier = p.chemin(QStringLiteral("Requetes.sql"));
        QVERIFY(OutilsTest::ecrireOctets(fichier, QByteArray("[A]\r\nSELECT 1\r\n")));
        // A name or a statement with a character outside Windows-1252 throws.
        QVERIFY_THROWS_EXCEPTION(Erreur, Requetes::EnregistrerRequete(fichier, QStringLiteral("Ω"), "SELECT 2"));
        QVERIFY_THROWS_EXCEPTION(Erreur, Requetes::EnregistrerRequete(fichier, "B", QStringLiteral("SELECT 'Ω'")));
        // Both failed saves leave the file as it was.
        QCOMPARE(OutilsTest::lireOctets(fichier), QByteArray("[A]\r\nSELECT 1\r\n"));
        // An empty path or a folder that does not exist throws too.
        QVERIFY_THROWS_EXCEPTION(Erreur, Requetes::EnregistrerRequete(QString(), "B", "SELECT 2"));
        QVERIFY_THROWS_EXCEPTION(Erreur,
                                 Requetes::EnregistrerRequete(p.chemin(QStringLiteral("absent/R.sql")), "B", "S"));
    }
};

// A QCoreApplication main with no widgets.
QTEST_GUILESS_MAIN(TestRequetes)
#include "tst_Requetes.moc"
