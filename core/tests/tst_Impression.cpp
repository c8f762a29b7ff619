/*
 * Tests the HTML pages of Impression: escaping, the page of one weekly summary from ImprimerRHS,
 * and the page of a whole stay read from a database by ImprimerSejour. init gives each test a
 * fresh DossierProgramme holding Cfg_Mvt.ini, with the INI's Temp setting pointed at its Travail
 * folder. GardeShell records shell calls as "print|path" or "open|path" in m_appels instead of
 * running them. Pages are compared byte for byte with fixture files, or a run of lines is searched
 * for in them. baseSejour builds the stay database once per program folder.
 */
#include "Ansi.h"
#include "Base.h"
#include "Environnement.h"
#include "Erreur.h"
#include "Fiches.h"
#include "GardeShell.h"
#include "Impression.h"
#include "Ini.h"
#include "Schema.h"

#include "DossierProgramme.h"
#include "OutilsTest.h"
#include <QFile>

#include <QtTest>

namespace {

// Fixtures of the tests' data folder (a compiler cache may give this file's own name as a relative path).
QString donnee(const char* nom)
{
    // VANTOR_TEST_DATA is joined to the literal at compile time, giving the fixtures' impression
    // folder.
    return QStringLiteral(VANTOR_TEST_DATA "/impression/") + QLatin1String(nom);
}

QStringList lignesDe(const QString& chemin)
{
    // The page is read as ANSI bytes, decoded, then split into lines for searching.
    return Ansi::decouperLignes(Ansi::decoder(OutilsTest::lireOctets(chemin)));
}

// The summary shown by the entry form in the fixtures.
struct Resume
{
    FicheRHS F;
    FicheSM S;
    ResultatGroupage R;
};

// Days 1 to 6 are present, three codes carry accented labels and one holds '<', times run 10 to
// 120, and there is one exit date but no destination.
Resume resume()
{
    Resume r;
    r.F.Lundi = QStringLiteral("05/03/2007");
    for (int i = 1; i <= 7; ++i)
        r.F.Jours[i] = i <= 6 ? 1 : 0;
    r.F.DateC = QStringLiteral("12/02/2007");
    const QStringList codes = {"Z501", "M170", "S720"};
    const QStringList libs = {"Rééducation", "Gonarthrose", "Fracture du col <fémur>"};
    for (int i = 1; i <= 3; ++i) {
        r.F.Code[i] = codes[i - 1];
        r.F.LibCode[i] = libs[i - 1];
    }
    r.F.Diag[1] = QStringLiteral("I10");
    r.F.LibDiag[1] = QStringLiteral("Hypertension essentielle");
    r.F.Diag[2] = QStringLiteral("E119");
    r.F.LibDiag[2] = QStringLiteral("Diabète & co");
    r.F.Actes[1] = QStringLiteral("ZZQK0020");
    r.F.LibActes[1] = QStringLiteral("Radiographie");
    r.F.Actes[2] = QStringLiteral("NEQM0010");
    r.F.LibActes[2] = QStringLiteral("Bilan");
    for (int i = 1; i <= 12; ++i)
        r.F.Tmp[i] = static_cast<std::int16_t>(i * 10);
    const int dependances[] = {1, 2, 3, 4, 1, 2};
    for (int i = 1; i <= 6; ++i)
        r.F.Dependance[i] = static_cast<std::uint8_t>(dependances[i - 1]);
    r.F.FauteuilR = 1;
    r.S.TypeActiv = QStringLiteral("1");
    r.S.Um = QStringLiteral("U01 ");
    r.S.DateEnt = QStringLiteral("01032007");
    r.S.ModeEnt = QStringLiteral("6");
    r.S.Provenance = QStringLiteral("1");
    r.S.DateSor = QStringLiteral("09032007");
    r.S.ModeSor = QStringLiteral("8");
    r.S.Destination = QString();
    r.R = {QStringLiteral("08"),        QStringLiteral("041"),
           QStringLiteral("00"),        QStringLiteral("Appareil locomoteur"),
           QStringLiteral("Fractures"), QStringLiteral("Groupage correct")};
    return r;
}

// The header is passed as ready-made markup, with tags and an entity.
const QString kEntete = QStringLiteral("<b>Nom :</b> MARTIN<br><b>Pr&eacute;nom :</b> Jeanne<br>");

// Each value selects one change to the summary in page_rhs_variantes.
enum class Variante { SansDiag1, SeulActe1, FauteuilNon, SansDateEntree, SansDateSortie };

// detail and titre rebuild, character for character, the small-font lines the page writes.
QString detail(const QString& t)
{
    return "<br><font size=-1>" + t + "</font>";
}

QString titre(const QString& t)
{
    return "<p><b><i><u><font size=-1>" + t + "</font></u></i></b>";
}

} // namespace

