/*
 * Tests Class6's import of fixed-width correspondence files into the SEJOUR table of a seeded
 * fixture database. Each line carries a stay number, a patient identifier and an administrative
 * number. Each test writes raw bytes, runs importer through a fresh service, and then checks the
 * return code, the report Import_Cor.err in the Temp folder, the cleaned copy $Cor1.txt with its
 * schema.ini, the work table Table2 and the SEJOUR rows. The cases cover wrong line lengths,
 * administrative numbers shared between patients, stays already present, character rules, a round
 * trip between two databases, an empty file, a refused insert, and missing files or tables.
 */
#include "Ansi.h"
#include "ArbreSejours.h"
#include "Class6.h"
#include "Erreur.h"
#include "FichierCorrespondance.h"
#include "Fixture.h"
#include "LignesBase.h"
#include "OutilsTest.h"

#include <QDir>
#include <QTest>

namespace {

// A correspondence line: stay number right-aligned in 7, then the identifier and the administrative number
// left-aligned in 20 each.
QByteArray ligne(const QByteArray& sejour, const QByteArray& idPat, const QByteArray& numAdmin)
{
    // Always 7 + 20 + 20 = 47 bytes for fields within width, e.g. ligne("123", "A0001", "ADM123")
    // is 4 blanks, 123, A0001, 15 blanks, ADM123, then 14 blanks.
    return QByteArray(7 - sejour.size(), ' ') + sejour + idPat + QByteArray(20 - idPat.size(), ' ') + numAdmin +
           QByteArray(20 - numAdmin.size(), ' ');
}

QStringList lignesDe(const Base::Connexion& c, const QString& sql)
{
    // Each row comes back as its fields joined by '|', with SQL NULL written as the word NULL.
    return OutilsTest::lignes(c, sql, QStringLiteral("NULL"));
}

// Header of the report section listing stays already in the database; it appears before the
// existing-stay lines of every import below.
const QByteArray kDoublons = "\r\n------------------------\r\n Importation dans Table\r\n------------------------\r\n"
                             "[Doublon_trouve]\r\n";

} // namespace

