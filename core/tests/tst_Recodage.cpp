#include "Avis.h"
#include "CatalogueTest.h"
#include "FormatsRHS.h"
#include "Recodage.h"
#include "Schema.h"

#include <QFile>

namespace {

struct Cas
{
    const char* nom;
    const char* idMvt;
    const char* numSem;
    QVariant actes;
    QVariant catalogue;
    QVariant actesAttendus;
    QVariant catalogueAttendu;
};

const QVariant kNul(QMetaType::fromType<QString>());
const QString kOnzeActes = QStringLiteral("AAAA0010") + QStringLiteral("XXXX0020").repeated(9) + "AAAA0010";

// Summaries of the main database: whole acts, matched on all 8 characters.
const QList<Cas> kCasRhs = {
    {"acte_entier_2002", "M01", "102002", "AAAA0010XXXX0020", 1, "BBBB0010XXXX0020", 2},
    {"casse_ignoree", "M02", "102004", "aaaa0010", 1, "BBBB0010", 2},
    {"autre_phase_intacte", "M03", "102004", "AAAA0011", 1, "AAAA0011", 2},
    {"paires_enchainees_une_passe", "M04", "112004", "AAAA0010BBBB0010", 2, "BBBB0010CCCC0010", 2},
    {"remplacement_long_coupe_a_8", "M05", "122004", "EEEE0011XXXX0020", 1, "LONGCODEXXXX0020", 2},
    {"remplacement_court_complete", "M06", "132004", "FFFF0010XXXX0020", 1, "GG      XXXX0020", 2},
    {"onzieme_acte_garde", "M07", "142004", kOnzeActes, 1,
     QStringLiteral("BBBB0010") + QStringLiteral("XXXX0020").repeated(9) + "AAAA0010", 2},
    {"sans_acte", "M08", "152004", "", 1, "", 2},
    {"actes_nuls", "M09", "162004", kNul, 1, kNul, 2},
    {"cdam_intact", "M10", "172004", "AAAA", 0, "AAAA", 0},
    {"cdam_du_mouvement_ccam", "M01", "202002", "K112K112", 0, "K112K112", 0},
};

// Rows of an RHS file being imported: 7-character codes, phase kept, 2003 and later only.
const QList<Cas> kCasTable2 = {
    {"code_7_phase_gardee", "M1", "102003", "AAAA0011XXXX0020", "1", "BBBB0011XXXX0020", "2"},
    {"meme_mouvement_2002_non_recode", "m1", "522002", "AAAA0011", "1", "AAAA0011", "2"},
    {"casse_ignoree", "M2", "102004", "aaaa0012", "2", "BBBB0012", "2"},
    {"paires_enchainees_une_passe", "M3", "102004", "AAAA0010BBBB0015", "2", "BBBB0010CCCC0015", "2"},
    {"remplacant_court_en_partie", "M4", "102004", "FFFF0010", "1", "GGFF0010", "2"},
    {"remplacant_long_coupe_a_7", "M5", "102004", "EEEE0013", "1", "LONGCOD3", "2"},
    {"sans_acte_2004", "M6", "102004", "   ", "1", "   ", "2"},
    {"sans_acte_2002", "M7", "102002", "", "1", "", "1"},
    {"cdam_intact", "M8", "102004", "AAAA", "0", "AAAA", "0"},
    // Its four-character acts would be read as eight by the next export.
    {"cdam_du_mouvement_ccam", "M1", "012002", "K112K112N205", "0", "K112K112N205", "0"},
    {"catalogue_non_numerique", "M9", "102004", "AAAA0010", "x", "AAAA0010", "x"},
};

} // namespace

class TestRecodage : public QObject
{
    Q_OBJECT

    std::unique_ptr<CatalogueTest> m_cat;
    QString m_base;

    QString chaine() const { return Base::chaineConnexion(m_base); }
    QString drapeau() const { return Module6::LireIni(Environnement::fichierIni(), "MAJ", "Recod"); }

    void remplir(const QString& table, const QList<Cas>& cas) const
    {
        const Base::Connexion c(m_base);
        for (const Cas& k : cas)
            c.executer(
                QStringLiteral("INSERT INTO %1 (IdMvt, NumSem, Actes, Catalogue) VALUES (?, ?, ?, ?)").arg(table),
                {k.idMvt, k.numSem, k.actes, k.catalogue});
    }