Q_DECLARE_METATYPE(Variante)

class TestImpression : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so no page or INI change from an earlier test remains, and the
    // recorded calls start empty.
    void init()
    {
        m_programme = std::make_unique<DossierProgramme>();
        QVERIFY(QFile::copy(donnee("Cfg_Mvt.ini"), m_programme->chemin("Cfg_Mvt.ini")));
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "Fichiers", "Temp", m_programme->chemin("Travail")));
        m_appels.clear();
    }

    void echappement_data()
    {
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("balise") << "<script>alert(1)</script>"
                                << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("esperluette_guillemets") << "A & \"B\" l'C"
                                                << "A &amp; &quot;B&quot; l&#39;C";
        QTest::newRow("latin1_garde") << "Hélène €"
                                      << "Hélène €";
        // Characters outside Windows-1252 become decimal references: Ω is &#937; and the emoji is
        // one reference, &#128512;, not two halves.
        QTest::newRow("hors_1252") << "Ωμ😀"
                                   << "&#937;&#956;&#128512;";
    }
    void echappement()
    {
        QFETCH(QString, valeur);
        QFETCH(QString, attendu);
        QCOMPARE(Impression::echapper(valeur), attendu);
    }

    void page_rhs()
    {
        Resume r = resume();
        QVERIFY(Module6::ImprimerRHS(r.F, r.S, r.R, kEntete, QStringLiteral("R.H.S. - MARTIN Jeanne")));
        const QString page = m_programme->chemin(QStringLiteral("Travail/impr$$.htm"));
        // Exactly one shell call, printing the page written under Travail.
        QCOMPARE(m_appels, QStringList{"print|" + page});
        QCOMPARE(OutilsTest::lireOctets(page), OutilsTest::lireOctets(donnee("page_rhs.htm")));
    }

    void page_rhs_variantes_data()
    {
        QTest::addColumn<Variante>("variante");
        QTest::addColumn<QStringList>("suite");
        const QString diags = titre("Diagnostics associ&eacute;s :");
        const QString actes = titre("Actes m&eacute;dicaux :");
        // A Diag1 of blanks counts as empty; the associated-diagnostics title must then be
        // directly followed by the acts title.
        QTest::newRow("diag1_vide_diag2_rempli") << Variante::SansDiag1 << QStringList{diags, actes};
        // After the only act, slots 2 to 10 still print an empty " : " line each, before the times
        // title.
        QStringList seulActe = {actes, detail("ZZQK0020 : Radiographie")};
        for (int i = 2; i <= 10; ++i)
            seulActe << detail(" : ");
        seulActe << titre("Temps Intervenants (en minutes):");
        QTest::newRow("seul_acte1") << Variante::SeulActe1 << seulActe;
        // FauteuilR 2 prints "Non"; the line before it shows the sixth dependence value, 2.
        QTest::newRow("fauteuil_2_non")
            << Variante::FauteuilNon
            << QStringList{
                   detail("Relation: 2"),
                   "<p><b><font size=-1><i>Utilisation Fauteuil Roulant:</i> </font></b><font size=-1>Non</font>"};
        // Without an entry date the unit line is followed by a bare "<br>". Days read "11111 00"
        // because every variant clears day 6 and day 7 is already absent.
        QTest::newRow("sans_date_entree") << Variante::SansDateEntree
                                          << QStringList{"<font size=-1> / Unité Médicale: U01 </font>", "<br>",
                                                         detail("Journées de présence: 11111 00")};
        // With no exit date only "Du:" is written, and the '&' in its label is escaped as &amp;.
        QTest::newRow("sans_date_sortie") << Variante::SansDateSortie
                                          << QStringList{detail("Du: 01032007 (Mutation - Court séjour &amp; MCO)"),
                                                         "<br>", detail("Journées de présence: 11111 00")};
    }
    void page_rhs_variantes()
    {
        QFETCH(Variante, variante);
        QFETCH(QStringList, suite);
        Resume r = resume();
        r.F.Jours[6] = 0;
        switch (variante) {
        case Variante::SansDiag1:
            r.F.Diag[1] = QStringLiteral("   ");
            break;
        case Variante::SeulActe1:
            r.F.Actes[2].clear();
            r.F.LibActes[2].clear();
            break;
        case Variante::FauteuilNon:
            r.F.FauteuilR = 2;
            break;
        case Variante::SansDateEntree:
            r.S.DateEnt.clear();
            break;
        case Variante::SansDateSortie:
            r.S.DateSor.clear();
            break;
        }
        QVERIFY(Module6::ImprimerRHS(r.F, r.S, r.R, kEntete, QStringLiteral("R.H.S.")));
        const QStringList page = lignesDe(m_programme->chemin(QStringLiteral("Travail/impr$$.htm")));
        // The first expected line is located, then the lines after it must match the expected run
        // in order.
        const qsizetype debut = page.indexOf(suite.first());
        QVERIFY2(debut >= 0, qPrintable(suite.first()));
        QCOMPARE(page.mid(debut, suite.size()), suite);
    }

    void page_rhs_dossier_absent_rien_imprime()
    {
        // A Temp folder that cannot be created makes ImprimerRHS return false before any shell
        // call.
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "Fichiers", "Temp", "/proc/interdit"));
        Resume r = resume();
        QVERIFY(!Module6::ImprimerRHS(r.F, r.S, r.R, kEntete, QStringLiteral("R.H.S.")));
        QVERIFY(m_appels.isEmpty());
    }

    void page_sejour()
    {
        const QString base = baseSejour();
        // IdSejour is bound as stored, right-aligned in 7 characters; the stay page is written
        // under Temp and opened rather than printed.
        QVERIFY(Module6::ImprimerSejour(requeteSejour(), {QStringLiteral("     12")}, Base::chaineConnexion(base)));
        const QString page = m_programme->chemin(QStringLiteral("Temp/impr$$.htm"));
        QCOMPARE(m_appels, QStringList{"open|" + page});
        QCOMPARE(OutilsTest::lireOctets(page), OutilsTest::lireOctets(donnee("page_sejour.htm")));
    }

    // A stored week that its year lacks prints its stored week in place of the Monday, and the page goes on.
    void sejour_semaine_sans_lundi()
    {
        const QString base = baseSejour();
        // NumSem holds week then year. "092007" prints Monday 26/02/2007, while the week set here
        // is printed as stored.
        Base::Connexion(base).executer("UPDATE RHS SET NumSem = '532005' WHERE NumSem = '102007'");
        QVERIFY(Module6::ImprimerSejour(requeteSejour(), {QStringLiteral("     12")}, Base::chaineConnexion(base)));
        const QString page = m_programme->chemin(QStringLiteral("Temp/impr$$.htm"));
        QCOMPARE(m_appels, QStringList{"open|" + page});
        QStringList lundis;
        for (const QString& l : lignesDe(page))
            if (l.contains(QStringLiteral(" du Lundi ")))
                lundis << l.section(QStringLiteral(" du Lundi "), 1).section(QLatin1Char('<'), 0, 0);
        QCOMPARE(lundis, (QStringList{"26/02/2007", "532005", "12/03/2007"}));
    }

    // No summary: nothing is written, an older page stays, and nothing is opened.
    void sejour_sans_resume()
    {
        const QString base = baseSejour();
        const QString page = m_programme->chemin(QStringLiteral("Temp/impr$$.htm"));
        QVERIFY(QDir(m_programme->racine()).mkpath("Temp"));
        QVERIFY(Ansi::ecrireLignes(page, {"ancienne"}));
        // "     99" matches no summary, so the call returns false, the older page keeps its one
        // line, and nothing is opened.
        QVERIFY(!Module6::ImprimerSejour(requeteSejour(), {QStringLiteral("     99")}, Base::chaineConnexion(base)));
        QVERIFY(m_appels.isEmpty());
        QCOMPARE(lignesDe(page), QStringList{"ancienne"});
    }

    void sejour_echecs_data()
    {
        QTest::addColumn<QString>("requete");
        QTest::addColumn<bool>("baseAbsente");
        // A query lacking the needed columns, a failing query, and an absent database file each
        // throw Erreur, with no page written and no shell call.
        QTest::newRow("colonne_absente") << "SELECT Nom FROM PATIENT" << false;
        QTest::newRow("requete_fausse") << "SELECT * FROM TABLE_ABSENTE" << false;
        QTest::newRow("base_absente") << "SELECT 1" << true;
    }
    void sejour_echecs()
    {
        QFETCH(QString, requete);
        QFETCH(bool, baseAbsente);
        const QString base = baseAbsente ? m_programme->chemin("Bd/Absente.mdb") : baseSejour();
        QVERIFY_THROWS_EXCEPTION(Erreur, Module6::ImprimerSejour(requete, {}, Base::chaineConnexion(base)));
        QVERIFY(m_appels.isEmpty());
        QVERIFY(!QFile::exists(m_programme->chemin(QStringLiteral("Temp/impr$$.htm"))));
    }