class TestClass6 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Full path of the report, which each import rewrites.
    QString m_rapport;

    [[nodiscard]] int importer(const QString& fichier, const QString& chaine = {}) const
    {
        // A new service per call, so nothing carries over between two imports in one test.
        Class6 service;
        service.Connexion(chaine.isEmpty() ? f->chaine() : chaine);
        // Preset to -5 so a service that never writes iRet fails the comparisons.
        int iRet = -5;
        service.Importer(fichier, iRet);
        return iRet;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<Fixture>();
        // Seeds three stays (2, 5 and 10), which the counts below build on.
        f->remplir();
        QVERIFY(QDir().mkpath(f->temp()));
        f->reglage("Temp", f->temp());
        m_rapport = f->temp() + "/Import_Cor.err";
    }
    void cleanup() { f.reset(); }

    // Lines of 46 and 48 characters refused, a number shared by two lines listed once and kept out, a stay
    // already there and a stay number that is not one reported, the others created as the program stores stays.
    void importerMelange()
    {
        const QByteArray nouveau = ligne("123", "A0001", "ADM123");
        // Cut to 46 bytes, one short of 47; long48 below is one over. Both lines are refused.
        const QByteArray court = ligne("124", "A0001", "ADM124").left(46);
        const QByteArray existant = ligne("5", "A0003", "ADM5");
        const QByteArray double1 = ligne("200", "P1", "DOUBLE");
        const QByteArray double2 = ligne("201", "P2", "DOUBLE");
        const QByteArray long48 = ligne("125", "A0001", "ADM125") + " ";
        const QByteArray sansNumero = ligne("12", "P3", "");
        // 12A is not all digits: it is not created and is listed with the stays already present.
        const QByteArray lettre = ligne("12A", "P4", "ADM12A");
        // The leading zeros fill all 7 characters; with no patient, this number forms no shared
        // group.
        const QByteArray sansPatient = ligne("0000300", "", "SOLO");
        // Mixes CRLF, a lone LF and a lone CR between lines and ends with no line break; every
        // line must still be read separately.
        const QByteArray fichier = nouveau + "\r\n" + court + "\r\n" + existant + "\r\n" + double1 + "\n" + double2 +
                                   "\r" + long48 + "\r\n" + sansNumero + "\r\n" + lettre + "\r\n" + sansPatient;
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), fichier));

        // The return value counts the lines listed in the existing-stay section: stay 5 and 12A
        // give 2 here. Of 9 lines, 2 are refused, so 7 are written; 123, 12 and 300 make the 3
        // created stays.
        QCOMPARE(importer(f->chemin("cor.txt")), 2);
        const QByteArray longueur = " --> Longueur de ligne incorrecte\r\n";
        QCOMPARE(OutilsTest::lireOctets(m_rapport),
                 "--------------------\r\n Format des donn\xe9"
                 "es\r\n--------------------\r\n[Control_1]\r\n" +
                     court + longueur + long48 + longueur +
                     "Total_Erreur=2\r\nTotal_Ecrite=7\r\n"
                     "Numero_administratif_de_sejour_correspondant_plusieurs_patients=1\r\n"
                     "- N\xb0 ADM =DOUBLE\r\n" +
                     kDoublons +
                     ">N\xb0RSS: 5; N\xb0 IPP: A0003; N\xb0 administratif de s\xe9jour: ADM5\r\n"
                     ">N\xb0RSS: 12A; N\xb0 IPP: P4; N\xb0 administratif de s\xe9jour: ADM12A\r\n"
                     "------------------------\r\nS\xe9jours_Ajout\xe9s=3\r\nS\xe9jours_Existant= 2\r\n");
        // The cleaned copy keeps all 7 accepted lines, the DOUBLE pair included, each ended by
        // CRLF.
        QCOMPARE(OutilsTest::lireOctets(f->temp() + "/$Cor1.txt"), nouveau + "\r\n" + existant + "\r\n" + double1 +
                                                                       "\r\n" + double2 + "\r\n" + sansNumero + "\r\n" +
                                                                       lettre + "\r\n" + sansPatient + "\r\n");
        // Describes the 7, 20 and 20 column widths so the cleaned copy can be read as a table.
        QCOMPARE(OutilsTest::lireOctets(f->temp() + "/schema.ini"),
                 QByteArray("[$Cor1.txt]\r\nFormat = FixedLength\r\nCol1=IdSejour Text Width 7\r\n"
                            "Col2=IdPat Text Width 20\r\nCol3=NumAdminSejour Text Width 20\r\n"));
        // Created stays store IdSejour right-aligned in 7 (0000300 becomes four blanks and 300),
        // NumAdmin padded right to 20 and NumAdminSejour right-aligned in 20, with TypeActiv and
        // Opt1 left NULL.
        QCOMPARE(lignesDe(*f->cx, "SELECT '[' || IdSejour || ']', '[' || NumAdmin || ']', '[' || NumAdminSejour || "
                                  "']', TypeActiv, Opt1 FROM SEJOUR ORDER BY IdSejour"),
                 (QStringList{"[      2]|[A0001               ]|[              ADM002]|1|NULL",
                              "[      5]|[A0003               ]|[                ADM5]|2|NULL",
                              "[     10]|[A0001               ]|[               ADM10]|6|NULL",
                              "[     12]|[P3                  ]|[                    ]|NULL|NULL",
                              "[    123]|[A0001               ]|[              ADM123]|NULL|NULL",
                              "[    300]|[                    ]|[                SOLO]|NULL|NULL"}));
        // Table2 holds the five lines outside the shared group, trimmed and in file order, the
        // refused-as-existing ones included.
        QCOMPARE(lignesDe(*f->cx, "SELECT IdSejour, IdPat, NumAdminSejour FROM Table2 ORDER BY rowid"),
                 (QStringList{"123|A0001|ADM123", "5|A0003|ADM5", "12|P3|", "12A|P4|ADM12A", "0000300||SOLO"}));

        // The same file again: every stay is there.
        QCOMPARE(importer(f->chemin("cor.txt")), 5);
        // On the second run all five lines are listed as existing, in file order, and none is
        // added, so the return is 5.
        QVERIFY(OutilsTest::lireOctets(m_rapport).endsWith(
            kDoublons + ">N\xb0RSS: 123; N\xb0 IPP: A0001; N\xb0 administratif de s\xe9jour: ADM123\r\n"
                        ">N\xb0RSS: 5; N\xb0 IPP: A0003; N\xb0 administratif de s\xe9jour: ADM5\r\n"
                        ">N\xb0RSS: 12; N\xb0 IPP: P3; N\xb0 administratif de s\xe9jour: \r\n"
                        ">N\xb0RSS: 12A; N\xb0 IPP: P4; N\xb0 administratif de s\xe9jour: ADM12A\r\n"
                        ">N\xb0RSS: 0000300; N\xb0 IPP: ; N\xb0 administratif de s\xe9jour: SOLO\r\n"
                        "------------------------\r\nS\xe9jours_Ajout\xe9s=0\r\nS\xe9jours_Existant= 5\r\n"));
        // 3 seeded stays plus the 3 created by the first run.
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM SEJOUR"), QStringList{"6"});
    }

    // The fields lose their padding blanks only: a no-break space at an edge is part of the value, as the
    // correspondence file of an export wrote it; a control character, which no export could write back, refuses
    // the line.
    void caracteresDesChamps()
    {
        const QByteArray insecable = ligne("126", "\xa0P126", "ADM126\xa0");
        const QByteArray controle = ligne("127", "P\x01", "ADM127");
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), insecable + "\r\n" + controle + "\r\n"));
        // 0 because no line matched an existing stay.
        QCOMPARE(importer(f->chemin("cor.txt")), 0);
        // LIKE '%12_' catches both 126 and 127; only 126 must be there, with its no-break bytes
        // kept at the field edges.
        QCOMPARE(lignesDe(*f->cx, "SELECT '[' || NumAdmin || ']', '[' || NumAdminSejour || ']' FROM SEJOUR WHERE "
                                  "IdSejour LIKE '%12_'"),
                 QStringList{QStringLiteral("[\u00a0P126               ]|[             ADM126\u00a0]")});
        QVERIFY(OutilsTest::lireOctets(m_rapport).contains(controle + " --> Caract\xe8re de contr\xf4le dans le champ "
                                                                      "IdPat\r\nTotal_Erreur=1\r\nTotal_Ecrite=1"));
    }

    // Blank numbers are one number like any other; a group counts only the lines that name a patient.
    void numerosPartages_data()
    {
        QTest::addColumn<QByteArray>("fichier");
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("crees");
        // An empty field and three blanks count as the same number once trimmed, so two patients
        // share it; it is listed with an empty value and neither stay is created.
        QTest::newRow("deux_blancs") << ligne("31", "P1", "") + "\r\n" + ligne("32", "P2", "   ")
                                     << QByteArray("=1\r\n- N\xb0 ADM =\r\n") << QStringList{};
        // The second line names no patient, so the blank number has one patient, the count is 0,
        // and both stays are created.
        QTest::newRow("blancs_un_seul_patient")
            << ligne("31", "P1", "") + "\r\n" + ligne("32", "", "") << QByteArray("=0\r\n") << QStringList{"31", "32"};
        // The same line twice still counts as two lines naming a patient, so the number is listed
        // and nothing is created.
        QTest::newRow("meme_ligne_deux_fois") << ligne("31", "P1", "X") + "\r\n" + ligne("31", "P1", "X")
                                              << QByteArray("=1\r\n- N\xb0 ADM =X\r\n") << QStringList{};
        // Leading blanks are trimmed, so "  ADM" and "ADM" are one shared number.
        QTest::newRow("blancs_autour") << ligne("31", "P1", "ADM") + "\r\n" + ligne("32", "P2", "  ADM")
                                       << QByteArray("=1\r\n- N\xb0 ADM =ADM\r\n") << QStringList{};
    }

    void numerosPartages()
    {
        QFETCH(QByteArray, fichier);
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, crees);
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), fichier));
        QCOMPARE(importer(f->chemin("cor.txt")), 0);
        // With no refused line, the report opens directly on the shared-number count.
        QVERIFY(OutilsTest::lireOctets(m_rapport).startsWith(
            "Numero_administratif_de_sejour_correspondant_plusieurs_patients" + liste +
            "------------------------\r\n"));
        // IdSejour is compared as padded text; '     30' is 7 characters, so only stays from 31 up
        // are selected.
        QCOMPARE(lignesDe(*f->cx, "SELECT trim(IdSejour) FROM SEJOUR WHERE IdSejour > '     30' ORDER BY IdSejour"),
                 crees);
    }

    // The stays created for a patient stored by the card show under that patient in the browser's tree.
    void alignementDansArbre()
    {
        // The patient is stored padded to 20, as the card stores him, while the file carries the
        // bare IPP7.
        const QString ipp = QStringLiteral("IPP7").leftJustified(20);
        f->patient(ipp, "NOUVEAU", "Paul", "01012000", 1, "75001", 0);
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), ligne("77", "IPP7", "ADM77") + "\r\n"));
        QCOMPARE(importer(f->chemin("cor.txt")), 0);
        const ArbreSejours arbre(f->chaine());
        const auto sejours = arbre.sejours(ipp);
        QCOMPARE(sejours.size(), std::size_t(1));
        const auto r = arbre.RemplirSejours(sejours);
        QVERIFY(!r.erreur);
        // The tree key is s$ followed by the stay number right-aligned in 7.
        QCOMPARE(r.noeuds.front().cle, QStringLiteral("s$     77"));
        QVERIFY2(r.noeuds.front().texte.endsWith("(n° SSR      77 ,n° Admin. Séjour ADM77 )"),
                 qPrintable(r.noeuds.front().texte));
    }

    // A file written from the stays of one database brings them into another that lacks them, as they were.
    void allerRetour()
    {
        QStringList lignes;
        {
            // Reads the seeded stays with their padding trimmed, the form in which they are
            // written to the file.
            QSqlQuery q = f->cx->executer("SELECT IdSejour, NumAdmin, NumAdminSejour FROM SEJOUR ORDER BY IdSejour");
            while (q.next())
                lignes << FichierCorrespondance::ecrire(
                    {q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
        }
        QVERIFY(Ansi::ecrireLignes(f->chemin("PatSej.txt"), lignes));
        const QString autre = f->chemin("Autre.mdb");
        // An empty database built with the current schema, lacking every seeded stay.
        Schema::creerBaseCourante(autre);
        QCOMPARE(importer(f->chemin("PatSej.txt"), Base::chaineConnexion(autre)), 0);
        const QString sql = "SELECT IdSejour, rtrim(NumAdmin), NumAdminSejour FROM SEJOUR ORDER BY IdSejour";
        // NumAdmin is right-trimmed on both sides before the two databases are compared.
        QCOMPARE(lignesDe(Base::Connexion(autre), sql), lignesDe(*f->cx, sql));
    }

    void fichierVide()
    {
        // Old report content that the import must replace with an empty report.
        QVERIFY(OutilsTest::ecrireOctets(m_rapport, "ancien"));
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), ""));
        QCOMPARE(importer(f->chemin("cor.txt")), 0);
        QVERIFY(QFile::exists(m_rapport));
        QCOMPARE(OutilsTest::lireOctets(m_rapport), QByteArray());
        // Nothing is added: the seeded count of 3 is unchanged.
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM SEJOUR"), QStringList{"3"});
    }

    // A stay the database refuses ends the import with the work table as the previous import left it.
    void insertionRefusee()
    {
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), ligne("123", "A0001", "ADM123") + "\r\n"));
        // The first import leaves one line in Table2.
        QCOMPARE(importer(f->chemin("cor.txt")), 0);
        const QString table2 = "SELECT IdSejour, IdPat, NumAdminSejour FROM Table2 ORDER BY rowid";
        QCOMPARE(lignesDe(*f->cx, table2), QStringList{"123|A0001|ADM123"});
        // From now on every insert into SEJOUR is aborted.
        f->cx->executer("CREATE TRIGGER refus BEFORE INSERT ON SEJOUR BEGIN SELECT RAISE(ABORT, 'refus'); END");
        QVERIFY(OutilsTest::ecrireOctets(f->chemin("cor.txt"), ligne("124", "A0003", "ADM124") + "\r\n"));
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)importer(f->chemin("cor.txt")));
        // Table2 still holds the first import's line, not the refused one.
        QCOMPARE(lignesDe(*f->cx, table2), QStringList{"123|A0001|ADM123"});
        QCOMPARE(lignesDe(*f->cx, "SELECT count(*) FROM SEJOUR WHERE IdSejour = '    124'"), QStringList{"0"});
    }

    void importerImpossible()
    {
        // A missing input file throws rather than returning a code.
        QVERIFY_THROWS_EXCEPTION(Erreur, (void)importer(f->chemin("absent.txt")));
        Class6 sansBase;
        sansBase.Connexion(Base::chaineConnexion(f->chemin("absente.mdb")));
        // -1 when the database cannot be opened, -1 for an absent table, and 0 for a table that
        // exists.
        QCOMPARE(sansBase.TestTblExist("SEJOUR"), -1);
        Class6 service;
        service.Connexion(f->chaine());
        QCOMPARE(service.TestTblExist("SEJOUR"), 0);
        QCOMPARE(service.TestTblExist("Table9"), -1);
    }
};

QTEST_GUILESS_MAIN(TestClass6)
#include "tst_Class6.moc"
