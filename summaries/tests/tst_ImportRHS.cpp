/*
 * Tests the import of grouped RHS lines through ImportRHS::Import_Fic_Sejour, either directly or
 * through Class1. Each test builds a Programme with a temporary program folder and database,
 * writes lines made with the LignesTest helpers into a file, imports it, then checks the result
 * code, reason and counts, the text report and the SEJOUR, MVT and RHS rows. Mode 0 with method 3
 * is a file import; modes 1 and 2 are the entry form's saves as new and as correction, and only
 * these read the grouping counters and the year and administrative number arguments. The file path
 * passed in is an in-out argument that the import rewrites, so tests keep a copy when they import
 * the same file twice.
 */
#include "LignesTest.h"

#include "Avis.h"
#include "BaseCatalogue.h"
#include "Class1.h"
#include "ExecutionGroupage.h"
#include "ImportRHS.h"
#include "LigneRHS.h"
#include "LignesImport.h"

#include <QTest>

using namespace LignesTest;
using FormatsRHS::Format;

// Lets RaisonImport be used as a QTest data column.
Q_DECLARE_METATYPE(RaisonImport)

namespace {

// The mixed file: every format, with the cases each block must judge.
QStringList fichierMixte()
{
    using namespace FormatsRHS;
    // sej sets only the stay number; avec takes its first Changes by value and appends the others,
    // so the lists it combines are left unchanged.
    const auto sej = [](int n) { return Changes{{IdSejour, QString::number(n)}}; };
    const auto avec = [](Changes c, const Changes& plus) {
        c += plus;
        return c;
    };
    // The order of this list gives the line numbers in the report: 2 has a finality code made only
    // of digits, 8 is MB4 in 2006, 10 is written ungrouped, 11 has an unknown format header, and
    // 13 is cut to 200 characters.
    return {
        groupee(Format::M01, QStringLiteral("102001"), avec(sej(1), {{Identifiant, QStringLiteral(" ADM1")}})),
        groupee(Format::M01, QStringLiteral("102001"),
                avec(sej(2), {{CodeP, QStringLiteral("12345")}, {Identifiant, QStringLiteral(" ADM2")}})),
        groupee(Format::M02, QStringLiteral("102002"), sej(3)),
        groupee(Format::M03, QStringLiteral("102002"), sej(4)),
        groupee(Format::M03, QStringLiteral("102003"), sej(5)),
        groupee(Format::M04, QStringLiteral("102007"), sej(6)),
        groupee(Format::M04, QStringLiteral("102008"), sej(7)),
        groupee(Format::M04, QStringLiteral("102006"), sej(8), QStringLiteral("MB4")),
        groupee(Format::M04, QStringLiteral("102007"), sej(9), QStringLiteral("MB4")),
        ecrire(Format::M02, valeurs(Format::M02, QStringLiteral("102002"), sej(10))),
        groupee(Format::M02, QStringLiteral("102002"), sej(11), QStringLiteral("M19")),
        groupee(Format::M02, QStringLiteral("102002"), avec(sej(12), {{Identifiant, QStringLiteral("O'BRIEN")}})),
        groupee(Format::M04, QStringLiteral("102007"), sej(13)).left(200),
    };
}

// The patient identifier, padded with blanks to twenty characters.
const QString kPatient = QStringLiteral("P001").leftJustified(20);

// The program folder with the stand-in grouping program in Kz34, the grouping folder of the weeks of 2008, and
// the demonstration catalogue.
struct AvecTelbun : Programme
{
    // Copies every built file of the grouping program into the Kz34 function folder, points the
    // "Tables" setting at it, sets the FINESS, replaces the CIM database with the delivered one,
    // and stores the patient kPatient. A failed QVERIFY returns from the constructor at that step.
    AvecTelbun()
    {
        const QDir construit(QStringLiteral(VANTOR_PROGRAM_DIR "/Groupage/Kz34"));
        for (const QString& f : construit.entryList(QDir::Files))
            QVERIFY(QFile::copy(construit.filePath(f), fonction(QStringLiteral("Kz34")) + QLatin1Char('/') + f));
        reglage("Tables", fonction(QStringLiteral("Kz34")));
        ecrire("Etablissement", "Finess", QStringLiteral("123456789"));
        QFile::remove(cim);
        QVERIFY(QFile::copy(QStringLiteral(VANTOR_LIVRAISON_DIR "/Bd/Cim.mde"), cim));
        patient(kPatient, QStringLiteral("NOM"), QStringLiteral("Prénom"), QStringLiteral("01011950"), 2,
                QStringLiteral("75001"), 0);
    }
};

// The stay and movement of the entry form: a stay of activity type 5, not stored yet.
FicheSM ficheSM()
{
    // A stay of type 5 with an entry date and no exit. The administrative number is right-aligned
    // to twenty characters, and the same value is later passed to the import as the stay's number.
    FicheSM sm;
    sm.TypeActiv = QStringLiteral("5");
    sm.NumAdminSejour = QStringLiteral("2008000042").rightJustified(20);
    sm.IdSejour = QStringLiteral("     42");
    sm.Um = QStringLiteral("U1  ");
    sm.DateEnt = QStringLiteral("07012008");
    sm.ModeEnt = QStringLiteral("8");
    sm.Provenance = QStringLiteral("1");
    return sm;
}

// A summary of the week of 14/01/2008 (week 03 of 2008).
FicheRHS ficheRHS()
{
    // Jours, Tmp and Dependance are read from index 1. Days 1 to 5 are present and 6 and 7 absent;
    // minutes run 5, 10, up to 60; the six dependence scores are 2, 2, 3, 3, 2, 2.
    FicheRHS r;
    r.Catalogue = QStringLiteral("2");
    r.Lundi = QStringLiteral("14/01/2008");
    for (int i = 1; i <= 7; ++i)
        r.Jours[i] = i <= 5 ? 1 : 0;
    r.Code[1] = QStringLiteral("Z501");
    r.Code[2] = QStringLiteral("I639");
    r.Code[3] = QStringLiteral("I10");
    r.Diag[1] = QStringLiteral("R11");
    for (int i = 1; i <= 12; ++i)
        r.Tmp[i] = static_cast<std::int16_t>(5 * i);
    const int dep[] = {2, 2, 3, 3, 2, 2};
    for (int i = 1; i <= 6; ++i)
        r.Dependance[i] = static_cast<std::uint8_t>(dep[i - 1]);
    r.FauteuilR = 2;
    r.TypeActiv = QStringLiteral("5");
    return r;
}

// Builds and groups the summary as the entry form saves it: the grouped file of the work folder.
QString grouper(const Programme& p, FicheRHS& r)
{
    // The line is built with type "5" and year "2008", then grouped for 2008. grp receives the
    // path of the grouped file.
    FicheSM sm = ficheSM();
    const QString ligne =
        Module6::ConstruireLigneRHS(p.chaine(), r, sm, kPatient, QStringLiteral("5"), QStringLiteral("2008"));
    InterlocuteurTest i;
    QString grp, fichier, cmc, ghj, codeRet;
    // QCOMPARE returns from the function it is in; wrapping it in a void lambda keeps that return
    // out of this QString function.
    [&] {
        QCOMPARE(Module6::ExecuterGroupage(QStringLiteral("2008"), ligne, grp, i, fichier, 1, 0, cmc, ghj, codeRet), 0);
    }();
    return grp;
}

// Every column of the stored summary, by name.
QVariantMap stocke(const Programme& p, const QString& idMvt, const QString& numSem)
{
    // Returns an empty map when the movement has no row for that week, so comparing maps also
    // catches a missing row.
    QSqlQuery q = p.cx->executer(QStringLiteral("SELECT * FROM RHS WHERE IdMvt = ? AND NumSem = ?"), {idMvt, numSem});
    QVariantMap m;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
    return m;
}

} // namespace

class TestImportRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Avis::effacer() is called after every test function.
    void cleanup() { Avis::effacer(); }

    // Every block with its count, its layout and its rejections; the report to the byte, the rows as cut.
    void mixte()
    {
        // Only patient P001 exists and no stay, so every good line is left out as a stay absent
        // from the database.
        Programme p;
        p.patient(QStringLiteral("P001"), QStringLiteral("NOM"), QStringLiteral("Prénom"), QStringLiteral("01011950"),
                  1, QStringLiteral("75001"), 0);
        QString fichier = p.fichier(fichierMixte());
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        // Work tables of an earlier import are left behind by the one before.
        p.cx->executer(QStringLiteral("CREATE TABLE Table2 (F1 TEXT)"));
        // A file import, mode 0 with method 3.
        const ResultatImport r = service.Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.code, qint16(0));
        // Through Class1, the in-out path comes back as the bare copy name, not a full path.
        QCOMPARE(fichier, QStringLiteral("$rhs.grp.txt"));
        // The ungrouped line carries no FINESS at 13: asked, and the default goes on.
        QCOMPARE(i.questions.size(), size_t(1));
        QCOMPARE(i.questions[0].texte,
                 QStringLiteral("1 RHS avec FINESS différent de celui de la base\r\nVérifier la valeur du FINESS dans "
                                "le menu 'Préférences' du logiciel.\r\n\r\nContinuer l'importation ?"));
        QCOMPARE(i.questions[0].titre, QStringLiteral("Information"));
        QCOMPARE(i.questions[0].icone, Icone::Information);
        const QStringList attendu = {
            QStringLiteral("[Import Fichier vers Table]"),
            QStringLiteral("Nbr_RHS_Type(M11)=2"),
            QStringLiteral("Prb >> IPP:ADM2, n°SSR:2, NumSem:102001"),
            QStringLiteral("Nbr_RHS_Type(M12/M13)=4"),
            QStringLiteral("Prb >> IPP:") + fichierMixte()[9].mid(32, 20) + QStringLiteral(", n°SSR:") +
                fichierMixte()[9].mid(24, 7) + QStringLiteral(", NumSem:") + fichierMixte()[9].mid(86, 6),
            QStringLiteral("Prb >> IPP:ADM12               , n°SSR:     11, NumSem:102002"),
            QStringLiteral("Nbr_RHS_Type(M14/MB4)=5"),
            QStringLiteral("Prb >> IPP:ADM12               , n°SSR:     13, NumSem:102007"),
            QString(),
            QStringLiteral("Total_RHS_Correct=8"),
            QString(),
            QStringLiteral("Total_RHS_M14 mais pas 2007=2"),
            QStringLiteral("Total_RHS avec FINESS différent entre FICHIER et BASE=1"),
            QStringLiteral("[Import Table vers Table]"),
            QStringLiteral("Patient_Concerne=0"),
            QStringLiteral("Sejour_Trouve=0"),
            QStringLiteral("Mouvement_Trouve=0"),
            QStringLiteral("Rhs_Trouve=0"),
            // Every line not stored, with its number in the file, its stay, its week and why.
            QStringLiteral("[Lignes refusées]"),
            QStringLiteral("Fichier=") + p.temp() + QStringLiteral("/$rhs.grp"),
            QStringLiteral("Ligne 2, séjour 2, semaine 102001 : code de finalité (CodeP) « 12345 » fait de chiffres "
                           "seuls."),
            QStringLiteral("Ligne 8, séjour 8, semaine 102006 : format MB4 pour une semaine de 2006 : seules les "
                           "semaines de 2007 sont prises."),
            QStringLiteral("Ligne 10, séjour 10, semaine 102002 : ligne non groupée (format « M02 » en positions 10 "
                           "à 12)."),
            QStringLiteral("Ligne 11, séjour 11, semaine 102002 : format « M19 » inconnu en positions 10 à 12."),
            QStringLiteral("Ligne 13, séjour 13, semaine 102007 : Ligne trop courte : 200 caractères, 355 au moins "
                           "attendus."),
            QStringLiteral("Total_Lignes_Refusees=5"),
            // The good lines whose stay the database does not hold, named as well.
            QStringLiteral("[Lignes écartées]"),
            QStringLiteral("Fichier=") + p.temp() + QStringLiteral("/$rhs.grp"),
            QStringLiteral("Ligne 1, séjour 1, semaine 102001 : séjour absent de la base."),
            QStringLiteral("Ligne 3, séjour 3, semaine 102002 : séjour absent de la base."),
            QStringLiteral("Ligne 4, séjour 4, semaine 102002 : séjour absent de la base."),
            QStringLiteral("Ligne 5, séjour 5, semaine 102003 : séjour absent de la base."),
            QStringLiteral("Ligne 6, séjour 6, semaine 102007 : séjour absent de la base."),
            QStringLiteral("Ligne 7, séjour 7, semaine 102008 : séjour absent de la base."),
            QStringLiteral("Ligne 9, séjour 9, semaine 102007 : séjour absent de la base."),
            QStringLiteral("Ligne 12, séjour 12, semaine 102002 : séjour absent de la base."),
            QStringLiteral("Total_Lignes_Ecartees=8"),
        };
        // p.rapport() reads the report lines back; the next check compares the report file's bytes
        // with the ANSI encoding of the same lines.
        QCOMPARE(p.rapport(), attendu);
        QCOMPARE(OutilsTest::lireOctets(p.temp() + QStringLiteral("/$rhs.err")), *Ansi::encoderLignes(attendu));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(0));
        // A file's rows are stored as they are finished: no work table is left, not even an earlier import's.
        for (const QString& table : {QStringLiteral("Table1"), QStringLiteral("Table2"), QStringLiteral("Table3")})
            QVERIFY2(!BaseCatalogue::tableExiste(*p.cx, table), qPrintable(table));

        // Thirteen lines: five refused and eight left out, so none stored.
        QCOMPARE(r.stockes, qint64(0));
        QCOMPARE(r.refusees, qint64(5));
        QCOMPARE(r.ecartees, qint64(8));
        // The same lines saved from the entry form go through the same cut and finishing into Table2, in the file's
        // order.
        QString autre = p.fichier(fichierMixte());
        (void)service.Import_Fic_Sejour(autre, 1, 1, {}, {});
        QCOMPARE(p.lignes(QStringLiteral("SELECT * FROM Table2 ORDER BY rowid")),
                 *Ansi::lireLignes(QStringLiteral(VANTOR_TEST_DATA "/mixte.table2")));
    }

    // A row of each block is judged on its own cut, and on what the export could write back: the first reason
    // that holds is given (empty: the line is taken).
    void rejet_data()
    {
        using namespace FormatsRHS;
        // Each row pairs a line with the start of the reason expected; an empty reason means the
        // line is taken.
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QString>("motif");
        const QString semaine = QStringLiteral("102008");
        // An M04 line of week 102008 with default fields; avec builds the same line with some
        // fields changed.
        const QString m14 = groupee(Format::M04, semaine);
        const auto avec = [&semaine](const Changes& c) { return groupee(Format::M04, semaine, c); };
        QTest::newRow("acceptee") << m14 << QString();
        QTest::newRow("code_lettre_puis_chiffres") << avec({{CodeP, "A123"}}) << QString();
        QTest::newRow("code_chiffres") << avec({{CodeP, "1234"}}) << "code de finalité (CodeP) « 1234 » fait";
        QTest::newRow("code_blanc") << avec({{CodeP, QString()}}) << "code de finalité (CodeP) absent.";
        QTest::newRow("six_jours") << avec({{Jours, "111110"}}) << "jours de présence « 111110  »";
        QTest::newRow("jours_2") << avec({{Jours, "1111102"}}) << "jours de présence « 1111102 »";
        // Blanks the two characters of the act count, at offset 342 after the 12 characters that
        // precede the layout. Row m11_nbactes_blanc does the same at offset 203 of the M01 layout,
        // and "99" is refused as well.
        QTest::newRow("nbactes_blanc") << remplacer(m14, 12 + 342, "  ") << "Nombre d'actes illisible";
        QTest::newRow("m11_nbactes_blanc")
            << remplacer(groupee(Format::M01, "102001"), 12 + 203, "  ") << "Nombre d'actes illisible";
        QTest::newRow("nbactes_99") << remplacer(m14, 12 + 342, "99") << "Nombre d'actes illisible : « 99 »";
        QTest::newRow("non_groupee_m02") << ecrire(Format::M02, valeurs(Format::M02, "102002"))
                                         << "ligne non groupée (format « M02 »";
        QTest::newRow("format_inconnu") << groupee(Format::M02, "102002", {}, "M19") << "format « M19 » inconnu";
        // A header naming another grouped format is refused, while the right format in lowercase
        // is taken.
        QTest::newRow("entete_d_un_autre_format")
            << groupee(Format::M03, "102004", {}, "M12") << "Le format groupé « M12 » ne correspond pas";
        QTest::newRow("m13_minuscules") << groupee(Format::M03, "102004", {}, "m13") << QString();
        QTest::newRow("ligne_courte") << m14.left(300) << "Ligne trop courte";
        // Letters after the acts make the line too long; forty trailing blanks do not.
        QTest::newRow("caracteres_apres_actes") << m14 + "ABCDE"
                                                << "Ligne trop longue";
        QTest::newRow("blancs_apres_actes") << m14 + QString(40, u' ') << QString();
        // "É" written by a program in UTF-8 takes two characters and shifts every field after it.
        QTest::newRow("utf8")
            << avec({{CodeP, QString::fromUtf8("É501")}}).replace(QString::fromUtf8("É"), QString::fromUtf8("Ã‰"))
            << "Nombre d'actes illisible";
        // A control character is refused, and the reason names its position.
        QTest::newRow("controle") << remplacer(m14, 101, QStringLiteral("\x01"))
                                  << "Caractère de contrôle en position 101";
        // Weeks 00 and 54 never exist. Week 53 exists in 2004 but not in 2007, and a year with a
        // letter in it is refused like a missing week.
        QTest::newRow("semaine_00") << groupee(Format::M04, "002007") << "semaine « 002007 » inexistante";
        QTest::newRow("semaine_54") << groupee(Format::M04, "542007") << "semaine « 542007 » inexistante";
        QTest::newRow("semaine_53_annee_de_52") << groupee(Format::M04, "532007") << "semaine « 532007 » inexistante";
        QTest::newRow("semaine_53_annee_de_53") << groupee(Format::M04, "532004") << QString();
        QTest::newRow("annee_illisible") << groupee(Format::M04, "0120X7") << "semaine « 0120X7 » inexistante";
        QTest::newRow("sejour_lettre") << avec({{IdSejour, "12A"}}) << "numéro de séjour «     12A »";
        QTest::newRow("type_activite_blanc") << avec({{TypeActiv, QString()}}) << "type d'activité «   »";
        QTest::newRow("dependance_lettre") << avec({{Dependance, "22A322"}}) << "dépendance « 22A322 »";
        QTest::newRow("dependance_cinq") << avec({{Dependance, "22222"}}) << "dépendance « 22222  »";
        QTest::newRow("fauteuil_blanc") << avec({{FauteuilR, QString()}}) << "fauteuil roulant «   »";
        // Tmp1 + 3 is the fourth time field, which the reason names TmpCardio. A blank inside its
        // digits makes it unreadable.
        QTest::newRow("temps_troue") << avec({{Tmp1 + 3, "1 2"}}) << "temps TmpCardio «  1 2 »";
        QTest::newRow("code_retour_lettre") << avec({{CodeRet, "A1"}}) << "code retour du groupage « A1 »";
        QTest::newRow("ghj_lettre") << avec({{Ghj, "1A3"}}) << "groupe (GHJ) « 1A3 »";
        // A line with blank CMC, GHJ and return code is taken as it is.
        QTest::newRow("sans_groupage") << avec({{Cmc, QString()}, {Ghj, QString()}, {CodeRet, QString()}}) << QString();
        // A CdAM week before 2002 goes out with codes of six characters.
        QTest::newRow("code_large_avant_2002") << groupee(Format::M02, "102001", {{CodeP, "Z5012345"}})
                                               << "code CodeP « Z5012345 » : six caractères au plus";
        // The same eight-character code is accepted in the M03 layout for 2001.
        QTest::newRow("code_large_ccam_avant_2002")
            << groupee(Format::M03, "102001", {{CodeP, "Z5012345"}}) << QString();
    }
    void rejet()
    {
        QFETCH(QString, ligne);
        QFETCH(QString, motif);
        using LignesImport::Bloc;
        // Each line is offered to every block in turn. Every block that takes it cuts and judges
        // it, and exactly one block must take it.
        const Bloc blocs[] = {Bloc::M11, Bloc::M12M13, Bloc::M14MB4};
        int pris = 0;
        for (const Bloc b : blocs) {
            if (!LignesImport::prend(b, ligne))
                continue;
            ++pris;
            LignesImport::Rangee r = LignesImport::decouper(ligne, b);
            const QString obtenu = LignesImport::juger(ligne, r);
            // On failure, the message shows the reason actually obtained.
            QVERIFY2(motif.isEmpty() ? obtenu.isEmpty() : obtenu.startsWith(motif), qPrintable(obtenu));
            // The acts taken are those of the act count, whatever follows them.
            if (obtenu.isEmpty()) {
                // For an accepted line, the acts column must hold the act count times the act
                // width of the line's format. The line is uppercased first so that the lowercase
                // "m13" header still reads.
                const auto lue = FormatsRHS::lire(ligne.toUpper());
                QCOMPARE(r[LignesImport::Actes].size(),
                         lue->nbActes() * FormatsRHS::disposition(lue->format()).largeurActe);
            }
        }
        QCOMPARE(pris, 1);
    }

    // The counters of the grouping run decide for the entry form's saves; a file import never reads them.
    void compteurs_data()
    {
        // Each row gives the import mode and method, the blocking and format counters written for
        // the grouping run, and the code, reason and number of stored rows expected.
        QTest::addColumn<int>("iMode");
        QTest::addColumn<int>("iMethode");
        QTest::addColumn<int>("bloq");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("code");
        QTest::addColumn<RaisonImport>("raison");
        QTest::addColumn<int>("stockes");
        QTest::newRow("un_lu_sans_erreur") << 1 << 1 << 0 << 0 << 1 << RaisonImport::Aucune << 1;
        QTest::newRow("bloquante") << 1 << 1 << 1 << 0 << 0 << RaisonImport::Compteurs << 0;
        // The bridge takes a blocking error that is a format error for a success; these counters do not.
        QTest::newRow("bloquante_de_format") << 1 << 1 << 1 << 1 << 0 << RaisonImport::Compteurs << 0;
        // A file import with a blocking counter still stores its line, because file imports never
        // read the counters.
        QTest::newRow("fichier_sans_compteurs") << 0 << 3 << 1 << 0 << 0 << RaisonImport::Aucune << 1;
    }
    void compteurs()
    {
        QFETCH(int, iMode);
        QFETCH(int, iMethode);
        QFETCH(int, bloq);
        QFETCH(int, form);
        QFETCH(int, code);
        QFETCH(RaisonImport, raison);
        QFETCH(int, stockes);
        Programme p;
        p.patient(QStringLiteral("ADM12"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        // Stay 12 belongs to patient ADM12 and has ADM12 as its administrative number, which is
        // also the number passed to the import below.
        p.sejourDe(QStringLiteral("ADM12"), 12, 1, QStringLiteral("ADM12"));
        // Writes the counters in the Kz34 function folder; the first value is 1 in every row.
        p.compteurs(p.fonction(QStringLiteral("Kz34")), 1, bloq, form);
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("102008"))});
        InterlocuteurTest i;
        const ResultatImport r =
            ImportRHS(p.chaine(), i)
                .Import_Fic_Sejour(fichier, iMode, iMethode, QStringLiteral("2007"), QStringLiteral("ADM12"));
        QCOMPARE(r.code, qint16(code));
        QCOMPARE(r.raison, raison);
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(stockes));
        if (raison == RaisonImport::Compteurs) {
            // Stopped before anything was parsed: no report, and the copy's whole path.
            QVERIFY(!QFile::exists(p.temp() + QStringLiteral("/$rhs.err")));
            QCOMPARE(fichier, p.temp() + QStringLiteral("/$rhs.grp.txt"));
        } else {
            QCOMPARE(p.rapport().first(), QStringLiteral("[Import Fichier vers Table]"));
        }
    }

    // A file import into a database without patients parses nothing; the last report is gone.
    void sansPatient()
    {
        Programme p;
        // An old report is left in place, to check that it is removed.
        QVERIFY(Ansi::ecrireLignes(p.temp() + QStringLiteral("/$rhs.err"), {QStringLiteral("listing du groupage")}));
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("102008"))});
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        // With no patient, the code is 3, a single information message is shown, the old report is
        // deleted, and no work table is created.
        QCOMPARE(r.code, qint16(3));
        QCOMPARE(i.messages.size(), size_t(1));
        QCOMPARE(i.messages[0].texte, QStringLiteral("0 patient présent dans la Base."));
        QCOMPARE(i.messages[0].titre, QStringLiteral("Information"));
        QCOMPARE(i.messages[0].icone, Icone::Information);
        QVERIFY(!QFile::exists(p.temp() + QStringLiteral("/$rhs.err")));
        QVERIFY(!BaseCatalogue::tableExiste(*p.cx, QStringLiteral("Table1")));
    }

    // The report stands beside the input, named from the file's own name only.
    void cheminRapport_data()
    {
        // Only the last suffix of the file name is replaced by ".err": "a.b.txt" becomes
        // "a.b.err", a name with no suffix gets ".err" added, and a dot in the folder name is
        // ignored.
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("rapport");
        QTest::newRow("grp") << "/t/$rhs.grp"
                             << "/t/$rhs.err";
        QTest::newRow("deux_points") << "/t/a.b.txt"
                                     << "/t/a.b.err";
        QTest::newRow("sans_point") << "/t/rhs"
                                    << "/t/rhs.err";
        QTest::newRow("point_du_dossier") << "/t.d/rhs"
                                          << "/t.d/rhs.err";
    }
    void cheminRapport()
    {
        QFETCH(QString, fichier);
        QFETCH(QString, rapport);
        QCOMPARE(ImportRHS::cheminRapport(fichier), rapport);
    }

    // A missing file is a failure told by its reason, not an empty import.
    void fichierAbsent()
    {
        Programme p;
        p.patient(QStringLiteral("P1"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        QString fichier = p.temp() + QStringLiteral("/absent.grp");
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        // A missing input gives code -1 with reason Echec, and the error text names the file.
        QCOMPARE(r.code, qint16(-1));
        QCOMPARE(r.raison, RaisonImport::Echec);
        QVERIFY2(r.erreur.contains(QStringLiteral("absent.grp")), qPrintable(r.erreur));
    }

    // By stay: an unknown stay is not stored, a new week joins its stored movement, a stored week is left as
    // it is, a new movement is added; the file again stores nothing and finds the same patient.
    void parSejour()
    {
        using namespace FormatsRHS;
        Programme p;
        // Gives patient and stay 12 of type 1. The movement of unit U1 entering on 07/01/2008
        // holds week 022008 with grouping results 09, 999 and 00.
        p.patientEtSejour12();
        const QString mvt = p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                        QStringLiteral(" "), QString(), QString(), QString());
        p.resume(mvt, QStringLiteral("022008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                 QStringLiteral("00"));
        const Changes type5 = {{TypeActiv, QStringLiteral("5")}};
        // Four lines: an unknown stay, a new week of type 5 for U1, the week already stored, and a
        // new week in unit U2.
        QString fichier = p.fichier({
            groupee(Format::M04, QStringLiteral("032008"), {{IdSejour, QStringLiteral("99")}}),
            groupee(Format::M04, QStringLiteral("032008"), type5),
            groupee(Format::M04, QStringLiteral("022008"), type5),
            groupee(Format::M04, QStringLiteral("042008"),
                    {{TypeActiv, QStringLiteral("5")}, {Um, QStringLiteral("U2")}}),
        });
        // The import rewrites fichier, so the original path is kept for the second run.
        const QString grp = fichier;
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        const QString ecartees = QStringLiteral("[Lignes écartées]|Fichier=") + p.temp() + QStringLiteral("/$rhs.grp|");
        // Two movements and two summaries are stored, the stay's type change from 1 to 5 gets its
        // own section, and the unknown stay and the stored week are left out.
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Import Table vers Table]"))).join(u'|'),
                 QStringLiteral("[Import Table vers Table]|Patient_Concerne=1|Sejour_Trouve=1|Mouvement_Trouve=2|"
                                "Rhs_Trouve=2|[Séjours changés de type d'activité]|Séjour 12, type d'activité 1 "
                                "devenu 5.|Total_Sejours_Changes=1|") +
                     ecartees +
                     QStringLiteral("Ligne 1, séjour 99, semaine 032008 : séjour absent de la base.|"
                                    "Ligne 3, séjour 12, semaine 022008 : semaine déjà enregistrée dans la base pour "
                                    "ce mouvement.|Total_Lignes_Ecartees=2"));
        QCOMPARE(
            p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?"), {DossierProgramme::sejour(12)}),
            qint64(5));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM SEJOUR")), qint64(1));
        const QString mvt2 = p.idMvt(12, QStringLiteral("U2"), QStringLiteral("07012008"), QStringLiteral("8"),
                                     QStringLiteral(" "), QString(), QString(), QString(), QStringLiteral("5"));
        // The new U2 movement's key is built with type "5". Its exit fields are stored blank,
        // while the movement created by the fixture has them null.
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, "
                                         "Destination, Opt2 FROM MVT ORDER BY Um")),
                 QStringList({mvt + QStringLiteral("|     12|U1  |07012008|8| |<null>|<null>|<null>|<null>"),
                              mvt2 + QStringLiteral("|     12|U2  |07012008|8| |        | | |<null>")}));
        // The stored week keeps its grouping result; the new ones hold the line's, numbers as numbers.
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, NumSem, Cmc, Ghj FROM RHS ORDER BY IdRhs")),
                 QStringList({mvt + QStringLiteral("|022008|09|999"), mvt + QStringLiteral("|032008|01|123"),
                              mvt2 + QStringLiteral("|042008|01|123")}));
        // Dependance is stored as an integer and TypeActiv as text. Diagnoses are padded to eight
        // characters, and the reserved zone holds three blanks.
        QCOMPARE(
            p.lignes(QStringLiteral("SELECT typeof(Dependance), Dependance, TmpSenso, TmpBalneo, NbActes, "
                                    "Catalogue, typeof(TypeActiv), TypeActiv, Diag1, Diag6, Diag20, ZoneReservee, "
                                    "Actes FROM RHS WHERE NumSem = '032008'")),
            QStringList({QStringLiteral("integer|223322|5|55|1|2|text|5|R11     |        |        |   |ZZQK0020")}));

        // Re-importing finds nothing new: all three good lines are left out as already stored, and
        // the count stays at three.
        fichier = grp;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        const QString dejaLa = QStringLiteral(" : semaine déjà enregistrée dans la base pour ce mouvement.|");
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Import Table vers Table]"))).join(u'|'),
                 QStringLiteral("[Import Table vers Table]|Patient_Concerne=1|Sejour_Trouve=0|Mouvement_Trouve=0|"
                                "Rhs_Trouve=0|") +
                     ecartees + QStringLiteral("Ligne 1, séjour 99, semaine 032008 : séjour absent de la base.|") +
                     QStringLiteral("Ligne 2, séjour 12, semaine 032008") + dejaLa +
                     QStringLiteral("Ligne 3, séjour 12, semaine 022008") + dejaLa +
                     QStringLiteral("Ligne 4, séjour 12, semaine 042008") + dejaLa +
                     QStringLiteral("Total_Lignes_Ecartees=4"));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(3));
    }

    // Our exports write the administrative stay number left-aligned, other files right-aligned: both find it.
    void numeroAdministratif_data()
    {
        // The same number left-aligned or right-aligned to twenty characters is stored; another
        // number is not.
        QTest::addColumn<QString>("identifiant");
        QTest::newRow("a_gauche") << QStringLiteral("ADM12");
        QTest::newRow("a_droite") << QStringLiteral("ADM12").rightJustified(20);
        QTest::newRow("autre") << QStringLiteral("ADM13");
    }
    void numeroAdministratif()
    {
        QFETCH(QString, identifiant);
        Programme p;
        p.patientEtSejour12();
        QString fichier =
            p.fichier({groupee(Format::M04, QStringLiteral("032008"), {{FormatsRHS::Identifiant, identifiant}})});
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")),
                 qint64(identifiant.trimmed() == QLatin1String("ADM12") ? 1 : 0));
    }

    // A row that cannot be stored is left out alone and named; the others are stored.
    void refus()
    {
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        // The same week twice with another content: the first is stored, the second refused.
        QString fichier =
            p.fichier({groupee(Format::M04, QStringLiteral("032008")),
                       groupee(Format::M04, QStringLiteral("032008"), {{Dependance, QStringLiteral("111111")}}),
                       groupee(Format::M04, QStringLiteral("042008"), {{Dependance, QStringLiteral("22A322")}}),
                       groupee(Format::M04, QStringLiteral("052008"))});
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.stockes, qint64(2));
        QCOMPARE(r.refusees, qint64(2));
        const QStringList rapport = p.rapport();
        QCOMPARE(rapport.mid(rapport.indexOf(QStringLiteral("Rhs_Trouve=3"))),
                 QStringList({"Rhs_Trouve=3", "[Lignes refusées]", "Fichier=" + p.temp() + "/$rhs.grp",
                              "Ligne 2, séjour 12, semaine 032008 : la même semaine du même mouvement est déjà prise "
                              "à la ligne 1.",
                              "Ligne 3, séjour 12, semaine 042008 : dépendance « 22A322 » : six chiffres attendus.",
                              "Total_Lignes_Refusees=2"}));
        // A refused row takes no number.
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdRhs || ' ' || NumSem FROM RHS ORDER BY IdRhs")),
                 QStringList({"1 032008", "2 052008"}));
    }

    // A line is keyed as the stay card keys its movement, from the activity type its stay has after the import: a
    // type that carries no movement dates gives keys without them. A file that changes whether the stay's keys carry
    // dates gives its movements and summaries the keys of the new type when one of its weeks is stored; a stay
    // whose keys cannot change is left as it was and its lines are refused. Re-importing what the stay holds never
    // adds a movement, whatever key an older database gave it. A stored movement is written "U1 <sorte> <weeks>";
    // a line of the file "<type> <week>", with the entry date 07/01/2008, mode 8.
    void typeDuSejour_data()
    {
        QTest::addColumn<int>("typeStocke");
        QTest::addColumn<QStringList>("mouvements");
        QTest::addColumn<QStringList>("lignes");
        QTest::addColumn<int>("typeApres");
        QTest::addColumn<QStringList>("mvt"); // Um|DateEnt|the key after the stay and unit, trimmed
        QTest::addColumn<QStringList>("rhs"); // NumSem|the key after the stay and unit, trimmed
        QTest::addColumn<QString>("refus");   // the reason every refused line is given
        QTest::addColumn<int>("refusees");
        QTest::addColumn<int>("ecartees");
        // The entry date followed by the entry mode, as the key holds them after the stay and
        // unit.
        const QString datee = QStringLiteral("070120088");
        // From type 1 to 2: the dated key and its dates are dropped, both weeks end up under the
        // key without dates, and the week already stored is left out.
        QTest::newRow("type_1_vers_2") << 1 << QStringList{"datee 022008"} << QStringList{"2 022008", "2 032008"} << 2
                                       << QStringList{"U1  ||"} << QStringList{"022008|", "032008|"} << QString() << 0
                                       << 1;
        // The only line is a week already stored. Nothing is stored, so the type stays 1 and the
        // keys keep their dates.
        QTest::newRow("type_1_vers_2_sans_semaine_nouvelle")
            << 1 << QStringList{"datee 022008 032008"} << QStringList{"2 022008"} << 1
            << QStringList{"U1  |07012008|" + datee} << QStringList{"022008|" + datee, "032008|" + datee} << QString()
            << 0 << 1;
        // Two dated movements of U1 would both get the same key without dates, so the change is
        // refused, the line is refused, and the type stays 1.
        QTest::newRow("type_1_vers_2_deux_mouvements_d_une_unite")
            << 1 << QStringList{"datee 022008", "autre"} << QStringList{"2 032008"} << 1
            << QStringList{"U1  |01012008|010120088", "U1  |07012008|" + datee} << QStringList{"022008|" + datee}
            << "le type d'activité 2 ne peut pas être donné au séjour (type 1 dans la base) : deux de ses mouvements "
               "de l'unité « U1 » auraient la même clé."
            << 1 << 0;
        // An older database with dates under a key without them: both lines match stored weeks, no
        // movement is added, and the dates stay.
        QTest::newRow("type_2_dates_sous_cle_vide")
            << 2 << QStringList{"dates_cle_vide 022008 032008"} << QStringList{"2 022008", "2 032008"} << 2
            << QStringList{"U1  |07012008|"} << QStringList{"022008|", "032008|"} << QString() << 0 << 2;
        // A type 2 stay whose movement has a dated key: the new week joins that dated movement.
        QTest::newRow("type_2_cle_datee") << 2 << QStringList{"datee 022008"} << QStringList{"2 022008", "2 032008"}
                                          << 2 << QStringList{"U1  |07012008|" + datee}
                                          << QStringList{"022008|" + datee, "032008|" + datee} << QString() << 0 << 1;
        // Lines of one unit one after the other, each going to the stored movement of its own dates.
        QTest::newRow("type_2_deux_cles_datees_d_une_unite")
            << 2 << QStringList{"datee", "autre"} << QStringList{"2 022008", "2 032008 01012008"} << 2
            << QStringList{"U1  |01012008|010120088", "U1  |07012008|" + datee}
            << QStringList{"022008|" + datee, "032008|010120088"} << QString() << 0 << 0;
        QTest::newRow("type_2_mouvement_nouveau")
            << 2 << QStringList{} << QStringList{"2 032008"} << 2 << QStringList{"U1  ||"} << QStringList{"032008|"}
            << QString() << 0 << 0;
        // Type 1 needs the movement's dates, and the undated movement has none, so both lines are
        // refused and the type stays 2.
        QTest::newRow("type_2_vers_1_dates_absentes")
            << 2 << QStringList{"vide 022008"} << QStringList{"1 022008", "1 032008"} << 2 << QStringList{"U1  ||"}
            << QStringList{"022008|"}
            << "le type d'activité 1 donne ses dates au mouvement, mais le mouvement de l'unité « U1 » du séjour n'a "
               "pas dans la base les dates de la ligne : donnez-les sur la fiche du séjour."
            << 2 << 0;
        // Dates held under a key without them let the stay become type 1, and its movement and
        // weeks are rekeyed with those dates.
        QTest::newRow("type_2_vers_1_dates_sous_cle_vide")
            << 2 << QStringList{"dates_cle_vide 022008"} << QStringList{"1 022008", "1 032008"} << 1
            << QStringList{"U1  |07012008|" + datee} << QStringList{"022008|" + datee, "032008|" + datee} << QString()
            << 0 << 1;
    }
    void typeDuSejour()
    {
        QFETCH(int, typeStocke);
        QFETCH(QStringList, mouvements);
        QFETCH(QStringList, lignes);
        QFETCH(int, typeApres);
        QFETCH(QStringList, mvt);
        QFETCH(QStringList, rhs);
        QFETCH(QString, refus);
        QFETCH(int, refusees);
        QFETCH(int, ecartees);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12(typeStocke);
        // The key of U1 built with type "2" and no dates.
        const QString sansDates =
            DossierProgramme::idMvt(12, QStringLiteral("U1  "), {}, {}, {}, {}, {}, {}, QStringLiteral("2"));
        for (const QString& m : mouvements) {
            const QStringList mots = m.split(u' ');
            QString cle;
            // "datee" and "autre" go through the fixture, entering on 07/01/2008 and 01/01/2008
            // with mode 8; any other word inserts a row directly under the key without dates.
            if (mots[0] == QLatin1String("datee") || mots[0] == QLatin1String("autre"))
                cle = p.mouvement(12, QStringLiteral("U1  "),
                                  mots[0] == QLatin1String("datee") ? QStringLiteral("07012008")
                                                                    : QStringLiteral("01012008"),
                                  QStringLiteral("8"), QStringLiteral(" "), QString(), QString(), QString());
            else {
                // Without dates as the card stores them, or with them under a key without them as older databases
                // hold them.
                const bool dates = mots[0] == QLatin1String("dates_cle_vide");
                cle = sansDates;
                p.cx->executer(QStringLiteral("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, "
                                              "DateSor, ModeSor, Destination) VALUES (?, ?, 'U1  ', ?, ?, ?, '', '', "
                                              "'')"),
                               {cle, DossierProgramme::sejour(12), dates ? QStringLiteral("07012008") : QString(""),
                                dates ? QStringLiteral("8") : QString(""), dates ? QStringLiteral(" ") : QString("")});
            }
            // The words after the first are the weeks stored under that movement.
            for (const QString& semaine : mots.mid(1))
                p.resume(cle, semaine, QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                         QStringLiteral("00"));
        }
        QStringList fichier;
        // "type week [entry date]"
        for (const QString& l : lignes) {
            const QStringList mots = l.split(u' ');
            Changes changes = {{TypeActiv, mots[0]}};
            if (mots.size() > 2)
                changes.append({DateEnt, mots[2]});
            fichier << groupee(Format::M04, mots[1], changes);
        }
        QString chemin = p.fichier(fichier);
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(chemin, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR")), qint64(typeApres));
        // substr(IdMvt, 12) skips the seven-character stay number and the four-character unit,
        // leaving the part of the key that changes with the type.
        QCOMPARE(p.lignes(QStringLiteral("SELECT Um, trim(coalesce(DateEnt, '')), trim(substr(IdMvt, 12)) FROM MVT "
                                         "ORDER BY IdMvt")),
                 mvt);
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem, trim(substr(IdMvt, 12)) FROM RHS ORDER BY NumSem")), rhs);
        QCOMPARE(r.refusees, qint64(refusees));
        QCOMPARE(r.ecartees, qint64(ecartees));
        // Every line named in the report, except those already stored, must end with the row's
        // refusal reason.
        for (const QString& l : p.rapport())
            if (l.startsWith(QStringLiteral("Ligne ")) && !l.contains(QStringLiteral("déjà enregistrée")))
                QVERIFY2(l.endsWith(QStringLiteral(" : ") + refus), qPrintable(l));
    }

    // A stay's weeks follow the type the file gives it: when that changes whether its movements carry dates, its
    // stored weeks of the other kind take it (from 2007 in their own domain, before 2007 the form 1 to 4), and so do
    // lines of the other kind stored under its keys. The report names each stay whose type changed, with the values
    // its movements lost and the weeks that changed type; the result counts these stays.
    void semainesDuSejour_data()
    {
        QTest::addColumn<int>("typeStocke");
        QTest::addColumn<bool>("datee");           // the stored movement of U1 holds its dates
        QTest::addColumn<QStringList>("semaines"); // week:type stored under it
        QTest::addColumn<QStringList>("lignes");   // "type week [unit]"
        QTest::addColumn<int>("typeApres");
        QTest::addColumn<QStringList>("types"); // week|type of every summary
        QTest::addColumn<QStringList>("section");
        const QString titre = QStringLiteral("[Séjours changés de type d'activité]");
        // The report line for a movement losing its entry date and mode when the stay's type stops
        // carrying them.
        const QString efface = QStringLiteral(" - mouvement de l'unité U1, effacés : date d'entrée 07/01/2007, mode "
                                              "d'entrée 8.");
        // Formats one report line for a stored week whose type changed.
        const auto semaine = [](const char* numSem, const char* avant, const char* apres) {
            return QStringLiteral(" - semaine %1 de l'unité U1 : type d'activité %2 devenu %3.")
                .arg(QLatin1String(numSem), QLatin1String(avant), QLatin1String(apres));
        };
        // From 5 to 3: the movement loses its dates, the 2007 weeks of type 5 become 7, the one of
        // type 1 becomes 3, and the new line is stored as type 3.
        QTest::newRow("5_vers_3") << 5 << true << QStringList{"022007:5", "032007:5", "042007:1"}
                                  << QStringList{"3 052007"} << 3
                                  << QStringList{"022007|7", "032007|7", "042007|3", "052007|3"}
                                  << QStringList{titre,
                                                 "Séjour 12, type d'activité 5 devenu 3 :",
                                                 efface,
                                                 semaine("022007", "5", "7"),
                                                 semaine("032007", "5", "7"),
                                                 semaine("042007", "1", "3"),
                                                 "Total_Sejours_Changes=1"};
        // In 2006 every stored week, whether of type 1 or 5, becomes 2.
        QTest::newRow("1_vers_2_en_2006") << 1 << true << QStringList{"102006:1", "112006:5"} << QStringList{"2 122006"}
                                          << 2 << QStringList{"102006|2", "112006|2", "122006|2"}
                                          << QStringList{titre,
                                                         "Séjour 12, type d'activité 1 devenu 2 :",
                                                         efface,
                                                         semaine("102006", "1", "2"),
                                                         semaine("112006", "5", "2"),
                                                         "Total_Sejours_Changes=1"};
        // From 3 to 5 the movement keeps its dates, so no erased values are listed. Weeks of types
        // 3 and 2 become 1, and a week of type 7 becomes 5.
        QTest::newRow("3_vers_5") << 3 << true << QStringList{"022007:3", "032007:7", "042007:2"}
                                  << QStringList{"5 052007 U2"} << 5
                                  << QStringList{"022007|1", "032007|5", "042007|1", "052007|5"}
                                  << QStringList{titre,
                                                 "Séjour 12, type d'activité 3 devenu 5 :",
                                                 semaine("022007", "3", "1"),
                                                 semaine("032007", "7", "5"),
                                                 semaine("042007", "2", "1"),
                                                 "Total_Sejours_Changes=1"};
        // No change of type gives no section and a count of zero.
        QTest::newRow("meme_type") << 1 << true << QStringList{"022007:1"} << QStringList{"1 032007"} << 1
                                   << QStringList{"022007|1", "032007|1"} << QStringList{};
    }
    void semainesDuSejour()
    {
        QFETCH(int, typeStocke);
        QFETCH(bool, datee);
        QFETCH(QStringList, semaines);
        QFETCH(QStringList, lignes);
        QFETCH(int, typeApres);
        QFETCH(QStringList, types);
        QFETCH(QStringList, section);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12(typeStocke);
        QString cle;
        if (datee) {
            cle = p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012007"), QStringLiteral("8"),
                              QStringLiteral(" "), QString(), QString(), QString());
        } else {
            cle = p.mouvementSansDates(12, QStringLiteral("U1  "));
        }
        for (const QString& w : semaines) {
            p.resume(cle, w.left(6), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                     QStringLiteral("00"));
            // Stores the week, then sets its type to the row's value; matching on NumSem alone
            // works because only one movement exists.
            p.cx->executer(QStringLiteral("UPDATE RHS SET TypeActiv = ? WHERE NumSem = ?"), {w.mid(7), w.left(6)});
        }
        QStringList fichier;
        for (const QString& l : lignes) {
            const QStringList mots = l.split(u' ');
            Changes changes = {{TypeActiv, mots[0]}};
            if (mots.size() > 2)
                changes.append({Um, mots[2]});
            fichier << groupee(Format::M04, mots[1], changes);
        }
        QString chemin = p.fichier(fichier);
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(chemin, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.stockes, qint64(lignes.size()));
        QCOMPARE(p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR")), qint64(typeApres));
        // Ordered by year, then week, by moving the year in front of the week number.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem, TypeActiv FROM RHS ORDER BY substr(NumSem, 3) || "
                                         "substr(NumSem, 1, 2)")),
                 types);
        QCOMPARE(r.sejoursChanges, qint64(section.isEmpty() ? 0 : 1));
        const QStringList rapport = p.rapport();
        const qsizetype debut = rapport.indexOf(QStringLiteral("[Séjours changés de type d'activité]"));
        // The section is compared where it starts, and it must follow the Rhs_Trouve line
        // directly.
        QCOMPARE(debut < 0 ? QStringList() : rapport.mid(debut, section.size()), section);
        if (debut >= 0)
            QVERIFY(rapport[debut - 1].startsWith(QStringLiteral("Rhs_Trouve=")));
    }

    // Only real activity types come in: 1 to 8, 5 to 8 from 2007 only, and 1 and 5 with the movement's entry date.
    // Any other line is refused and named, and changes nothing: neither the stay's type nor its movement's dates.
    void typesRefuses_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("semaine");
        QTest::addColumn<QString>("dateEnt");
        QTest::addColumn<QString>("motif");
        // Each row gives a type, a week, an entry date and the reason expected. Types 0 and 9 are
        // outside 1 to 8, and 6 in 2005 comes before 2007.
        QTest::newRow("type_0") << "0"
                                << "032008"
                                << "07012008"
                                << "type d'activité « 0 » inconnu : les types vont de 1 à 8.";
        QTest::newRow("type_9") << "9"
                                << "032008"
                                << "07012008"
                                << "type d'activité « 9 » inconnu : les types vont de 1 à 8.";
        QTest::newRow("type_6_en_2005") << "6"
                                        << "102005"
                                        << "07012008"
                                        << "type d'activité « 6 » pour une semaine de 2005 : n'existe pas avant 2007.";
        // Types 1 and 5 need a real calendar date: blanks, all zeros, 31 February or letters are
        // refused.
        QTest::newRow("type_5_sans_date")
            << "5"
            << "032008" << QString(8, u' ')
            << "type d'activité « 5 » sans date d'entrée du mouvement : les types 1 et 5 la portent.";
        // An entry date is a day of the calendar, as the export's judge wants it.
        QTest::newRow("type_1_date_nulle")
            << "1"
            << "032008"
            << "00000000"
            << "type d'activité « 1 » sans date d'entrée du mouvement : les types 1 et 5 la portent.";
        QTest::newRow("type_5_31_fevrier")
            << "5"
            << "032008"
            << "31022005"
            << "type d'activité « 5 » : la date d'entrée du mouvement « 31022005 » n'est pas une date.";
        QTest::newRow("type_5_lettres") << "5"
                                        << "032008"
                                        << "2005ABCD"
                                        << "type d'activité « 5 » : la date d'entrée du mouvement « 2005ABCD » n'est "
                                           "pas une date.";
    }
    void typesRefuses()
    {
        QFETCH(QString, type);
        QFETCH(QString, semaine);
        QFETCH(QString, dateEnt);
        QFETCH(QString, motif);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        // A dated movement of U1 holding week 022008, stored before the import.
        p.resume(p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                             QStringLiteral(" "), QString(), QString(), QString()),
                 QStringLiteral("022008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                 QStringLiteral("00"));
        // A snapshot of the stay rows and of each movement's key, date and mode. The zeros pad the
        // movement row to SEJOUR's column count, as UNION ALL needs.
        const QString avant = p.lignes(QStringLiteral("SELECT * FROM SEJOUR UNION ALL SELECT IdMvt || DateEnt || "
                                                      "ModeEnt, 0, 0, 0, 0 FROM MVT"))
                                  .join(u'/');
        QString chemin = p.fichier({groupee(Format::M04, semaine, {{TypeActiv, type}, {DateEnt, dateEnt}})});
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(chemin, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.stockes, qint64(0));
        QCOMPARE(r.refusees, qint64(1));
        // The refused line changes neither the stay nor the movement, and the one stored summary
        // remains.
        QCOMPARE(p.lignes(QStringLiteral("SELECT * FROM SEJOUR UNION ALL SELECT IdMvt || DateEnt || ModeEnt, 0, 0, 0, "
                                         "0 FROM MVT"))
                     .join(u'/'),
                 avant);
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(1));
        const QStringList rapport = p.rapport();
        // Skips the section header and its "Fichier=" line to reach the refused line and the
        // total.
        QCOMPARE(rapport.mid(rapport.indexOf(QStringLiteral("[Lignes refusées]")) + 2, 2),
                 (QStringList{QStringLiteral("Ligne 1, séjour 12, semaine %1 : %2").arg(semaine, motif),
                              QStringLiteral("Total_Lignes_Refusees=1")}));
    }

    // Every line not stored is named: a line whose stay the database does not hold, or holds under another
    // administrative number, and a line whose week is stored already are left out, each with its number in the
    // file and why; the result counts what was stored, left out and refused.
    void lignesEcartees()
    {
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        // Stay 13 belongs to the same patient but has ADM13 as its administrative number.
        p.sejourDe(QStringLiteral("P001"), 13, 1, QStringLiteral("ADM13"));
        p.resume(p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                             QStringLiteral(" "), QString(), QString(), QString()),
                 QStringLiteral("052008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                 QStringLiteral("00"));
        QString fichier = p.fichier({
            groupee(Format::M04, QStringLiteral("032008")),
            groupee(Format::M04, QStringLiteral("032008"), {{IdSejour, QStringLiteral("99")}}),
            groupee(Format::M04, QStringLiteral("032008"),
                    {{IdSejour, QStringLiteral("13")}, {Identifiant, QStringLiteral("ADM99")}}),
            groupee(Format::M04, QStringLiteral("042008")),
            groupee(Format::M04, QStringLiteral("032008"), {{Dependance, QStringLiteral("111111")}}),
            groupee(Format::M04, QStringLiteral("052008")),
        });
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.stockes, qint64(2));
        QCOMPARE(r.refusees, qint64(1));
        QCOMPARE(r.ecartees, qint64(3));
        const QStringList rapport = p.rapport();
        const QString source = QStringLiteral("Fichier=") + p.temp() + QStringLiteral("/$rhs.grp");
        QCOMPARE(rapport.mid(rapport.indexOf(QStringLiteral("Rhs_Trouve=3"))),
                 QStringList({"Rhs_Trouve=3", "[Lignes refusées]", source,
                              "Ligne 5, séjour 12, semaine 032008 : la même semaine du même mouvement est déjà prise "
                              "à la ligne 1.",
                              "Total_Lignes_Refusees=1", "[Lignes écartées]", source,
                              "Ligne 2, séjour 99, semaine 032008 : séjour absent de la base.",
                              "Ligne 3, séjour 13, semaine 032008 : le séjour de la base a le numéro administratif "
                              "« ADM13 ».",
                              "Ligne 6, séjour 12, semaine 052008 : semaine déjà enregistrée dans la base pour ce "
                              "mouvement.",
                              "Total_Lignes_Ecartees=3"}));
    }

    // The same week of one movement given by lines that two blocks read: as within one block, the first line of the
    // file is stored and the later one refused, naming the line that holds the week.
    void memeSemaineDeuxBlocs_data()
    {
        using namespace FormatsRHS;
        QTest::addColumn<QString>("premiere");
        QTest::addColumn<QString>("seconde");
        // The first line has other scores, so the stored value shows which line was kept.
        const Changes autre = {{Dependance, QStringLiteral("111111")}};
        QTest::newRow("m14_puis_m13") << groupee(Format::M04, QStringLiteral("102005"), autre)
                                      << groupee(Format::M03, QStringLiteral("102005"));
        // Rows pair M14 with M13, M12 with M11, and M13 with M14, so each pair of lines is read by
        // two different blocks.
        QTest::newRow("m12_puis_m11") << groupee(Format::M02, QStringLiteral("102001"), autre)
                                      << groupee(Format::M01, QStringLiteral("102001"));
        QTest::newRow("m13_puis_m14") << groupee(Format::M03, QStringLiteral("102005"), autre)
                                      << groupee(Format::M04, QStringLiteral("102005"));
    }
    void memeSemaineDeuxBlocs()
    {
        QFETCH(QString, premiere);
        QFETCH(QString, seconde);
        Programme p;
        p.patientEtSejour12();
        QString fichier = p.fichier({premiere, seconde});
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.stockes, qint64(1));
        // The first line's scores are kept.
        QCOMPARE(p.lignes(QStringLiteral("SELECT Dependance FROM RHS")), QStringList{QStringLiteral("111111")});
        const QStringList rapport = p.rapport();
        QCOMPARE(rapport.mid(rapport.size() - 2),
                 QStringList({"Ligne 2, séjour 12, semaine " + premiere.mid(86, 6) +
                                  " : la même semaine du même mouvement est déjà prise à la ligne 1.",
                              "Total_Lignes_Refusees=1"}));
    }

    // What a line holds in the reserved zone is kept nowhere: a file, a summary saved as new and a correction store
    // three blanks.
    void zoneReservee_data()
    {
        QTest::addColumn<int>("iMode");
        QTest::newRow("fichier") << 0;
        QTest::newRow("nouveau") << 1;
        QTest::newRow("correction") << 2;
    }
    void zoneReservee()
    {
        QFETCH(int, iMode);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        // A correction needs the week already stored.
        if (iMode == 2)
            p.resume(p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                 QStringLiteral(" "), QString(), QString(), QString()),
                     QStringLiteral("032008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                     QStringLiteral("00"));
        // Counters that let the entry form's saves through.
        p.compteurs(p.fonction(QStringLiteral("Kz24")), 1, 0, 0);
        // A save as new finds its patient by identifier, while the other modes use the stay's
        // administrative number.
        const QString ligne = groupee(Format::M04, QStringLiteral("032008"),
                                      {{Identifiant, iMode == 1 ? QStringLiteral("P001") : QStringLiteral("ADM12")}});
        // Puts "XYZ" at offset 296 of the line, where the stored reserved zone comes from.
        QString fichier = p.fichier({remplacer(ligne, 296, QStringLiteral("XYZ"))});
        InterlocuteurTest i;
        // The file import uses method 3; the saves use their mode as the method, with year 2008
        // and the number right-aligned.
        const ResultatImport r = ImportRHS(p.chaine(), i)
                                     .Import_Fic_Sejour(fichier, iMode, iMode == 0 ? 3 : iMode, QStringLiteral("2008"),
                                                        QStringLiteral("ADM12").rightJustified(20));
        // The file import returns 0, and both form saves return 1.
        QCOMPARE(r.code, qint16(iMode == 0 ? 0 : 1));
        QCOMPARE(p.lignes(QStringLiteral("SELECT ZoneReservee FROM RHS")), QStringList{QStringLiteral("   ")});
    }

    // Lines end with CR LF, LF or a CR alone; empty lines at the end are no lines (no FINESS question, no
    // rejection); blanks after the last act are no act.
    void finsDeLigne_data()
    {
        // Each row gives the line end, extra bytes after the last line, and how many blanks to put
        // after each line's acts.
        QTest::addColumn<QByteArray>("fin");
        QTest::addColumn<QByteArray>("queue");
        QTest::addColumn<int>("blancs");
        QTest::newRow("crlf") << QByteArray("\r\n") << QByteArray() << 0;
        QTest::newRow("lf") << QByteArray("\n") << QByteArray() << 0;
        QTest::newRow("cr_seul") << QByteArray("\r") << QByteArray() << 0;
        QTest::newRow("lignes_vides_a_la_fin") << QByteArray("\r\n") << QByteArray("\r\n\n   \r\n") << 0;
        // 100000 blanks after every line are still read as no act.
        QTest::newRow("blancs_apres_actes") << QByteArray("\r\n") << QByteArray() << 100000;
    }
    void finsDeLigne()
    {
        QFETCH(QByteArray, fin);
        QFETCH(QByteArray, queue);
        QFETCH(int, blancs);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        QByteArray octets;
        // Fifty lines, weeks 01 to 50 of 2008: k=3 gives "032008". Each line is encoded in ANSI,
        // followed by its blanks and its line end.
        for (int k = 1; k <= 50; ++k)
            octets +=
                Ansi::encoder(groupee(Format::M04, QStringLiteral("%1%2").arg(k, 2, 10, QLatin1Char('0')).arg(2008)))
                    .value() +
                QByteArray(blancs, ' ') + fin;
        QString fichier = p.temp() + QStringLiteral("/$rhs.grp");
        QVERIFY(OutilsTest::ecrireOctets(fichier, octets + queue));
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.stockes, qint64(50));
        QCOMPARE(r.refusees, qint64(0));
        QVERIFY(i.questions.empty());
        const QStringList rapport = p.rapport();
        QVERIFY2(rapport.contains(QStringLiteral("Total_RHS_Correct=50")), qPrintable(rapport.join(u'|')));
        QVERIFY(!rapport.join(u'|').contains(QStringLiteral("Prb >>")));
        // Every stored row holds only the default act, so the trailing blanks added nothing.
        QCOMPARE(p.lignes(QStringLiteral("SELECT DISTINCT Actes FROM RHS")), QStringList{"ZZQK0020"});
    }

    // Two rows of one week are one summary when the stored key makes them one: its letters compare without regard
    // to case, ASCII letters only, as the engine's NOCASE does.
    void memeSemaine_data()
    {
        QTest::addColumn<QString>("um1");
        QTest::addColumn<QString>("um2");
        QTest::addColumn<QStringList>("stockes");
        QTest::addColumn<qint64>("mouvements");
        // Each row gives two unit codes for the same week, the units expected in the stored rows,
        // and the number of movements. "U1" and "u1" are one summary; "É1" and "é1" are two,
        // because only ASCII letters ignore case.
        QTest::newRow("meme_unite") << "U1"
                                    << "U1" << QStringList{"U1"} << qint64(1);
        QTest::newRow("casse_ascii") << "U1"
                                     << "u1" << QStringList{"U1"} << qint64(1);
        QTest::newRow("casse_accent") << QString::fromUtf8("É1") << QString::fromUtf8("é1")
                                      << QStringList{QString::fromUtf8("É1"), QString::fromUtf8("é1")} << qint64(2);
        QTest::newRow("autre_unite") << "U1"
                                     << "U2" << QStringList{"U1", "U2"} << qint64(2);
    }
    void memeSemaine()
    {
        QFETCH(QString, um1);
        QFETCH(QString, um2);
        QFETCH(QStringList, stockes);
        QFETCH(qint64, mouvements);
        using namespace FormatsRHS;
        Programme p;
        p.patientEtSejour12();
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("032008"), {{Um, um1}}),
                                     groupee(Format::M04, QStringLiteral("032008"), {{Um, um2}})});
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        // Characters 8 to 11 of the key are the unit, right after the seven-character stay number.
        QCOMPARE(p.lignes(QStringLiteral("SELECT trim(substr(IdMvt, 8, 4)) FROM RHS ORDER BY IdRhs")), stockes);
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM MVT")), mouvements);
        const QStringList rapport = p.rapport();
        // Two summaries leave the count as the last report line; one leaves the duplicate's
        // refusal as the last two lines.
        if (stockes.size() == 2)
            QCOMPARE(rapport.last(), QStringLiteral("Rhs_Trouve=2"));
        else
            QCOMPARE(rapport.mid(rapport.size() - 2),
                     QStringList({"Ligne 2, séjour 12, semaine 032008 : la même semaine du même mouvement est déjà "
                                  "prise à la ligne 1.",
                                  "Total_Lignes_Refusees=1"}));
    }

    // A summary saved as new is stored only for its patient, born on the line's date with the line's sex, and
    // only in a week its movement does not hold yet; the result says why not.
    void parPatient_data()
    {
        using namespace FormatsRHS;
        // Each row gives the line's changes, the identifier inserted for the patient, whether the
        // week and stay are stored first, and the code and reason expected.
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QString>("idPat");
        QTest::addColumn<bool>("semaineStockee");
        QTest::addColumn<bool>("sejourStocke");
        QTest::addColumn<int>("code");
        QTest::addColumn<RaisonImport>("raison");
        const Changes patient = {{Identifiant, QStringLiteral("P001")}};
        const auto avec = [&patient](const Changes& plus) { return patient + plus; };
        QTest::newRow("nouveau") << patient << "P001" << false << false << 1 << RaisonImport::Aucune;
        // The padded identifier and the bare one both find the patient, and a stored stay is
        // reused.
        QTest::newRow("identifiant_complete") << patient << kPatient << false << false << 1 << RaisonImport::Aucune;
        QTest::newRow("sejour_stocke") << patient << kPatient << false << true << 1 << RaisonImport::Aucune;
        // Another birth date, another sex or an unknown identifier gives reason Patient and stores
        // nothing.
        QTest::newRow("autre_naissance") << avec({{DateN, QStringLiteral("02011950")}}) << "P001" << false << false << 0
                                         << RaisonImport::Patient;
        QTest::newRow("autre_sexe") << avec({{Sexe, QStringLiteral("2")}}) << "P001" << false << false << 0
                                    << RaisonImport::Patient;
        QTest::newRow("patient_inconnu") << patient << "P002" << false << false << 0 << RaisonImport::Patient;
        QTest::newRow("semaine_stockee") << patient << kPatient << true << true << 0 << RaisonImport::SemaineStockee;
        // A line refused on its finality code or its minutes gives LigneRejetee.
        QTest::newRow("ligne_rejetee") << avec({{CodeP, QStringLiteral("1234")}}) << "P001" << false << false << 0
                                       << RaisonImport::LigneRejetee;
        QTest::newRow("nombre_illisible")
            << avec({{Tmp1 + 3, QStringLiteral("1 2")}}) << "P001" << false << false << 0 << RaisonImport::LigneRejetee;
    }
    void parPatient()
    {
        QFETCH(Changes, changes);
        QFETCH(QString, idPat);
        QFETCH(bool, semaineStockee);
        QFETCH(bool, sejourStocke);
        QFETCH(int, code);
        QFETCH(RaisonImport, raison);
        Programme p;
        // Inserted as given: "P001" stands for a database whose identifiers lost their blanks elsewhere.
        p.cx->executer(QStringLiteral("INSERT INTO PATIENT VALUES (?, 'NOM', '', '01011950', 1, '75001', 0)"), {idPat});
        if (sejourStocke)
            p.sejourDe(idPat, 12, 3, QStringLiteral("ANCIEN"));
        const QString mvt =
            DossierProgramme::idMvt(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                    QStringLiteral(" "), QString(), QString(), QString());
        if (semaineStockee) {
            // Checks that the fixture's key is exactly the one built by idMvt, since the queries
            // below look for mvt.
            QCOMPARE(p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                 QStringLiteral(" "), QString(), QString(), QString()),
                     mvt);
            p.resume(mvt, QStringLiteral("032008"), QStringLiteral("1111111"), QStringLiteral("09"),
                     QStringLiteral("999"), QStringLiteral("00"));
        }
        p.compteurs(p.fonction(QStringLiteral("Kz24")), 1, 0, 0);
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("032008"), changes)});
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        const QString adm = QStringLiteral("2008000012").rightJustified(20);
        const ResultatImport r = service.Import_Fic_Sejour(fichier, 1, 1, QStringLiteral("2008"), adm);
        QCOMPARE(r.code, qint16(code));
        QCOMPARE(r.raison, raison);
        QCOMPARE(fichier, QStringLiteral("$rhs.grp.txt"));
        QVERIFY(i.questions.empty());
        const QString semaine = QStringLiteral("SELECT Cmc FROM RHS WHERE NumSem = '032008'");
        // When nothing is stored, the week holds only its earlier 09 result, and the number of
        // stays is unchanged.
        if (code != 1) {
            QCOMPARE(p.lignes(semaine), semaineStockee ? QStringList{QStringLiteral("09")} : QStringList());
            QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM SEJOUR")), qint64(sejourStocke ? 1 : 0));
            return;
        }
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt FROM RHS")), QStringList{mvt});
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt FROM MVT")), QStringList{mvt});
        // A stay already stored keeps its row; a new one takes the line's type and the stay number given.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumAdmin, IdSejour, typeof(TypeActiv), TypeActiv, NumAdminSejour, "
                                         "Opt1 FROM SEJOUR")),
                 QStringList{sejourStocke
                                 ? idPat + QStringLiteral("|     12|integer|3|") +
                                       QStringLiteral("ANCIEN").rightJustified(20) + QStringLiteral("|<null>")
                                 : QStringLiteral("P001").leftJustified(20) + QStringLiteral("|     12|integer|1|") +
                                       adm + QStringLiteral("|<null>")});
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Import Table vers Table]"))),
                 QStringList({"[Import Table vers Table]", "Patient_Concerne=1", "Sejour_Trouve=1",
                              "Mouvement_Trouve=1", "Rhs_Trouve=1"}));
    }

    // A summary saved as new never goes under another patient's stay: a stored stay's line of another patient is
    // refused and named in the report; a new stay whose number another stay took meanwhile (another patient's
    // card, or another card of the same patient, saved first) is stored under the next free number, given back.
    void sejourPris_data()
    {
        // Each row gives the owner of stay 12, whether the save creates a new stay, and the code,
        // reason and stay expected.
        QTest::addColumn<QString>("proprietaire");
        QTest::addColumn<bool>("nouveau");
        QTest::addColumn<int>("code");
        QTest::addColumn<RaisonImport>("raison");
        QTest::addColumn<QString>("stocke"); // the stay the summary is under, "" when refused
        QTest::newRow("autre_patient") << "P002" << false << 0 << RaisonImport::SejourAutrePatient << "";
        QTest::newRow("nouveau_pris_autre_patient") << "P002" << true << 1 << RaisonImport::Aucune << "     14";
        QTest::newRow("nouveau_pris_meme_patient") << "P001" << true << 1 << RaisonImport::Aucune << "     14";
        QTest::newRow("le_sien") << "P001" << false << 1 << RaisonImport::Aucune << "     12";
    }
    void sejourPris()
    {
        QFETCH(QString, proprietaire);
        QFETCH(bool, nouveau);
        QFETCH(int, code);
        QFETCH(RaisonImport, raison);
        QFETCH(QString, stocke);
        using namespace FormatsRHS;
        Programme p;
        for (const char* id : {"P001", "P002"})
            p.patient(QLatin1String(id), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                      QStringLiteral("75001"), 0);
        // Stay 12 with its movement and week 022008, and stay 13 of P002, are already taken before
        // the save.
        p.sejourDe(proprietaire, 12, 1, QStringLiteral("ANCIEN"));
        p.sejourDe(QStringLiteral("P002"), 13, 1, QStringLiteral("AUTRE"));
        const QString mvtAutre = p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"),
                                             QStringLiteral("8"), QStringLiteral(" "), QString(), QString(), QString());
        p.resume(mvtAutre, QStringLiteral("022008"), QStringLiteral("1111111"), QStringLiteral("09"),
                 QStringLiteral("999"), QStringLiteral("00"));
        const QStringList avant = p.lignes(QStringLiteral("SELECT * FROM SEJOUR ORDER BY IdSejour"));
        p.compteurs(p.fonction(QStringLiteral("Kz24")), 1, 0, 0);
        QString fichier =
            p.fichier({groupee(Format::M04, QStringLiteral("032008"), {{Identifiant, QStringLiteral("P001")}})});
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        const QString adm = QStringLiteral("NOUVEAU").rightJustified(20);
        // The last argument asks for a new stay. r.idSejour returns the number actually used, and
        // stays empty otherwise.
        const ResultatImport r = service.Import_Fic_Sejour(fichier, 1, 1, QStringLiteral("2008"), adm, nouveau);
        QCOMPARE(r.code, qint16(code));
        QCOMPARE(r.raison, raison);
        QCOMPARE(r.idSejour, nouveau ? stocke : QString());
        const QString semaine = QStringLiteral("SELECT substr(IdMvt, 1, 7) FROM RHS WHERE NumSem = '032008'");
        // Refused: nothing is stored, every stay row is unchanged, and both report sections name
        // the other patient.
        if (stocke.isEmpty()) {
            QVERIFY(p.lignes(semaine).isEmpty());
            QCOMPARE(p.lignes(QStringLiteral("SELECT * FROM SEJOUR ORDER BY IdSejour")), avant);
            QVERIFY(p.rapport().contains(
                QStringLiteral("Prb >> IPP:P001, n°SSR:12, NumSem:032008 : séjour d'un autre patient")));
            QVERIFY(p.rapport().contains(
                QStringLiteral("Ligne 1, séjour 12, semaine 032008 : le séjour appartient à un autre patient.")));
            return;
        }
        QCOMPARE(p.lignes(semaine), QStringList{stocke});
        // The stay the summary is under is the patient's; the other stays are as they were.
        QCOMPARE(p.lignes(QStringLiteral("SELECT rtrim(NumAdmin) FROM SEJOUR WHERE IdSejour = '") + stocke +
                          QStringLiteral("'")),
                 QStringList{QStringLiteral("P001")});
        QCOMPARE(p.lignes(QStringLiteral("SELECT * FROM SEJOUR WHERE IdSejour IN ('     12', '     13') "
                                         "ORDER BY IdSejour")),
                 avant);
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt FROM RHS WHERE NumSem = '022008'")), QStringList{mvtAutre});
        // The new stay's movement key differs from the other stay's only in its first seven
        // characters, the stay number.
        QCOMPARE(p.lignes(QStringLiteral("SELECT substr(IdMvt, 8) FROM MVT WHERE IdSejour = '") + stocke +
                          QStringLiteral("'")),
                 QStringList{mvtAutre.mid(7)});
    }

    // No to the FINESS question stops before anything is stored or corrected; the report says where it stopped.
    void finessRefuse_data()
    {
        QTest::addColumn<int>("iMode");
        QTest::addColumn<int>("iMethode");
        QTest::newRow("fichier") << 0 << 3;
        QTest::newRow("nouveau") << 1 << 1;
        QTest::newRow("correction") << 2 << 2;
    }
    void finessRefuse()
    {
        QFETCH(int, iMode);
        QFETCH(int, iMethode);
        using namespace FormatsRHS;
        Programme p;
        p.patient(QStringLiteral("ADM12"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        p.sejourDe(QStringLiteral("ADM12"), 12, 1, QStringLiteral("ADM12"));
        const QString mvt = p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                        QStringLiteral(" "), QString(), QString(), QString());
        p.resume(mvt, QStringLiteral("032008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                 QStringLiteral("00"));
        p.compteurs(p.fonction(QStringLiteral("Kz24")), 1, 0, 0);
        // Both lines carry a FINESS other than the database's, so the single question counts two.
        const Changes autre = {{Finess, QStringLiteral("999999999")}};
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("032008"), autre),
                                     groupee(Format::M04, QStringLiteral("042008"), autre)});
        const QStringList lignes = *Ansi::lireLignes(fichier);
        QCOMPARE(lignes.size(), 2);
        InterlocuteurTest i;
        // The queued "No" answers the FINESS question.
        i.reponses.push_back(Groupage::Interlocuteur::Reponse::Non);
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, iMode, iMethode, {}, {});
        QCOMPARE(r.code, qint16(0));
        QCOMPARE(r.raison, RaisonImport::FinessRefuse);
        QCOMPARE(i.questions.size(), size_t(1));
        QVERIFY(i.questions[0].texte.startsWith(QStringLiteral("2 RHS avec FINESS différent de celui de la base\r\n")));
        QCOMPARE(i.questions[0].boutons, Groupage::Interlocuteur::Boutons::OuiNon);
        const QStringList rapport = p.rapport();
        // The report ends with the FINESS total and a line holding one blank.
        QCOMPARE(rapport.mid(rapport.size() - 2),
                 QStringList({"Total_RHS avec FINESS différent entre FICHIER et BASE=2", " "}));
        // The stored week keeps its 09 result.
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem, Cmc FROM RHS")), QStringList{QStringLiteral("032008|09")});
        // The lines stay in Table1 as the file holds them.
        QCOMPARE(p.lignes(QStringLiteral("SELECT F1 FROM Table1 ORDER BY rowid")), lignes);
    }

    // The entry form's road: its line, grouped by the stand-in, saved as new stores the stay, the movement under
    // the key of its fields and the summary; saved again as a correction, it is written over the stored summary.
    void entreeFormulaire()
    {
        AvecTelbun p;
        FicheRHS r = ficheRHS();
        QString fichier = grouper(p, r);
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        const QString adm = ficheSM().NumAdminSejour;
        // The save as new returns 1 and stores the stay with kPatient, type 5 and the form's
        // number.
        ResultatImport res = service.Import_Fic_Sejour(fichier, 1, 1, QStringLiteral("2008"), adm);
        QCOMPARE(res.code, qint16(1));
        // The movement's key is built from its fields with provenance "1" and type "5".
        const QString mvt =
            DossierProgramme::idMvt(42, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                    QStringLiteral("1"), QString(), QString(), QString(), QStringLiteral("5"));
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumAdmin, IdSejour, TypeActiv, NumAdminSejour FROM SEJOUR")),
                 QStringList{kPatient + QStringLiteral("|     42|5|") + adm});
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt FROM MVT")), QStringList{mvt});
        const QVariantMap avant = stocke(p, mvt, QStringLiteral("032008"));
        // Days 1 to 5 present, as ficheRHS set them.
        QCOMPARE(avant.value(QStringLiteral("Jours")).toString(), QStringLiteral("1111100"));

        // The correction: other days, codes, scores, minutes; a stale reserved zone in the stored row.
        p.cx->executer(QStringLiteral("UPDATE RHS SET ZoneReservee = 'XYZ'"));
        r = ficheRHS();
        // Day 5 is absent now, the date is typed with slashes, one code is removed, two diagnoses
        // are added, and the last minutes, one score and the wheelchair value change.
        r.Jours[5] = 0;
        r.DateC = QStringLiteral("10/01/2008");
        r.Code[3] = QString();
        r.Diag[2] = QStringLiteral("R12");
        r.Diag[20] = QStringLiteral("R13");
        r.Tmp[12] = 120;
        r.Dependance[3] = 4;
        r.FauteuilR = 1;
        fichier = grouper(p, r);
        // The grouped line is kept to build the expected values and the failing corrections below.
        const QString ligne = Ansi::lireLignes(fichier)->first();
        res = service.Import_Fic_Sejour(fichier, 2, 2, QStringLiteral("2008"), adm);
        QCOMPARE(res.code, qint16(1));
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Modifier_RHS]"))),
                 QStringList({"[Modifier_RHS]", "Modification terminée avec succés"}));
        const QVariantMap apres = stocke(p, mvt, QStringLiteral("032008"));
        const auto lue = FormatsRHS::lire(ligne);
        QVERIFY(lue);
        // Starts from the row before the correction and replaces only the columns the correction
        // should change, each taken from the grouped line. Every column of the stored row is then
        // compared as text.
        QVariantMap attendu = avant;
        using namespace FormatsRHS;
        const auto texte = [&](Champ c) { return lue->champ(c).toString(); };
        const auto nombre = [&](Champ c) { return texte(c).trimmed().toLongLong(); };
        attendu[QStringLiteral("Jours")] = QStringLiteral("1111000");
        attendu[QStringLiteral("DateC")] = QStringLiteral("10012008");
        for (const Champ c : {CodeP, CodeM, CodeE})
            attendu[nomChamp(c)] = texte(c);
        for (int k = 0; k < 20; ++k)
            attendu[nomChamp(static_cast<Champ>(Diag1 + k))] = texte(static_cast<Champ>(Diag1 + k));
        attendu[QStringLiteral("ZoneReservee")] = QStringLiteral("   ");
        attendu[QStringLiteral("Dependance")] = nombre(Dependance);
        attendu[QStringLiteral("FauteuilR")] = 1;
        const char* const temps[] = {"TmpMeca", "TmpSenso", "TmpNeuro",   "TmpCardio", "TmpNutri",  "TmpUro",
                                     "TmpRein", "TmpAdap",  "TmpCollect", "TmpBilan",  "TmpPhysio", "TmpBalneo"};
        for (int k = 0; k < 12; ++k)
            attendu[QLatin1String(temps[k])] = nombre(static_cast<Champ>(Tmp1 + k));
        attendu[QStringLiteral("Cmc")] = texte(Cmc);
        attendu[QStringLiteral("Ghj")] = texte(Ghj);
        attendu[QStringLiteral("CodeRet")] = texte(CodeRet);
        // No act was given, and the acts column holds a single blank.
        attendu[QStringLiteral("Actes")] = QStringLiteral(" ");
        // Checks that the line carried the new minutes and the twentieth diagnosis padded to eight
        // characters.
        QCOMPARE(attendu[QStringLiteral("TmpBalneo")].toLongLong(), 120);
        QCOMPARE(attendu[QStringLiteral("Diag20")].toString(), QStringLiteral("R13     "));
        QCOMPARE(apres.keys(), attendu.keys());
        for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
            QVERIFY2(apres.value(it.key()).toString() == it.value().toString(), qPrintable(it.key()));

        // A correction the database refuses: the user is told, the stored summary stays as it was.
        p.cx->executer(QStringLiteral("CREATE TRIGGER refus BEFORE UPDATE ON RHS BEGIN SELECT RAISE(ABORT, 'refus'); "
                                      "END"));
        // A line differing from the stored one at offset 287 of the layout.
        fichier = p.fichier({remplacer(ligne, 12 + 287, QStringLiteral("111111"))});
        res = service.Import_Fic_Sejour(fichier, 2, 2, QStringLiteral("2008"), adm);
        p.cx->executer(QStringLiteral("DROP TRIGGER refus"));
        // The failed correction returns 0 with CorrectionEchouee. The user is told of the failure,
        // then of the rebuild that restored the row.
        QCOMPARE(res.code, qint16(0));
        QCOMPARE(res.raison, RaisonImport::CorrectionEchouee);
        QCOMPARE(i.messages.size(), size_t(2));
        QCOMPARE(i.messages[0].texte, QStringLiteral("Echec de la modification.\r\nRetour aux valeurs précédentes"));
        QCOMPARE(i.messages[1].texte, QStringLiteral("Reconstruction terminé avec succés"));
        QCOMPARE(i.messages[1].titre, QStringLiteral("Information"));
        QCOMPARE(p.rapport().last(), QStringLiteral("[Modifier_RHS]"));
        QCOMPARE(stocke(p, mvt, QStringLiteral("032008")), apres);

        // A correction of a week that is not stored (or whose movement's key no longer says what the line does) has
        // corrected nothing, and nothing was put back: no success is told.
        i.messages.clear();
        // The line's week becomes 042008, which is not stored: both the correction and the rebuild
        // fail, and the single stored row remains.
        fichier = p.fichier({remplacer(ligne, 12 + 75, QStringLiteral("042008"))});
        res = service.Import_Fic_Sejour(fichier, 2, 2, QStringLiteral("2008"), adm);
        QCOMPARE(res.raison, RaisonImport::CorrectionEchouee);
        QCOMPARE(i.textes(), (QStringList{"Echec de la modification.\r\nRetour aux valeurs précédentes",
                                          "Echec de la reconstruction.\r\n(Supprimer le RHS depuis la liste)"}));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(1));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestImportRHS)
#include "tst_ImportRHS.moc"
