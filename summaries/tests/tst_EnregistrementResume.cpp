#include "Class1.h"
#include "FenetreResume.h"
#include "FicheResume.h"
#include "FixtureResume.h"
#include "LignesBase.h"

#include "OutilsTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The entry form's program folder, ready to group and store.
struct AvecGroupeur : FixtureResume
{
    AvecGroupeur() { installerGroupeur(); }

    // The rows of a query, their columns joined by "|".
    [[nodiscard]] QStringList lignes(const QString& sql) const { return OutilsTest::lignes(*cx, sql); }
};

// A week typed as a user would: codes, minutes, dependence scores.
void saisir(EcranResume& e, const QString& minutes = QStringLiteral("30"))
{
    e.Code = {QStringLiteral("Z501"), QStringLiteral("I639"), QStringLiteral("I10")};
    e.Tmp[0] = minutes;
    e.Dependance = {"2", "2", "3", "3", "2", "2"};
}

} // namespace

class TestEnregistrementResume : public QObject
{
    Q_OBJECT

    std::unique_ptr<AvecGroupeur> m_f;
    InterlocuteurTest m_i;
    std::unique_ptr<FeuillesResume> m_feuilles;

    // A form on the fixture's movement, on its first free Monday (1) or on a stored week (2).
    FicheResume& ouvrir(const QString& cleRhs = {}, int methode = 1)
    {
        return m_feuilles->ouvrir(m_f->chaine(), DossierProgramme::idPat(QStringLiteral("P1")), m_f->mvt, cleRhs,
                                  methode);
    }

    // Week, minutes and presence days of each stored summary, in year then week order.
    [[nodiscard]] QStringList semaines() const
    {
        return m_f->lignes(QStringLiteral("SELECT NumSem, TmpMeca, Jours FROM RHS "
                                          "ORDER BY substr(NumSem, 3) || substr(NumSem, 1, 2)"));
    }

    [[nodiscard]] QStringList resumes() const
    {
        return m_f->lignes(QStringLiteral("SELECT NumSem, TmpMeca, TypeActiv, Cmc || Ghj || CodeRet FROM RHS "
                                          "ORDER BY NumSem"));
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<AvecGroupeur>();
        m_i = InterlocuteurTest();
        m_feuilles = std::make_unique<FeuillesResume>(m_i);
    }
    void cleanup()
    {
        m_feuilles.reset();
        m_f.reset();
    }

    // A new week is grouped by the stand-in and stored with its classification, shown in the status bar; the
    // second save of the same week corrects it. Rehabilitation asked for in 2007 turns type 1 into 5.
    void enregistrer()
    {
        FicheResume& f = ouvrir();
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
        saisir(f.ecran());
        f.ecran().ORF = true;
        f.Enregistrer();
        QCOMPARE(f.enregistre(), 1);
        const QStringList r = resumes();
        QCOMPARE(r.size(), qsizetype(1));
        const QStringList champs = r.first().split(u'|');
        QCOMPARE(champs.mid(0, 3), QStringList({"022007", "30", "5"}));
        const QString cmc = champs[3].left(2);
        const QString ghj = champs[3].mid(2, 3);
        const QString codeRet = champs[3].mid(5);
        QCOMPARE(codeRet.size(), qsizetype(2));
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC ") + cmc);
        QCOMPARE(f.ecran().panneaux[2], QStringLiteral("GHJ ") + ghj);
        QVERIFY(f.ecran().bulleStatut.contains(QStringLiteral("|CODE RETOUR: ") + codeRet + QStringLiteral(" (")));
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT TypeActiv FROM SEJOUR")), QStringList{"1"});

        saisir(f.ecran(), QStringLiteral("45"));
        f.Enregistrer();
        QCOMPARE(f.iMethode(), qint16(2));
        QCOMPARE(resumes().size(), qsizetype(1));
        QVERIFY(resumes().first().startsWith(QStringLiteral("022007|45|5|")));
    }

    // The save's copy of its grouped line takes the place of the copy an earlier import left under the other case
    // of its name, rather than leave that import's lines beside it in the work folder.
    void copieDUnImportRemplacee()
    {
        const QString ancienne = QDir(m_f->temp()).filePath(QStringLiteral("$Rhs.grp.txt"));
        QVERIFY(OutilsTest::ecrireOctets(ancienne, "lignes d'un import\r\n"));
        FicheResume& f = ouvrir();
        saisir(f.ecran());
        f.Enregistrer();
        QCOMPARE(f.enregistre(), 1);
        const QStringList copies = QDir(m_f->temp())
                                       .entryList(QDir::Files)
                                       .filter(QRegularExpression(QStringLiteral("^\\$rhs\\.grp\\.txt$"),
                                                                  QRegularExpression::CaseInsensitiveOption));
        QCOMPARE(copies.size(), qsizetype(1));
        QVERIFY(!OutilsTest::lireOctets(QDir(m_f->temp()).filePath(copies[0])).contains("lignes d'un import"));
    }