    // Each row against the acts and catalogue the case expects (attendus) or held before (initiaux).
    void verifier(const QString& table, const QList<Cas>& cas, bool attendus) const
    {
        const Base::Connexion c(m_base);
        for (const Cas& k : cas) {
            QSqlQuery q =
                c.executer(QStringLiteral("SELECT Actes, Catalogue FROM %1 WHERE IdMvt = ? AND NumSem = ?").arg(table),
                           {k.idMvt, k.numSem});
            QVERIFY(q.next());
            const QVariant actes = attendus ? k.actesAttendus : k.actes;
            const QVariant catalogue = attendus ? k.catalogueAttendu : k.catalogue;
            QVERIFY2(q.value(0).isNull() == actes.isNull() && q.value(0).toString() == actes.toString(),
                     qPrintable(QStringLiteral("%1 : %2").arg(k.nom, q.value(0).toString())));
            QVERIFY2(q.value(1).toString() == catalogue.toString(),
                     qPrintable(QStringLiteral("%1 : catalogue %2").arg(k.nom, q.value(1).toString())));
        }
    }

private Q_SLOTS:
    void init()
    {
        Avis::effacer();
        m_cat = std::make_unique<CatalogueTest>();
        m_cat->executer("INSERT INTO Recod VALUES ('AAAA0010', 'BBBB0010')");
        m_cat->executer("INSERT INTO Recod VALUES ('bbbb0010', 'CCCC0010')");
        m_cat->executer("INSERT INTO Recod VALUES ('EEEE0011', 'LONGCODE99')");
        m_cat->executer("INSERT INTO Recod VALUES ('FFFF0010', 'GG')");
        m_cat->executer("INSERT INTO Recod VALUES ('AAAA0010', 'ZZZZ0010')"); // the first row wins
        m_base = m_cat->dossier.filePath("Bd/Bdio.mdb");
        Schema::creerBaseCourante(m_base);
    }
    void cleanup() { m_cat.reset(); }

    void RHS_recode_puis_drapeau()
    {
        remplir("RHS", kCasRhs);
        Module1::RecoderActesRHS(chaine());
        verifier("RHS", kCasRhs, true);
        QCOMPARE(drapeau(), "1");
    }

    void RHS_interrompu_puis_relance()
    {
        remplir("RHS", kCasRhs);
        Base::Connexion(m_base).executer("CREATE TRIGGER panne BEFORE UPDATE OF Actes ON RHS WHEN NEW.IdMvt = 'M06' "
                                         "BEGIN SELECT RAISE(ABORT, 'panne'); END");
        QVERIFY_THROWS_EXCEPTION(Erreur, Module1::RecoderActesRHS(chaine()));
        verifier("RHS", kCasRhs, false);
        QCOMPARE(drapeau(), "");

        Base::Connexion(m_base).executer("DROP TRIGGER panne");
        Module1::RecoderActesRHS(chaine());
        verifier("RHS", kCasRhs, true);
        QCOMPARE(drapeau(), "1");
    }

    // The recoding was committed but its flag never reached the settings (a crash between the two, a full disk):
    // the next run recodes nothing again, so chained pairs never carry an act two steps, and the flag catches up.
    void RHS_deja_recode_selon_la_base()
    {
        remplir("RHS", kCasRhs);
        Module1::RecoderActesRHS(chaine());
        QVERIFY(Module6::EcrireIni(Environnement::fichierIni(), "MAJ", "Recod", QString()));
        Module1::RecoderActesRHS(chaine());
        verifier("RHS", kCasRhs, true);
        QCOMPARE(drapeau(), "1");
    }

    void RHS_sans_Recod()
    {
        const QList<Cas> cas = {
            {"sans_acte_2004", "M1", "102004", " ", 1, " ", 2},
            {"sans_acte_2002", "M2", "102002", "", 1, "", 1},
            {"avec_actes_2004", "M3", "102004", "AAAA0010", 1, "AAAA0010", 1},
        };
        m_cat->executer("DROP TABLE Recod");
        remplir("RHS", cas);
        Module1::RecoderActesRHS(chaine());
        verifier("RHS", cas, true);
        QCOMPARE(drapeau(), "");
    }

    void RHS_catalogue_absent_n_est_pas_cree()
    {
        QVERIFY(QFile::remove(m_cat->cim));
        remplir("RHS", kCasRhs.mid(0, 1));
        Module1::RecoderActesRHS(chaine());
        QVERIFY(!QFile::exists(m_cat->cim));
        QCOMPARE(drapeau(), "");
    }