private:
    // One patient whose name holds markup, one stay, two movements (the second without exit), three summaries.
    QString baseSejour()
    {
        QDir(m_programme->racine()).mkpath("Bd");
        const QString chemin = m_programme->chemin("Bd/Bdio.mdb");
        // A second call in the same test reuses the file instead of inserting the rows again.
        if (QFile::exists(chemin))
            return chemin;
        Schema::creerBaseCourante(chemin);
        const Base::Connexion c(chemin);
        c.executer("INSERT INTO PATIENT (IdPat, Nom, Prenom, Sexe) VALUES (?, ?, ?, 2)",
                   {"P0001               ", "<script>alert('x')</script>", "Zoé"});
        c.executer("INSERT INTO SEJOUR (IdSejour, NumAdmin, TypeActiv) VALUES ('     12', ?, 5)",
                   {"P0001               "});
        c.executer("INSERT INTO MVT (IdMvt, IdSejour, Um, DateEnt, ModeEnt, Provenance, DateSor, ModeSor, Destination) "
                   "VALUES ('A', '     12', 'U01 ', '01032007', '6', '1', '13032007', '6', '2'), "
                   "('B', '     12', 'U02 ', '13032007', '6', '2', '', '', '')");
        // One template with six parameters (IdMvt, NumSem, Jours, DateC, CodeE, FauteuilR); the
        // rows mix empty strings and NULL for DateC and CodeE.
        const QString rhs = "INSERT INTO RHS (IdMvt, NumSem, Jours, DateC, CodeP, CodeM, CodeE, Diag1, Diag2, Diag3, "
                            "Diag4, Diag5, Dependance, FauteuilR, TmpMeca, TmpSenso, TmpNeuro, TmpCardio, TmpNutri, "
                            "TmpUro, TmpRein, TmpAdap, TmpCollect, TmpBilan, TmpPhysio, TmpBalneo, Cmc, Ghj, CodeRet, "
                            "Actes) VALUES (?, ?, ?, ?, 'Z501', 'M170', ?, 'I10', '', '', '', '', 123412, ?, "
                            "10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, '08', '041', '00', 'ZZQK0020NEQM0010')";
        c.executer(rhs, {"A", "092007", "1111111", "", "S720", 1});
        c.executer(rhs, {"A", "102007", "1111100", "12022007", QVariant(), 2});
        c.executer(rhs, {"B", "112007", "0011111", QVariant(), "S720", 2});
        return chemin;
    }

    static QString requeteSejour()
    {
        // The quoted aliases keep the "SEJOUR." prefix in the result column names. Rows come in
        // movement order, then week order.
        return "SELECT SEJOUR.IdSejour AS \"SEJOUR.IdSejour\", SEJOUR.TypeActiv AS \"SEJOUR.TypeActiv\", MVT.Um, "
               "MVT.DateEnt, MVT.ModeEnt, MVT.Provenance, MVT.DateSor, MVT.ModeSor, MVT.Destination, RHS.NumSem, "
               "RHS.Jours, RHS.DateC, RHS.CodeP, RHS.CodeM, RHS.CodeE, RHS.Diag1, RHS.Diag2, RHS.Diag3, RHS.Diag4, "
               "RHS.Diag5, RHS.Actes, RHS.TmpMeca, RHS.TmpSenso, RHS.TmpNeuro, RHS.TmpCardio, RHS.TmpNutri, "
               "RHS.TmpUro, RHS.TmpRein, RHS.TmpAdap, RHS.TmpCollect, RHS.TmpBilan, RHS.TmpPhysio, RHS.TmpBalneo, "
               "RHS.Dependance, RHS.FauteuilR, RHS.Cmc, RHS.Ghj, RHS.CodeRet, PATIENT.Nom, PATIENT.Prenom, "
               "PATIENT.Sexe, PATIENT.IdPat FROM SEJOUR JOIN MVT ON MVT.IdSejour = SEJOUR.IdSejour "
               "JOIN RHS ON RHS.IdMvt = MVT.IdMvt JOIN PATIENT ON PATIENT.IdPat = SEJOUR.NumAdmin "
               "WHERE SEJOUR.IdSejour = ? ORDER BY MVT.IdMvt, RHS.NumSem";
    }

    std::unique_ptr<DossierProgramme> m_programme;
    GardeShell m_shell;
    // Members are built in declaration order, so this reference binds to the list of an m_shell
    // already constructed.
    QStringList& m_appels = m_shell.appels;
};

QTEST_MAIN(TestImpression)
#include "tst_Impression.moc"
