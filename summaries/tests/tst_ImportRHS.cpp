#include "LignesTest.h"

#include "Avis.h"
#include "BaseCatalogue.h"
#include "Class1.h"
#include "ImportRHS.h"
#include "LignesImport.h"

#include <QTest>

using namespace LignesTest;
using FormatsRHS::Format;

Q_DECLARE_METATYPE(RaisonImport)

namespace {

// The mixed file: every format, with the cases each block must judge.
QStringList fichierMixte()
{
    using namespace FormatsRHS;
    const auto sej = [](int n) { return Changes{{IdSejour, QString::number(n)}}; };
    const auto avec = [](Changes c, const Changes& plus) {
        c += plus;
        return c;
    };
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

} // namespace

class TestImportRHS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Avis::effacer(); }

    // Every block with its count, its layout and its rejections; the report to the byte, the rows as cut.
    void mixte()
    {
        Programme p;
        p.patient(QStringLiteral("P001"), QStringLiteral("NOM"), QStringLiteral("Prénom"), QStringLiteral("01011950"),
                  1, QStringLiteral("75001"), 0);
        QString fichier = p.fichier(fichierMixte());
        InterlocuteurTest i;
        Class1 service(i);
        service.ConnAdo(p.chaine());
        const ResultatImport r = service.Import_Fic_Sejour(fichier, 0, 3);
        QCOMPARE(r.code, qint16(0));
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
            QStringLiteral("Rhs_Refuse=0"),
        };
        QCOMPARE(p.rapport(), attendu);
        QCOMPARE(OutilsTest::lireOctets(p.temp() + QStringLiteral("/$rhs.err")), *Ansi::encoderLignes(attendu));
        QCOMPARE(p.lignes(QStringLiteral("SELECT * FROM Table2 ORDER BY rowid")),
                 *Ansi::lireLignes(QStringLiteral(VANTOR_TEST_DATA "/mixte.table2")));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM Table1")), qint64(0));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(0));
    }

    // A row of each block is judged on its own cut: a code that reads as a number, no code, presence days that
    // are not seven, no act count, a format that is not grouped.
    void rejet_data()
    {
        using namespace FormatsRHS;
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<bool>("rejetee");
        const QString m14 = groupee(Format::M04, QStringLiteral("102008"));
        QTest::newRow("acceptee") << m14 << false;
        QTest::newRow("code_lettre_puis_chiffres")
            << groupee(Format::M04, QStringLiteral("102008"), {{CodeP, QStringLiteral("A123")}}) << false;
        QTest::newRow("code_chiffres") << groupee(Format::M04, QStringLiteral("102008"),
                                                  {{CodeP, QStringLiteral("1234")}})
                                       << true;
        QTest::newRow("code_blanc") << groupee(Format::M04, QStringLiteral("102008"), {{CodeP, QString()}}) << true;
        QTest::newRow("six_jours") << groupee(Format::M04, QStringLiteral("102008"),
                                              {{Jours, QStringLiteral("111110")}})
                                   << true;
        QTest::newRow("nbactes_blanc") << remplacer(m14, 12 + 342, QStringLiteral("  ")) << true;
        QTest::newRow("m11_nbactes_blanc")
            << remplacer(groupee(Format::M01, QStringLiteral("102001")), 12 + 203, QStringLiteral("  ")) << true;
        QTest::newRow("non_groupee_m02") << ecrire(Format::M02, valeurs(Format::M02, QStringLiteral("102002"))) << true;
        QTest::newRow("format_inconnu") << groupee(Format::M02, QStringLiteral("102002"), {}, QStringLiteral("M19"))
                                        << true;
        QTest::newRow("m13_minuscules") << groupee(Format::M03, QStringLiteral("102004"), {}, QStringLiteral("m13"))
                                        << false;
        QTest::newRow("ligne_courte") << m14.left(300) << true;
    }
    void rejet()
    {
        QFETCH(QString, ligne);
        QFETCH(bool, rejetee);
        using LignesImport::Bloc;
        const Bloc blocs[] = {Bloc::M11, Bloc::M12M13, Bloc::M14MB4};
        int pris = 0;
        for (const Bloc b : blocs) {
            if (!LignesImport::prend(b, ligne))
                continue;
            ++pris;
            QCOMPARE(LignesImport::rejetee(LignesImport::decouper(ligne, b)), rejetee);
        }
        QCOMPARE(pris, 1);
    }

    // The counters of the grouping run decide for the entry form's saves; a file import never reads them.
    void compteurs_data()
    {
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
        p.sejourDe(QStringLiteral("ADM12"), 12, 1, QStringLiteral("ADM12"));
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
        QVERIFY(Ansi::ecrireLignes(p.temp() + QStringLiteral("/$rhs.err"), {QStringLiteral("listing du groupage")}));
        QString fichier = p.fichier({groupee(Format::M04, QStringLiteral("102008"))});
        InterlocuteurTest i;
        const ResultatImport r = ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3);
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
        p.patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        p.sejourDe(QStringLiteral("P001"), 12, 1, QStringLiteral("ADM12"));
        const QString mvt = p.mouvement(12, QStringLiteral("U1  "), QStringLiteral("07012008"), QStringLiteral("8"),
                                        QStringLiteral(" "), QString(), QString(), QString());
        p.resume(mvt, QStringLiteral("022008"), QStringLiteral("1111111"), QStringLiteral("09"), QStringLiteral("999"),
                 QStringLiteral("00"));
        const Changes type5 = {{TypeActiv, QStringLiteral("5")}};
        QString fichier = p.fichier({
            groupee(Format::M04, QStringLiteral("032008"), {{IdSejour, QStringLiteral("99")}}),
            groupee(Format::M04, QStringLiteral("032008"), type5),
            groupee(Format::M04, QStringLiteral("022008"), type5),
            groupee(Format::M04, QStringLiteral("042008"),
                    {{TypeActiv, QStringLiteral("5")}, {Um, QStringLiteral("U2")}}),
        });
        const QString grp = fichier;
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Import Table vers Table]"))),
                 QStringList({"[Import Table vers Table]", "Patient_Concerne=1", "Sejour_Trouve=1",
                              "Mouvement_Trouve=2", "Rhs_Trouve=2", "Rhs_Refuse=0"}));
        QCOMPARE(
            p.nombre(QStringLiteral("SELECT TypeActiv FROM SEJOUR WHERE IdSejour = ?"), {DossierProgramme::sejour(12)}),
            qint64(5));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM SEJOUR")), qint64(1));
        const QString mvt2 = p.idMvt(12, QStringLiteral("U2"), QStringLiteral("07012008"), QStringLiteral("8"),
                                     QStringLiteral(" "), QString(), QString(), QString(), QStringLiteral("5"));
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, "
                                         "Destination, Opt2 FROM MVT ORDER BY Um")),
                 QStringList({mvt + QStringLiteral("|     12|U1  |07012008|8| |<null>|<null>|<null>|<null>"),
                              mvt2 + QStringLiteral("|     12|U2  |07012008|8| |        | | |<null>")}));
        // The stored week keeps its grouping result; the new ones hold the line's, numbers as numbers.
        QCOMPARE(p.lignes(QStringLiteral("SELECT IdMvt, NumSem, Cmc, Ghj FROM RHS ORDER BY IdRhs")),
                 QStringList({mvt + QStringLiteral("|022008|09|999"), mvt + QStringLiteral("|032008|01|123"),
                              mvt2 + QStringLiteral("|042008|01|123")}));
        QCOMPARE(
            p.lignes(QStringLiteral("SELECT typeof(Dependance), Dependance, TmpSenso, TmpBalneo, NbActes, "
                                    "Catalogue, typeof(TypeActiv), TypeActiv, Diag1, Diag6, Diag20, ZoneReservee, "
                                    "Actes FROM RHS WHERE NumSem = '032008'")),
            QStringList({QStringLiteral("integer|223322|5|55|1|2|text|5|R11     |        |        |   |ZZQK0020")}));

        fichier = grp;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        QCOMPARE(p.rapport().mid(p.rapport().indexOf(QStringLiteral("[Import Table vers Table]"))),
                 QStringList({"[Import Table vers Table]", "Patient_Concerne=1", "Sejour_Trouve=0",
                              "Mouvement_Trouve=0", "Rhs_Trouve=0", "Rhs_Refuse=0"}));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")), qint64(3));
    }

    // Our exports write the administrative stay number left-aligned, other files right-aligned: both find it.
    void numeroAdministratif_data()
    {
        QTest::addColumn<QString>("identifiant");
        QTest::newRow("a_gauche") << QStringLiteral("ADM12");
        QTest::newRow("a_droite") << QStringLiteral("ADM12").rightJustified(20);
        QTest::newRow("autre") << QStringLiteral("ADM13");
    }
    void numeroAdministratif()
    {
        QFETCH(QString, identifiant);
        Programme p;
        p.patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        p.sejourDe(QStringLiteral("P001"), 12, 1, QStringLiteral("ADM12"));
        QString fichier =
            p.fichier({groupee(Format::M04, QStringLiteral("032008"), {{FormatsRHS::Identifiant, identifiant}})});
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        QCOMPARE(p.nombre(QStringLiteral("SELECT count(*) FROM RHS")),
                 qint64(identifiant.trimmed() == QLatin1String("ADM12") ? 1 : 0));
    }

    // A row that cannot be stored is left out alone and counted; the others are stored.
    void refus()
    {
        using namespace FormatsRHS;
        Programme p;
        p.patient(QStringLiteral("P001"), QStringLiteral("NOM"), QString(), QStringLiteral("01011950"), 1,
                  QStringLiteral("75001"), 0);
        p.sejourDe(QStringLiteral("P001"), 12, 1, QStringLiteral("ADM12"));
        const QString bonne = groupee(Format::M04, QStringLiteral("032008"));
        QString fichier = p.fichier(
            {bonne, bonne, groupee(Format::M04, QStringLiteral("042008"), {{Dependance, QStringLiteral("22A322")}}),
             groupee(Format::M04, QStringLiteral("052008"))});
        InterlocuteurTest i;
        QCOMPARE(ImportRHS(p.chaine(), i).Import_Fic_Sejour(fichier, 0, 3).code, qint16(0));
        const QStringList rapport = p.rapport();
        QCOMPARE(rapport.mid(rapport.size() - 2), QStringList({"Rhs_Trouve=4", "Rhs_Refuse=2"}));
        QCOMPARE(p.lignes(QStringLiteral("SELECT NumSem FROM RHS ORDER BY IdRhs")), QStringList({"032008", "052008"}));
    }
};

QTEST_GUILESS_MAIN(TestImportRHS)
#include "tst_ImportRHS.moc"