    // The rows of an import, noted then finished one by one as the door writes them. A row's movement is
    // "<stay>" or "<stay>:<fields>", in unit U1; datee: keys carry the fields.
    static QList<Cas> finir(const QList<Cas>& cas, bool datee = true)
    {
        const auto parties = [](const Cas& k) { return QString::fromLatin1(k.idMvt).split(u':'); };
        const auto cle = [&](const Cas& k) {
            const QStringList p = parties(k);
            return FormatsRHS::cleMouvement(p[0], u"U1", datee ? p.value(1) : QString());
        };
        Recodage::RecodageImport recodage;
        for (const Cas& k : cas) {
            const QStringList p = parties(k);
            recodage.noter(p[0], u"U1", p.value(1), QString::fromLatin1(k.numSem), k.catalogue.toString());
        }
        recodage.lirePaires();
        QList<Cas> finis = cas;
        for (Cas& k : finis) {
            QString actes = k.actes.toString();
            QString catalogue = k.catalogue.toString();
            recodage.finir(cle(k), datee, QString::fromLatin1(k.numSem), actes, catalogue);
            k.actes = actes;
            k.catalogue = catalogue;
        }
        return finis;
    }

    static void comparer(const QList<Cas>& finis, const QList<Cas>& cas)
    {
        for (qsizetype i = 0; i < cas.size(); ++i) {
            QVERIFY2(finis[i].actes.toString() == cas[i].actesAttendus.toString(),
                     qPrintable(QStringLiteral("%1 : %2").arg(cas[i].nom, finis[i].actes.toString())));
            QVERIFY2(finis[i].catalogue.toString() == cas[i].catalogueAttendu.toString(),
                     qPrintable(QStringLiteral("%1 : catalogue %2").arg(cas[i].nom, finis[i].catalogue.toString())));
        }
    }

    void Table2_recode()
    {
        comparer(finir(kCasTable2), kCasTable2);
        QVERIFY(Avis::vus().empty());
        QCOMPARE(drapeau(), "");
    }

    // The same week of one movement twice in a file: each line keeps its own acts, recoded or not (the storing takes
    // the first and refuses the second).
    void Table2_meme_semaine_deux_fois()
    {
        comparer(finir({{"premiere", "M1", "102004", "AAAA0011", "1", "BBBB0011", "2"},
                        {"seconde", "M1", "102004", "CCCC0011", "1", "CCCC0011", "2"}}),
                 {{"premiere", "M1", "102004", "AAAA0011", "1", "BBBB0011", "2"},
                  {"seconde", "M1", "102004", "CCCC0011", "1", "CCCC0011", "2"}});
    }

    // Lines of one stay and unit with other movement fields are two movements when keys carry the fields, one when
    // the stay's type gives keys without them: only then does the CCAM week of 2003 move the other to catalogue 2.
    void Table2_mouvement_selon_le_type_data()
    {
        QTest::addColumn<bool>("datee");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("cles_datees") << true << "1";
        QTest::newRow("cles_sans_dates") << false << "2";
    }
    void Table2_mouvement_selon_le_type()
    {
        QFETCH(bool, datee);
        QFETCH(QString, catalogue);
        const QList<Cas> cas = {
            {"ccam_2003", "M1:070120028", "102003", "AAAA0011", "1", "BBBB0011", "2"},
            {"autres_dates_2002", "M1:010120028", "102002", "XXXX0011", "1", "XXXX0011", catalogue},
        };
        comparer(finir(cas, datee), cas);
    }

    // A Recod that cannot be read is told once; the acts stay as they were, the acts-less weeks still move on.
    void Table2_Recod_illisible()
    {
        const QList<Cas> cas = {
            {"avec_actes", "M1", "102004", "AAAA0010", "1", "AAAA0010", "1"},
            {"sans_acte_2004", "M2", "102004", " ", "1", " ", "2"},
        };
        m_cat->executer("DROP TABLE Recod");
        m_cat->executer("CREATE TABLE Recod (Ancien TEXT, Nouveau TEXT)");
        m_cat->executer("INSERT INTO Recod VALUES ('AAAA0010', 'BBBB0010')");
        comparer(finir(cas), cas);
        QCOMPARE(Avis::vus().size(), std::size_t(1));
        QCOMPARE(Avis::vus().front().titre, "Maj2");
        QCOMPARE(Avis::vus().front().icone, Avis::Icone::Information);
    }
};

QTEST_GUILESS_MAIN(TestRecodage)
#include "tst_Recodage.moc"