    // Nothing to group: a Monday that is no date, a line that cannot be built, a grouping that fails; or a line
    // grouped that the storing refuses, whose reason is told on screen. Nothing is stored, the status bar is kept,
    // and the user is told why.
    void nonEnregistre_data()
    {
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("drapeau");
        QTest::newRow("lundi") << 0 << "Veuillez indiquer une date de lundi valide" << 0;
        QTest::newRow("ligne") << 1 << "Le RHS n'a pas été enregistré : " << 1;
        QTest::newRow("groupage") << 2 << "Le RHS n'a pas été enregistré : le groupage a échoué." << 1;
        QTest::newRow("ligne_rejetee") << 3
                                       << "Le RHS n'a pas été enregistré : la ligne a été rejetée : code de finalité "
                                          "(CodeP) « 72 » fait de chiffres seuls."
                                       << 1;
    }
    void nonEnregistre()
    {
        QFETCH(int, cas);
        QFETCH(QString, message);
        QFETCH(int, drapeau);
        FicheResume& f = ouvrir();
        saisir(f.ecran());
        f.ecran().panneaux = {"CMC 01", "a", "GHJ 101", "b"};
        if (cas == 0) {
            f.ecran().DateL.clear();
            f.ecran().texteLundi.clear();
        } else if (cas == 1)
            m_f->cx->executer(QStringLiteral("DELETE FROM PATIENT"));
        else if (cas == 2)
            QVERIFY(QFile::remove(m_f->fonction(QStringLiteral("Kz34")) + QStringLiteral("/telbun.exe")));
        else
            f.ecran().Code[0] = QStringLiteral("72");
        m_i.messages.clear();
        f.Enregistrer();
        QVERIFY(resumes().isEmpty());
        QCOMPARE(f.enregistre(), drapeau);
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC 01"));
        QVERIFY(!m_i.messages.empty());
        QVERIFY2(m_i.messages.back().texte.startsWith(message), qPrintable(m_i.messages.back().texte));
        // A failed save offers no carry-over of the activity type.
        QVERIFY(m_i.questions.empty());
    }

    // "Ajouter" stores the week and moves to the next free Monday with the carry-over resets; after the last
    // one it says that no Monday is free and the screen stays on the week stored, which a later save corrects
    // rather than store a week of nothing.
    void ajouter()
    {
        FicheResume& f = ouvrir();
        saisir(f.ecran());
        f.ecran().panneaux = {"CMC 01", "a", "GHJ 101", "b"};
        QCOMPARE(f.Ajouter(), QStringLiteral("CodeP"));
        QCOMPARE(f.enregistre(), 0);
        QCOMPARE(f.iMethode(), qint16(0));
        QCOMPARE(f.ecran().lundis, QStringList({"15/01/2007", "22/01/2007"}));
        QCOMPARE(f.ecran().DateL, QStringLiteral("15/01/2007"));
        QCOMPARE(f.ecran().panneaux[0], QStringLiteral("CMC "));
        // The carry-over keys at "1" reset the codes.
        QCOMPARE(f.ecran().Code[0], QString());

        saisir(f.ecran());
        f.Ajouter();
        saisir(f.ecran());
        m_i.messages.clear();
        QCOMPARE(f.Ajouter(), QString());
        QVERIFY(f.ecran().lundis.isEmpty());
        QCOMPARE(m_i.messages.back().texte, QStringLiteral("Construction impossible!!\r\nAucun Lundi disponible"));
        QCOMPARE(f.ecran().DateL, QStringLiteral("22/01/2007"));
        QCOMPARE(f.ecran().Code[0], QStringLiteral("Z501"));
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT NumSem FROM RHS ORDER BY NumSem")),
                 QStringList({"022007", "032007", "042007"}));

        m_i.messages.clear();
        f.ecran().Tmp[0] = QStringLiteral("45");
        f.Ajouter();
        QCOMPARE(m_i.messages.back().texte, QStringLiteral("Construction impossible!!\r\nAucun Lundi disponible"));
        QCOMPARE(semaines().last(), QStringLiteral("042007|45|1111000"));
        QCOMPARE(resumes().size(), qsizetype(3));
    }

    // "Ajouter" after a day typed in the list: each one stores the week shown and takes that very Monday off the
    // free ones, so three in a row store three weeks.
    void ajouterApresJourTape()
    {
        FicheResume& f = ouvrir();
        f.ecran().texteLundi = QStringLiteral("10/01/2007");
        QCOMPARE(f.cboLundi_Valider(), QStringLiteral("CodeP"));
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
        for (const char* minutes : {"30", "45", "60"}) {
            saisir(f.ecran(), QLatin1String(minutes));
            f.Ajouter();
        }
        QCOMPARE(semaines(), (QStringList{"022007|30|0011111", "032007|45|1111111", "042007|60|1111000"}));
        QVERIFY(f.ecran().lundis.isEmpty());
    }

    // A Monday typed in the list and not validated yet is the week saved, with its own presence days; "Ajouter"
    // takes it off the free ones and goes on with the first one left.
    void lundiTapeNonValide_data()
    {
        QTest::addColumn<bool>("ajouter");
        QTest::addColumn<QStringList>("lundis");
        QTest::addColumn<QString>("lundi");
        QTest::newRow("enregistrer") << false << QStringList{"08/01/2007", "15/01/2007", "22/01/2007"} << "22/01/2007";
        QTest::newRow("ajouter") << true << QStringList{"08/01/2007", "15/01/2007"} << "08/01/2007";
    }
    void lundiTapeNonValide()
    {
        QFETCH(bool, ajouter);
        QFETCH(QStringList, lundis);
        QFETCH(QString, lundi);
        FicheResume& f = ouvrir();
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
        saisir(f.ecran());
        f.ecran().texteLundi = QStringLiteral("22/01/2007");
        if (ajouter)
            f.Ajouter();
        else
            f.Enregistrer();
        QCOMPARE(semaines(), QStringList{"042007|30|1111000"});
        QCOMPARE(f.ecran().lundis, lundis);
        QCOMPARE(f.ecran().DateL, lundi);
    }

    // A week corrected, stepped away from and back to, shows the correction, and saving it again keeps it.
    void correctionPuisParcours()
    {
        m_f->resumeComplet(QStringLiteral("032007"), 2, 0, QString());
        m_f->resumeComplet(QStringLiteral("042007"), 2, 0, QString());
        FicheResume& f = ouvrir(QStringLiteral("0320071111111"), 2);
        QCOMPARE(f.ecran().Tmp[0], QStringLiteral("15"));
        f.ecran().Tmp[0] = QStringLiteral("45");
        f.Enregistrer();
        f.Command1_Click(1);
        QCOMPARE(f.ecran().DateL, QStringLiteral("22/01/2007"));
        f.Command1_Click(0);
        QCOMPARE(f.ecran().DateL, QStringLiteral("15/01/2007"));
        QCOMPARE(f.ecran().Tmp[0], QStringLiteral("45"));
        f.Enregistrer();
        QCOMPARE(semaines(), (QStringList{"032007|45|0011111", "042007|15|0011111"}));
    }

    // Stepping to a stored week, then "Ajouter": that week is corrected, every free Monday stays in the list and
    // the first one is chosen.
    void parcoursPuisAjouter()
    {
        m_f->resumeComplet(QStringLiteral("032007"), 2, 0, QString());
        FicheResume& f = ouvrir();
        QCOMPARE(f.ecran().lundis, (QStringList{"08/01/2007", "22/01/2007"}));
        f.Command1_Click(1);
        QCOMPARE(f.ecran().DateL, QStringLiteral("15/01/2007"));
        saisir(f.ecran(), QStringLiteral("45"));
        f.Ajouter();
        QCOMPARE(semaines(), QStringList{"032007|45|0011111"});
        QCOMPARE(f.ecran().lundis, (QStringList{"08/01/2007", "22/01/2007"}));
        QCOMPARE(f.ecran().DateL, QStringLiteral("08/01/2007"));
    }

    // Before 2007 as after, a week whose diagnosis list the carry-over emptied stores none of the week before.
    void diagnosticsRepris()
    {
        FicheResume& f = ouvrir();
        FeuilleLogique& feuille = *m_feuilles->feuilles.back();
        f.ecran().texteLundi = QStringLiteral("09/01/2006");
        (void)f.cboLundi_Valider();
        QCOMPARE(f.sAnnee(), QStringLiteral("2006"));
        feuille.diagnostics.liste = QStringLiteral("I10     |        |        |        |        ");
        saisir(f.ecran());
        f.Ajouter();
        QCOMPARE(feuille.diagnostics.liste, QString());
        f.ecran().texteLundi = QStringLiteral("16/01/2006");
        (void)f.cboLundi_Valider();
        saisir(f.ecran());
        f.Enregistrer();
        QCOMPARE(m_f->lignes(QStringLiteral("SELECT NumSem, trim(coalesce(Diag1, '')) FROM RHS ORDER BY NumSem")),
                 (QStringList{"022006|I10", "032006|"}));
    }
};

QTEST_GUILESS_MAIN(TestEnregistrementResume)
#include "tst_EnregistrementResume.moc"
